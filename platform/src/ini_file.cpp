#include "ini_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "utf8_text.h"
#include "whole_file.h"

namespace ini {
namespace {

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 when there is none.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    char32_t c = 0;
    return Utf8SequenceAt(s.substr(i), c);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

void AppendHex(std::string& out, const char* prefix, unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%s%02X", prefix, c);
    out += buf;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The byte of two hex digits at s[i], or -1.
int HexByte(std::string_view s, size_t i) {
    if (i + 1 >= s.size() || HexDigit(s[i]) < 0 || HexDigit(s[i + 1]) < 0)
        return -1;
    return HexDigit(s[i]) * 16 + HexDigit(s[i + 1]);
}

std::string EscapeSectionName(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = Utf8SequenceLength(s, i);
        bool edgeBlank = IsBlank(static_cast<char>(c)) && (i == 0 || i + 1 == s.size());
        if (n == 0 || c < 0x20 || c == 0x7F || c == '%' || c == '[' || c == ']' || edgeBlank) {
            AppendHex(out, "%", c);
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}

std::string UnescapeSectionName(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        int byte = s[i] == '%' ? HexByte(s, i + 1) : -1;
        if (byte < 0) {
            out += s[i];
        } else {
            out += static_cast<char>(byte);
            i += 2;
        }
    }
    return out;
}

enum class TextForm { Quoted, PlainName, PlainValue };

std::string EscapeText(std::string_view s, TextForm form) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = Utf8SequenceLength(s, i);
        bool edgeBlank = form != TextForm::Quoted && IsBlank(static_cast<char>(c)) && (i == 0 || i + 1 == s.size());
        bool special = (form == TextForm::Quoted && c == '"') ||
                       (form == TextForm::PlainName && std::strchr("=[;#", c) != nullptr && c != '\0');
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t' && !edgeBlank)
            out += "\\t";
        else if (c == '"' && special)
            out += "\\\"";
        else if (n == 0 || c < 0x20 || c == 0x7F || edgeBlank || special)
            AppendHex(out, "\\x", c);
        else {
            out.append(s, i, n);
            i += n;
            continue;
        }
        ++i;
    }
    return form == TextForm::Quoted ? "\"" + out + "\"" : out;
}

// Reads the escape at s[i] == '\\' into out; i ends on its last character. False when it is none.
bool ReadEscape(std::string_view s, size_t& i, std::string& out) {
    if (i + 1 >= s.size())
        return false;
    switch (s[i + 1]) {
    case '\\':
    case '"':
        out += s[i + 1];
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
        int byte = HexByte(s, i + 2);
        if (byte < 0)
            return false;
        out += static_cast<char>(byte);
        i += 2;
        break;
    }
    default:
        return false;
    }
    ++i;
    return true;
}

// A plain text: a backslash that starts no escape stands for itself.
std::string UnescapePlain(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != '\\' || !ReadEscape(s, i, out))
            out += s[i];
    return out;
}

// A quoted text starting at s[pos] == '"'; pos ends after the closing quote. False when it is broken.
bool ReadQuoted(std::string_view s, size_t& pos, std::string& out) {
    out.clear();
    if (pos >= s.size() || s[pos] != '"')
        return false;
    for (size_t i = pos + 1; i < s.size(); ++i) {
        if (s[i] == '"') {
            pos = i + 1;
            return true;
        }
        if (s[i] != '\\')
            out += s[i];
        else if (!ReadEscape(s, i, out))
            return false;
    }
    return false;
}

bool ReadRegistryEntry(std::string_view line, Entry& e) {
    size_t pos = 0;
    if (line[0] == '@') {
        e.name.clear();
        pos = 1;
    } else if (!ReadQuoted(line, pos, e.name) || e.name.empty()) {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=')
        return false;
    ++pos;
    if (pos < line.size() && line[pos] == '"') {
        e.type = kText;
        return ReadQuoted(line, pos, e.data) && pos == line.size();
    }
    const std::string_view prefix = "dword:";
    if (line.substr(pos, prefix.size()) != prefix)
        return false;
    std::string_view hex = line.substr(pos + prefix.size());
    if (hex.empty() || hex.size() > 8)
        return false;
    uint32_t n = 0;
    for (char c : hex) {
        int d = HexDigit(c);
        if (d < 0)
            return false;
        n = n * 16 + static_cast<uint32_t>(d);
    }
    e.type = kNumber;
    e.data.assign(4, '\0');
    for (int k = 0; k < 4; ++k)
        e.data[k] = static_cast<char>((n >> (8 * k)) & 0xFF);
    return true;
}

bool ReadProfileEntry(std::string_view line, Entry& e) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    e.name = UnescapePlain(TrimBlanks(line.substr(0, eq)));
    e.type = kText;
    e.data = UnescapePlain(TrimBlanks(line.substr(eq + 1)));
    return true;
}

std::string EntryLine(const Entry& e, Syntax syntax) {
    if (syntax == Syntax::Profile)
        return EscapeText(e.name, TextForm::PlainName) + '=' + EscapeText(e.data, TextForm::PlainValue);
    std::string out = e.name.empty() ? std::string("@") : EscapeText(e.name, TextForm::Quoted);
    out += '=';
    if (e.type == kNumber && e.data.size() == 4) {
        uint32_t n = 0;
        for (int k = 3; k >= 0; --k)
            n = n * 256 + static_cast<unsigned char>(e.data[k]);
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        out += buf;
    } else {
        out += EscapeText(e.data, TextForm::Quoted);
    }
    return out;
}

