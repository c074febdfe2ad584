/*
 * Converts between an IniDocument and a registry-style text file, and loads and saves that file.
 * SerializeIni and ParseIni mirror each other: section names are percent-escaped, strings are
 * quoted with backslash escapes, and 4-byte values of type 4 are written as "dword:" numbers. The
 * escapes keep each header or value on one line, which the line-by-line parser relies on. Parsing
 * is lenient and drops lines it cannot read, whereas LoadIniFile and SaveIniFileAtomic report I/O
 * failures through their result and errno.
 */
#include "ini_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform_detail {
namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when there is none.
size_t Utf8SequenceLength(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // The length test has to come before the loop below, which reads up to s[i + n - 1].
    if (n == 0 || i + n > s.size())
        return 0;
    if (n == 2 && c < 0xC2)
        return 0; // overlong
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    return n;
}

// Writes exactly two hex digits, as both unescaping routines expect: "%5B" for a section name,
// "\x5B" inside a quoted string.
void AppendHex(std::string& out, char prefix, unsigned char c) {
    char buf[8];
    if (prefix == '%')
        std::snprintf(buf, sizeof buf, "%%%02X", c);
    else
        std::snprintf(buf, sizeof buf, "\\x%02X", c);
    out += buf;
}

std::string EscapeSectionName(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = Utf8SequenceLength(s, i);
        // "%" is escaped because it starts an escape, and brackets because they delimit the
        // header: "a[b" becomes "a%5Bb". An invalid byte is escaped alone, and decoding resumes at
        // the next byte.
        if (n == 0 || c < 0x20 || c == 0x7F || c == '%' || c == '[' || c == ']') {
            AppendHex(out, '%', c);
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}

std::string QuoteString(const std::string& s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = Utf8SequenceLength(s, i);
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (n == 0 || c < 0x20 || c == 0x7F)
            AppendHex(out, '\\', c);
        else {
            // A whole UTF-8 sequence is copied and skipped at once, so this branch bypasses the
            // single-byte step that the escaped cases share. The bytes 41 FF 0A come out as
            // A\xFF\n between the quotes.
            out.append(s, i, n);
            i += n;
            continue;
        }
        ++i;
    }
    return out + "\"";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool UnescapeSectionName(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // A "%" too close to the end yields -1 here, so a truncated escape is rejected like one
        // with bad digits. For "%5B" the digits are 5 and 11, giving 91, the code of "[".
        int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
        int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Reads a quoted string starting at s[pos] == '"'; pos ends after the closing quote.
bool ParseQuoted(const std::string& s, size_t& pos, std::string& out) {
    out.clear();
    if (pos >= s.size() || s[pos] != '"')
        return false;
    for (size_t i = pos + 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= s.size())
            return false;
        switch (s[i]) {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
            int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                return false;
            out += static_cast<char>(hi * 16 + lo);
            // Skips the two digits; the loop's own increment then moves past the last of them.
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

// Accepts @ or a quoted name, then "=", then a quoted string or a dword. On false, v may be partly
// filled and must be discarded.
bool ParseValueLine(const std::string& line, IniValue& v) {
    size_t pos = 0;
    if (line[0] == '@') {
        v.name.clear();
        // An empty quoted name is refused, so the unnamed value can only be spelled "@".
        pos = 1;
    } else if (!ParseQuoted(line, pos, v.name) || v.name.empty()) {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=')
        return false;
    ++pos;
    if (pos < line.size() && line[pos] == '"') {
        v.type = 1; // REG_SZ
        // Text after the closing quote makes the whole line invalid.
        return ParseQuoted(line, pos, v.data) && pos == line.size();
    }
    const std::string prefix = "dword:";
    if (line.compare(pos, prefix.size(), prefix) != 0)
        return false;
    std::string hex = line.substr(pos + prefix.size());
    // Eight hex digits are the most that fit in 32 bits; fewer are accepted.
    if (hex.empty() || hex.size() > 8)
        return false;
    uint32_t n = 0;
    for (char c : hex) {
        int d = HexDigit(c);
        if (d < 0)
            return false;
        n = n * 16 + static_cast<uint32_t>(d);
    }
    v.type = 4; // REG_DWORD
    // The number is stored as little-endian bytes whatever the host's order: "dword:1f" becomes 1F
    // 00 00 00.
    v.data.assign(4, '\0');
    for (int k = 0; k < 4; ++k)
        v.data[k] = static_cast<char>((n >> (8 * k)) & 0xFF);
    return true;
}

} // namespace

std::string SerializeIni(const IniDocument& doc) {
    std::string out;
    for (const IniSection& sec : doc.sections) {
        if (!out.empty())
            out += '\n';
        out += '[';
        out += EscapeSectionName(sec.path);
        out += "]\n";
        for (const IniValue& v : sec.values) {
            out += v.name.empty() ? std::string("@") : QuoteString(v.name);
            out += '=';
            // Any other type or length is written as a quoted string, which ParseIni reads back as
            // type 1.
            if (v.type == 4 && v.data.size() == 4) {
                uint32_t n = 0;
                // Starts at the highest byte, the reverse of the loop in ParseValueLine, so 1F 00
                // 00 00 is written as dword:0000001f.
                for (int k = 3; k >= 0; --k)
                    n = n * 256 + static_cast<unsigned char>(v.data[k]);
                char buf[16];
                std::snprintf(buf, sizeof buf, "dword:%08x", n);
                out += buf;
            } else {
                out += QuoteString(v.data);
            }
            out += '\n';
        }
    }
    return out;
}

// Keeps sections and values in file order and does not merge duplicates: a repeated header starts
// another section with the same path.
IniDocument ParseIni(const std::string& text) {
    IniDocument doc;
    IniSection* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Also accepts files with CRLF line ends.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            current = nullptr;
            size_t close = line.rfind(']');
            std::string path;
            if (close == std::string::npos || close != line.size() - 1 ||
                !UnescapeSectionName(line.substr(1, close - 1), path))
                continue; // values until the next good header are skipped with it
            doc.sections.push_back(IniSection{path, {}});
            // The pointer must be taken anew after each push_back, which may move the sections in
            // memory.
            current = &doc.sections.back();
            continue;
        }
        IniValue v;
        // Values before the first header have no section to go to and are dropped, as are
        // malformed lines.
        if (current && ParseValueLine(line, v))
            current->values.push_back(std::move(v));
    }
    return doc;
}

bool LoadIniFile(const std::string& path, IniDocument& doc) {
    doc = IniDocument{};
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file counts as success with an empty document, so a first run needs no special
    // case. Other open errors return false with errno set.
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR;
    std::string text;
    char buf[8192];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // close may change errno, so the read error is put back for the caller.
            int e = errno;
            close(fd);
            errno = e;
            return false;
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    doc = ParseIni(text);
    return true;
}

// Writes a temporary file and renames it over path, so readers see either the old contents or the
// complete new ones. The result has mode 0600, whatever mode the old file had.
bool SaveIniFileAtomic(const std::string& path, const IniDocument& doc) {
    std::string text = SerializeIni(doc);
    // The temporary file sits next to the target because rename cannot cross file systems.
    // mkostemp replaces the X characters in tmp, which the later calls then use as the real name.
    std::string tmp = path + ".XXXXXX";
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    fchmod(fd, 0600);
    bool ok = true;
    // write may accept only part of the text, so the loop continues from the bytes already done.
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename; otherwise a crash could leave the new name pointing
    // at incomplete contents.
    if (ok && fsync(fd) != 0)
        ok = false;
    // Keeps the errno of a failed write or fsync, since close and unlink may overwrite it.
    int e = errno;
    if (close(fd) != 0)
        ok = false;
    if (ok && rename(tmp.c_str(), path.c_str()) != 0) {
        e = errno;
        ok = false;
    }
    // On failure the target is left as it was and the temporary file is removed.
    if (!ok) {
        unlink(tmp.c_str());
        errno = e;
    }
    return ok;
}

} // namespace platform_detail
