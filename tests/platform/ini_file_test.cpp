// The one codec of settings files, over what the framework's initialisation file (Profile) and the registry's
// files (Registry) hold. Where the two entry forms differ the rows say so.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "ini_file.h"
#include "test_env.h"
#include "utf8_text.h"

using ini::Syntax;

namespace {

const char* NameOf(Syntax syntax) {
    return syntax == Syntax::Profile ? "Profile" : "Registry";
}

// Looks up one entry of a freshly parsed text. A section that is absent, a name that is absent and
// a line that did not parse all come back as nullopt, while an entry with an empty value would
// come back as an empty string. The data is copied into the result because doc, which Find
// searched, ends with this call.
std::optional<std::string> Read(const std::string& text, Syntax syntax, const std::string& section,
                                const std::string& name) {
    const ini::Document doc = ini::Parse(text, syntax);
    const ini::Entry* e = doc.Find(section, name);
    return e ? std::optional<std::string>(e->data) : std::nullopt;
}

} // namespace

TEST(IniFile, ReadsWhatEachSettingsFileHolds) {
    const std::nullopt_t none = std::nullopt;
    // Each row is one text and one lookup. In the row on repeated names, the lookup of A in S
    // passes [S], which holds only B, and [T], which has another name, then takes 2 from [s]; the
    // later A=3 does not count. Blanks around a plain value are dropped, so a leading blank
    // survives only as \x20, and \x4 with its single digit is no escape.
    struct Row {
        const char* label;
        Syntax syntax;
        std::string text, section, name;
        // nullopt means that the lookup must find no entry at all. Expected bytes that contain
        // zeros need std::string with a length: dword:0000001f reads as 1f 00 00 00, and a bare
        // literal would end after the first byte.
        std::optional<std::string> expected;
    } rows[] = {
        {"an entry", Syntax::Profile, "[Recent File List]\nFile1=/srv/a.lcf\n", "Recent File List", "File1",
         "/srv/a.lcf"},
        {"names in any case, blanks and CR around", Syntax::Profile, "[ recent FILE list ]\r\n  file1 =  /srv/a  \r\n",
         "Recent File List", "FILE1", "/srv/a"},
        {"comment lines are no entries", Syntax::Profile, "[S]\n; A=x\n  # A=y\nA=z\n", "S", "A", "z"},
        {"the first of a name counts, in the first section that has it", Syntax::Profile,
         "[S]\nB=1\n[T]\nA=9\n[s]\nA=2\nA=3\n", "S", "A", "2"},
        {"a value may hold '='", Syntax::Profile, "[S]\nA=b=c\n", "S", "A", "b=c"},
        {"escapes of plain text", Syntax::Profile, "[S]\nA=\\x20lead\\\\n\\n\\tx\\x09\n", "S", "A", " lead\\n\n\tx\t"},
        {"a backslash that starts no escape stands for itself (Profile)", Syntax::Profile, "[S]\nP=C:\\dir\\q\\x4\n",
         "S", "P", "C:\\dir\\q\\x4"},
        {"quotes are part of a plain value (Profile)", Syntax::Profile, "[S]\nA=\"x\"\n", "S", "A", "\"x\""},
        {"bytes that are not UTF-8 read as they stand", Syntax::Profile, "[S]\nA=\xff\xfe ü\n", "S", "A", "\xff\xfe ü"},
        {"a line before any section is no entry", Syntax::Profile, "A=1\n[S]\n", "", "A", none},
        {"a line without '=' is no entry", Syntax::Profile, "[S]\njunk\n", "S", "junk", none},
        {"a header that does not parse hides its lines", Syntax::Profile, "[S\nA=1\n[T]\nA=2\n", "S", "A", none},
        {"... up to the next good header", Syntax::Profile, "[S\nA=1\n[T]\nA=2\n", "T", "A", "2"},
        {"%HH in a header", Syntax::Profile, "[a%5Db%25]\nA=1\n", "a]b%", "A", "1"},
        {"a '%' that starts no escape stands for itself", Syntax::Profile, "[100%]\nA=1\n", "100%", "A", "1"},
        {"a file without a last line end", Syntax::Profile, "[S]\nA=1", "S", "A", "1"},
        {"a byte order mark before the first header", Syntax::Profile, "\xEF\xBB\xBF[S]\nA=1\n", "S", "A", "1"},

        {"the default value", Syntax::Registry, "[Software\\Velmor\\4\\DefaultLocale]\n@=\"1031\"\n",
         "software\\VELMOR\\4\\defaultlocale", "", "1031"},
        {"a named value in any case", Syntax::Registry, "[K]\n\"Odd\"=\"x\"\n", "K", "ODD", "x"},
        {"escapes of a quoted text", Syntax::Registry, "[K]\n\"v\"=\"a\\\"b\\\\c\\n\\r\\t\\x01\"\n", "K", "v",
         "a\"b\\c\n\r\t\x01"},
        {"a number is 4 little-endian bytes", Syntax::Registry, "[K]\n\"n\"=dword:0000001f\n", "K", "n",
         std::string("\x1f\0\0\0", 4)},
        {"blanks around a line", Syntax::Registry, "[K]  \n  @=\"1\"  \n", "K", "", "1"},
        {"comments", Syntax::Registry, "; @=\"0\"\n[K]\n# @=\"2\"\n@=\"1\"\n", "K", "", "1"},
        {"an unknown escape breaks the line (Registry)", Syntax::Registry, "[K]\n\"v\"=\"\\q\"\n", "K", "v", none},
        {"an unterminated text", Syntax::Registry, "[K]\n\"v\"=\"x\n", "K", "v", none},
        {"something after the text", Syntax::Registry, "[K]\n\"v\"=\"x\" y\n", "K", "v", none},
        {"a plain entry is none (Registry)", Syntax::Registry, "[K]\nv=x\n", "K", "v", none},
        {"an empty quoted name is none", Syntax::Registry, "[K]\n\"\"=\"x\"\n", "K", "", none},
        {"a number that is no number", Syntax::Registry, "[K]\n\"n\"=dword:zz\n", "K", "n", none},
        {"a number of nine digits", Syntax::Registry, "[K]\n\"n\"=dword:123456789\n", "K", "n", none},
        {"a header that does not parse", Syntax::Registry, "[K\n@=\"1\"\n", "K", "", none},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(NameOf(r.syntax)) + ": " + r.label);
        EXPECT_EQ(Read(r.text, r.syntax, r.section, r.name), r.expected);
    }
}