bool IsBlankLine(const Line& l) {
    return !l.isEntry && TrimBlanks(l.text).empty();
}

// Holds an exclusive lock on a file's companion lock file while it lives.
class FileUpdateLock {
public:
    explicit FileUpdateLock(const std::string& file) {
        m_fd = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            flock(m_fd, LOCK_EX);
    }
    ~FileUpdateLock() {
        if (m_fd >= 0)
            close(m_fd); // closing releases the lock
    }
    FileUpdateLock(const FileUpdateLock&) = delete;
    FileUpdateLock& operator=(const FileUpdateLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

const Entry* Document::Find(std::string_view section, std::string_view name) const {
    for (const Section& s : sections)
        if (SameName(s.name, section))
            for (const Line& l : s.lines)
                if (l.isEntry && SameName(l.entry.name, name))
                    return &l.entry;
    return nullptr;
}

std::vector<Entry> Document::Entries(std::string_view section) const {
    std::vector<Entry> out;
    for (const Section& s : sections)
        if (SameName(s.name, section))
            for (const Line& l : s.lines)
                if (l.isEntry)
                    out.push_back(l.entry);
    return out;
}

Section& Document::Ensure(std::string_view section) {
    for (Section& s : sections)
        if (SameName(s.name, section))
            return s;
    // A blank line before the new header, unless the file ends with one.
    std::vector<Line>* last = sections.empty() ? nullptr : &sections.back().lines;
    if (last && (last->empty() || !IsBlankLine(last->back())))
        last->push_back(Line{});
    else if (!last && !preamble.empty() && !TrimBlanks(preamble.back()).empty())
        preamble.emplace_back();
    sections.push_back(Section{std::string(section), {}});
    return sections.back();
}

void Document::Set(std::string_view section, Entry entry) {
    for (Section& s : sections)
        if (SameName(s.name, section))
            for (Line& l : s.lines)
                if (l.isEntry && SameName(l.entry.name, entry.name)) {
                    l.entry.type = entry.type;
                    l.entry.data = std::move(entry.data);
                    return;
                }
    // After the section's last line that is not blank: the blank lines before the next header stay there.
    std::vector<Line>& lines = Ensure(section).lines;
    auto at = lines.end();
    while (at != lines.begin() && IsBlankLine(*(at - 1)))
        --at;
    lines.insert(at, Line{true, std::move(entry), {}});
}

bool Document::Erase(std::string_view section, std::string_view name) {
    bool erased = false;
    for (Section& s : sections)
        if (SameName(s.name, section))
            erased |=
                std::erase_if(s.lines, [&](const Line& l) { return l.isEntry && SameName(l.entry.name, name); }) > 0;
    return erased;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Serialize(const Document& doc, Syntax syntax) {
    std::string out(doc.byteOrderMark ? kByteOrderMark : std::string_view());
    for (const std::string& line : doc.preamble)
        out += line + '\n';
    for (const Section& s : doc.sections) {
        out += '[' + EscapeSectionName(s.name) + "]\n";
        for (const Line& l : s.lines)
            out += (l.isEntry ? EntryLine(l.entry, syntax) : l.text) + '\n';
    }
    return out;
}

Document Parse(std::string_view text, Syntax syntax) {
    Document doc;
    doc.byteOrderMark = text.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    if (doc.byteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    bool damagedHeader = false;
    auto keep = [&](std::string_view line) {
        if (doc.sections.empty())
            doc.preamble.emplace_back(line);
        else
            doc.sections.back().lines.push_back(Line{false, {}, std::string(line)});
    };
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view t = TrimBlanks(line);
        if (!t.empty() && t[0] == '[') {
            damagedHeader = t.back() != ']';
            if (damagedHeader)
                keep(line); // and the lines up to the next good header with it
            else
                doc.sections.push_back(Section{UnescapeSectionName(TrimBlanks(t.substr(1, t.size() - 2))), {}});
            continue;
        }
        Entry e;
        bool read = !damagedHeader && !doc.sections.empty() && !t.empty() && t[0] != ';' && t[0] != '#' &&
                    (syntax == Syntax::Profile ? ReadProfileEntry(t, e) : ReadRegistryEntry(t, e));
        if (read)
            doc.sections.back().lines.push_back(Line{true, std::move(e), {}});
        else
            keep(line);
    }
    return doc;
}

int Load(const std::string& path, Syntax syntax, Document& doc) {
    doc = Document{};
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? 0 : errno;
    std::string text;
    char buf[8192];
    int error = 0;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        if (text.size() + static_cast<size_t>(n) > kFileMax) {
            error = EFBIG;
            break;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    if (error == 0)
        doc = Parse(text, syntax);
    return error;
}

int Save(const std::string& path, Syntax syntax, const Document& doc) {
    const std::string text = Serialize(doc, syntax);
    if (text.size() > kFileMax)
        return EFBIG;
    return wholefile::Replace(path, text, 0600);
}

int Update(const std::string& path, Syntax syntax, const std::function<bool(Document&)>& change) {
    FileUpdateLock lock(path);
    Document doc;
    if (int error = Load(path, syntax, doc))
        return error;
    return change(doc) ? Save(path, syntax, doc) : 0;
}

} // namespace ini
