#include "profile_file.h"

#include <fstream>
#include <sstream>
#include <strings.h>
#include <unistd.h>

namespace {
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}
bool SameName(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}
} // namespace

std::vector<ProfileFile::Section> ProfileFile::Read() const {
    std::vector<Section> out;
    std::ifstream in(m_path);
    std::string line;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        if (t.front() == '[' && t.back() == ']') {
            out.push_back({Trim(t.substr(1, t.size() - 2)), {}});
            continue;
        }
        size_t eq = t.find('=');
        if (eq == std::string::npos || out.empty())
            continue;
        out.back().entries.emplace_back(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
    }
    return out;
}

bool ProfileFile::Write(const std::vector<Section>& sections) const {
    std::ostringstream text;
    for (const Section& s : sections) {
        text << '[' << s.name << "]\n";
        for (const auto& e : s.entries)
            text << e.first << '=' << e.second << '\n';
        text << '\n';
    }
    // Written beside the file and renamed over it, so that a reader never sees half a file.
    std::string tmp = m_path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out)
            return false;
        out << text.str();
        if (!out.flush())
            return false;
    }
    if (std::rename(tmp.c_str(), m_path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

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
        if (bOnlyErase)
            return true; // nothing to remove
        all.push_back({section, {}});
        sec = &all.back();
    }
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