// Whatever a caller sets, any byte, reads back exactly, and stays on its own line; a byte that is no part of a
// well-formed character is written escaped.
TEST(IniFile, EveryNameAndValueReadsBackExactly) {
    // Each text serves as section name, entry name and value. The first would add a section and a
    // File1 entry if its line ends were written raw, and its outer blanks would be trimmed if they
    // were not protected. Others look like a comment, a header, the default value or an escape, or
    // hold bytes that are not UTF-8, such as a lone lead byte. The length 8 keeps the text going
    // past its zero byte.
    const std::string odd[] = {
        " lead\n[Injected]\r\nFile1=x\\y\t\x01; # = ] trail ",
        "\xff\xfe ü \xc3",
        "surrogate \xed\xa0\x80, overlong \xe0\x80\xaf, past U+10FFFF \xf4\x90\x80\x80",
        "\"quoted\"",
        "@",
        "=",
        "#x",
        ";x",
        "[x]",
        "100%",
        "\\q \\x4 \\",
        "\t",
        " ",
        std::string("nul\0byte", 8),
        "ordinary",
    };
    for (Syntax syntax : {Syntax::Profile, Syntax::Registry})
        for (const std::string& text : odd) {
            SCOPED_TRACE(std::string(NameOf(syntax)) + ": " + text);
            ini::Document doc;
            // A document built by Set alone has no lines from an earlier file, so all that
            // Serialize writes here comes from these two entries.
            doc.Set(text, ini::Entry{text, ini::kText, text});
            // The same four bytes are a number in one form and text in the other. Read as
            // little-endian, 01 02 03 ff is 0xff030201, which has the top bit set; as text, the
            // last byte is not UTF-8 and has to be escaped.
            doc.Set(text, ini::Entry{"Number", syntax == Syntax::Registry ? ini::kNumber : ini::kText,
                                     std::string("\x01\x02\x03\xff", 4)});
            const std::string file = ini::Serialize(doc, syntax);
            // One line end each for the header, the odd entry and the number. A line end inside a
            // name or value that was written raw would raise the count.
            EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 3) << file;
            EXPECT_TRUE(Utf8IsValid(file)) << "the file itself is well-formed UTF-8: " << file;
            const ini::Document back = ini::Parse(file, syntax);
            // Stops the test here, because the next line indexes the first section.
            ASSERT_EQ(back.sections.size(), 1u) << file;
            EXPECT_EQ(back.sections[0].name, text) << file;
            const ini::Entry* e = back.Find(text, text);
            ASSERT_NE(e, nullptr) << file;
            EXPECT_EQ(e->data, text) << file;
            // Stored as "Number" and looked up in lower case, so the lookup must ignore case after
            // a round trip too.
            const ini::Entry* n = back.Find(text, "number");
            ASSERT_NE(n, nullptr) << file;
            EXPECT_EQ(n->data, std::string("\x01\x02\x03\xff", 4)) << file;
            EXPECT_EQ(n->type, syntax == Syntax::Registry ? ini::kNumber : ini::kText);
        }
}

