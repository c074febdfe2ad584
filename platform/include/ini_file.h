// Settings files in the INI form: [sections] of entries, read whole and written back whole (whole_file.h).
// The framework's initialisation file and the registry's files are both read and written here; they differ
// only in the form of an entry's line:
//
//   Syntax::Profile    [Recent File List]                   Syntax::Registry    [Software\Velmor\4\DefaultLocale]
//                      File1=/srv/acme.lcf                                      @="1031"
//                                                                               "Count"=dword:0000001f
//
// Everything else is one set of rules. Lines end at LF (a CR before it is dropped); blanks at either end of a
// line do not count; a line that starts with ';' or '#' is a comment. A section's header is "[name]", with
// %HH for a control byte, a byte that is not UTF-8, '%', '[', ']' and a blank at either end; a '%' that starts
// no such escape stands for itself. Texts escape \\ \n \r \t and \xHH (control bytes and bytes that are not
// UTF-8); a quoted text (Registry) also \" and is broken by any other escape, a plain one (Profile) also
// escapes blanks at either end and, in a name, '=', '[', ';' and '#', and keeps a backslash that starts no
// escape as it stands. Names compare without regard to ASCII case; the first entry of a name, in the first of
// the sections of a name that has it, is the one that counts.
//
// What the codec does not read is kept as it stands and written back with the file: comments, blank lines,
// lines that do not parse, and the lines under a header that does not parse (up to the next good header).
// Every byte of a name or a value reads back exactly as it was set. A byte order mark that an editor put at
// the start of the file is no part of its first line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "wintypes.h"

namespace ini {

enum class Syntax { Profile, Registry };

// A file larger than this is not read (EFBIG), and no larger file is written: every file is read whole.
constexpr size_t kFileMax = 1 << 20;

// The types of an entry's value: the registry's REG_SZ and REG_DWORD.
constexpr DWORD kText = 1;
constexpr DWORD kNumber = 4; // Registry only: 4 little-endian bytes, written "dword:" and 8 hex digits

struct Entry {
    std::string name; // "" is the registry's default value, written "@"
    DWORD type = kText;
    std::string data;
};

// A line of a section: an entry, or a line kept as it stands.
struct Line {
    bool isEntry = false;
    Entry entry;
    std::string text; // the kept line, without its line end
};

struct Section {
    std::string name;
    std::vector<Line> lines;
};

bool SameName(std::string_view a, std::string_view b);

class Document {
public:
    // The entry that counts for a name, or null.
    const Entry* Find(std::string_view section, std::string_view name) const;
    // Every entry of the sections of a name, in file order.
    std::vector<Entry> Entries(std::string_view section) const;
    // The first section of a name, or a new one at the end.
    Section& Ensure(std::string_view section);
    // Sets the entry that counts for a name, or adds it at the end of the first section of that name.
    void Set(std::string_view section, Entry entry);
    // Removes every entry of a name from the sections of that name; false when there was none.
    bool Erase(std::string_view section, std::string_view name);

    bool byteOrderMark = false;        // the file began with UTF-8's byte order mark, which it keeps
    std::vector<std::string> preamble; // kept lines before the first section
    std::vector<Section> sections;
};

std::string Serialize(const Document& doc, Syntax syntax);
Document Parse(std::string_view text, Syntax syntax);

// Reads a file; a missing file (or folder) is an empty document. 0, or the errno value when it exists but
// cannot be read (EFBIG above kFileMax).
int Load(const std::string& path, Syntax syntax, Document& doc);
// Writes the file whole (wholefile::Replace): an existing file keeps its permissions, a new one is readable
// by its owner only. 0 or the errno value.
int Save(const std::string& path, Syntax syntax, const Document& doc);
// Loads the file, lets `change` edit it and saves it when `change` returns true, while holding a lock (on
// PATH.lock) that keeps other processes' updates from losing each other's changes. 0 or the errno value; a
// file that cannot be read is never written.
int Update(const std::string& path, Syntax syntax, const std::function<bool(Document&)>& change);

} // namespace ini
