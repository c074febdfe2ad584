/*
 * Keeps named sections of key and value texts in a plain text file. Nothing is cached between
 * calls: lookups parse the whole file again, and a change parses it, edits the list in memory and
 * writes everything back through a temporary file. Escaping on the way out and unescaping on the
 * way in are a pair, so a change to one needs the matching change to the other. Section and key
 * names are compared without regard to ASCII case.
 */
#include "profile_file.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}
bool SameName(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Every text goes into the file on one line and reads back exactly: a backslash, control characters, blanks
// at either end and the characters that end a name ('=' and ']') are written as escapes.
std::string Escape(const std::string& s, const char* special) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool edgeBlank = (c == ' ' || c == '\t') && (i == 0 || i + 1 == s.size());
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F || edgeBlank || std::strchr(special, c) != nullptr) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    // Setting bit 0x20 turns 'A' to 'F' into lower case, so 'C' gives 12 just as 'c' does.
    c = static_cast<char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The inverse of Escape; a backslash that starts no known escape stands for itself.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        char n = s[i + 1];
        // Both characters are consumed together, so an escaped backslash followed by an n stays a
        // backslash and an n and does not become a line break.
        if (n == '\\' || n == 'n' || n == 'r') {
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : '\\';
            ++i;
        } else if (n == 'x' && i + 3 < s.size() && HexDigit(s[i + 2]) >= 0 && HexDigit(s[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 2]) * 16 + HexDigit(s[i + 3]));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}
} // namespace

// A missing file gives an empty list. Comments, blank lines and entries ahead of the first section
// are not put in the list, so they are not written back either.
std::vector<ProfileFile::Section> ProfileFile::Read() const {
    std::vector<Section> out;
    std::ifstream in(m_path);
    std::string line;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        if (t.front() == '[' && t.back() == ']') {
            out.push_back({Unescape(Trim(t.substr(1, t.size() - 2))), {}});
            continue;
        }
        // The first '=' ends the key, so "a=b=c" is key "a" with value "b=c"; an '=' inside a key
        // is stored escaped.
        size_t eq = t.find('=');
        if (eq == std::string::npos || out.empty())
            continue;
        out.back().entries.emplace_back(Unescape(Trim(t.substr(0, eq))), Unescape(Trim(t.substr(eq + 1))));
    }
    return out;
}

bool ProfileFile::Write(const std::vector<Section>& sections) const {
    std::string text;
    for (const Section& s : sections) {
        text += '[' + Escape(s.name, "[]") + "]\n";
        for (const auto& e : s.entries)
            text += Escape(e.first, "=[;#") + '=' + Escape(e.second, "") + '\n';
        text += '\n';
    }
    // Written beside the file and renamed over it, so that a reader never sees half a file; readable by its
    // owner only, since it lists the files the user opened.
    std::string tmp = m_path + ".XXXXXX";
    // mkostemp fills in the X characters of tmp in place, so tmp then holds the real name for the
    // rename or the cleanup.
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, 0600) == 0;
    // write may take only part of the text, so the loop goes on from done; an interrupted call is
    // repeated, and any other result of zero or less ends it as a failure.
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    // close stands first so that the descriptor is released even when a write has failed.
    ok = close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), m_path.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

// When the key is not found, value is left as it was, so a caller can put a default there
// beforehand.
bool ProfileFile::Get(const std::string& section, const std::string& key, std::string& value) const {
    for (const Section& s : Read())
        if (SameName(s.name, section))
            for (const auto& e : s.entries)
                if (SameName(e.first, key)) {
                    value = e.second;
                    return true;
                }
    return false;
}

std::vector<std::pair<std::string, std::string>> ProfileFile::Entries(const std::string& section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const Section& s : Read())
        if (SameName(s.name, section))
            entries.insert(entries.end(), s.entries.begin(), s.entries.end());
    return entries;
}

bool ProfileFile::Set(const std::string& section, const std::string& key, const std::string& value, bool erase) {
    return Set(section, std::vector<Change>{{key, value, erase}});
}

bool ProfileFile::Set(const std::string& section, const std::vector<Change>& changes) {
    std::vector<Section> all = Read();
    Section* sec = nullptr;
    for (Section& s : all)
        if (SameName(s.name, section))
            sec = &s;
    if (!sec) {
        bool bOnlyErase = true;
        for (const Change& change : changes)
            bOnlyErase = bOnlyErase && change.erase;
        // Returning here avoids creating an empty section, or the file itself, just to remove
        // something.
        if (bOnlyErase)
            return true; // nothing to remove
        all.push_back({section, {}});
        // The pointer is taken after push_back, which may move the elements.
        sec = &all.back();
    }
    // Changes apply in order, so a later one sees the result of an earlier one for the same key.
    // An update keeps the entry's place and the spelling of its key.
    for (const Change& change : changes) {
        auto it = sec->entries.begin();
        while (it != sec->entries.end() && !SameName(it->first, change.key))
            ++it;
        if (it == sec->entries.end()) {
            if (!change.erase)
                sec->entries.emplace_back(change.key, change.value);
        } else if (change.erase) {
            sec->entries.erase(it);
        } else {
            it->second = change.value;
        }
    }
    return Write(all);
}