// A rewrite changes the entries it was asked to change; comments, blank lines and lines it could not read stay
// where they were.
TEST(IniFile, ARewriteKeepsWhatItDoesNotRead) {
    struct Row {
        const char* label;
        Syntax syntax;
        std::string text;
        // Edits the parsed document in place, between Parse and Serialize.
        std::function<void(ini::Document&)> change;
        // The whole file is compared, so a line that moved, vanished or changed its spelling fails
        // the row. A CR at a line end is not kept: the \r\n after the first header comes back as
        // \n.
        std::string expected;
    } rows[] = {
        {"comments and blank lines stay; a new entry goes after the section's last line", Syntax::Profile,
         "; my settings\n\n[Recent File List]\r\nFile1=/a\n; pinned\nFile2=/b\n\n[Other]\nX=1\n",
         [](ini::Document& d) {
             // The section is found in any case, so no second one is made. File3 lands after ";
             // pinned" but before the blank line that separates [Other].
             d.Set("recent file list", {"File3", ini::kText, "/c"});
             // Replaces the value where it stands, and the file keeps its own spelling, File1.
             d.Set("Recent File List", {"file1", ini::kText, "/z"});
             d.Erase("Recent File List", "FILE2");
         },
         "; my settings\n\n[Recent File List]\nFile1=/z\n; pinned\nFile3=/c\n\n[Other]\nX=1\n"},
        {"an erase takes every entry of the name", Syntax::Profile, "[S]\nA=1\nA=2\n[s]\nA=3\nB=4\n",
         [](ini::Document& d) { d.Erase("S", "a"); }, "[S]\n[s]\nB=4\n"},
        {"a new section after a blank line", Syntax::Profile, "[S]\nA=1",
         [](ini::Document& d) {
             // The text has no last line end, so one must be added before the blank line and the
             // new header; otherwise they would run into A=1.
             d.Set("T", {"B", ini::kText, "2"});
         },
         "[S]\nA=1\n\n[T]\nB=2\n"},
        {"lines that do not parse stay, also under a header that does not", Syntax::Registry,
         "garbage\n[Broken\n\"x\"=\"1\"\n[K]\n\"bad\"=\"unterminated\n@=\"1\"\n",
         [](ini::Document& d) {
             d.Set("K", {"", ini::kText, "2"});
             // The bytes 2a 00 00 00 are written as dword:0000002a, lowest byte first in memory
             // and last in the text.
             d.Set("K", {"new", ini::kNumber, std::string("\x2a\0\0\0", 4)});
         },
         "garbage\n[Broken\n\"x\"=\"1\"\n[K]\n\"bad\"=\"unterminated\n@=\"2\"\n\"new\"=dword:0000002a\n"},
        {"a byte order mark stays", Syntax::Registry, "\xEF\xBB\xBF[K]\n@=\"1\"\n",
         [](ini::Document& d) {
             d.Set("K", {"", ini::kText, "2"});
         },
         "\xEF\xBB\xBF[K]\n@=\"2\"\n"},
        {"a value keeps its place; a header is written in its escaped form", Syntax::Registry,
         "[ Software\\Velmor ]\n\"a\"=\"1\"\n\"b\"=\"2\"\n",
         [](ini::Document& d) {
             // The header loses its inner blanks but keeps its capitals, and "a" keeps its lower
             // case although the change names it "A".
             d.Set("software\\velmor", {"A", ini::kText, "3"});
         },
         "[Software\\Velmor]\n\"a\"=\"3\"\n\"b\"=\"2\"\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(NameOf(r.syntax)) + ": " + r.label);
        ini::Document doc = ini::Parse(r.text, r.syntax);
        r.change(doc);
        EXPECT_EQ(ini::Serialize(doc, r.syntax), r.expected);
    }
}

TEST(IniFile, AFileThatCannotBeReadIsNeverWritten) {
    test_env::TempDir dir;
    const std::string big = dir / "big.ini", missing = dir / "missing.ini";
    // The value alone is as long as the limit, so the header, the name and the line end push the
    // file past it.
    const std::string text = "[S]\nA=" + std::string(ini::kFileMax, 'x') + "\n";
    test_env::WriteFile(big, text);
    ini::Document doc;
    EXPECT_EQ(ini::Load(big, Syntax::Profile, doc), EFBIG);
    EXPECT_EQ(ini::Update(big, Syntax::Profile,
                          [](ini::Document& d) {
                              // A true result asks for a write, so only the failed read keeps the
                              // big file as it was.
                              d.Set("S", {"B", ini::kText, "1"});
                              return true;
                          }),
              EFBIG);
    EXPECT_EQ(test_env::ReadFile(big), text) << "the settings in a file too large to read are not lost";
    EXPECT_EQ(ini::Load(dir.path(), Syntax::Profile, doc), EISDIR);

    EXPECT_EQ(ini::Load(missing, Syntax::Registry, doc), 0) << "a missing file is an empty one";
    EXPECT_TRUE(doc.sections.empty());
    // Built in memory, this document never passed the size check of Load; Save has to measure what
    // it would write.
    doc.Set("S", {"A", ini::kText, std::string(ini::kFileMax, 'x')});
    EXPECT_EQ(ini::Save(missing, Syntax::Registry, doc), EFBIG) << "no file is written that could not be read";
    EXPECT_FALSE(std::filesystem::exists(missing));

    // Nothing to change: nothing written.
    EXPECT_EQ(ini::Update(missing, Syntax::Profile, [](ini::Document& d) { return d.Erase("S", "A"); }), 0);
    // Erase found nothing in the empty document, so Update reports success without creating a
    // file.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(ini::Update(missing, Syntax::Profile,
                          [](ini::Document& d) {
                              d.Set("S", {"A", ini::kText, "1"});
                              return true;
                          }),
              0);
    EXPECT_EQ(test_env::ReadFile(missing), "[S]\nA=1\n");
    struct stat st {};
    ASSERT_EQ(stat(missing.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a new settings file is its owner's";
}

// Programs that update one settings file at the same time lose none of each other's changes.
TEST(IniFile, UpdatesOfSeveralProgramsAtOnceKeepEveryChange) {
    test_env::TempDir dir;
    const std::string path = dir / "tolvane.ini";
    constexpr int kPrograms = 4, kUpdates = 20;
    std::vector<pid_t> children;
    // All children are started before any is waited for, so their updates overlap, including the
    // first ones, which find no file yet.
    for (int p = 0; p < kPrograms; ++p) {
        const pid_t child = fork();
        if (child == 0) {
            for (int u = 0; u < kUpdates; ++u) {
                // Names such as P2U7 are unique across programs and rounds. A lost update
                // therefore shows as a missing entry and cannot be hidden by another program
                // setting the same name.
                const std::string name = "P" + std::to_string(p) + "U" + std::to_string(u);
                if (ini::Update(path, Syntax::Profile, [&](ini::Document& d) {
                        d.Set("Shared", {name, ini::kText, std::to_string(u)});
                        return true;
                    }) != 0)
                    _exit(1);
            }
            // Ends the child at once, without destructors or exit handlers, so the cleanup of dir
            // and the rest of the test run only in the parent.
            _exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The exit status has a meaning only after a normal exit, hence the order of the two
        // checks. A child exits with 1 as soon as one Update fails.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ini::Document doc;
    ASSERT_EQ(ini::Load(path, Syntax::Profile, doc), 0);
    // 4 programs with 20 updates each must leave 80 entries. Had two programs read the same state
    // and both written it back, the later write would have dropped the other's entry.
    EXPECT_EQ(doc.Entries("Shared").size(), size_t(kPrograms * kUpdates));
}
