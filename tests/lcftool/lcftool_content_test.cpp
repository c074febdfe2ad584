// lcftool mkcontent: a public infobase file whose entries are the source files a list names, read back through
// the store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "lcftool_runner.h"
#include "rmcontent.h"
#include "test_env.h"

using test_env::TempDir;
using test_env::WriteFile;
using ::testing::HasSubstr;

namespace {

// The callback for RMX_ReadInfobaseContentA. The context is the caller's vector, handed through
// untyped, so the cast must match the type the test passes. The data is copied by its size, which
// keeps every byte and needs no terminator. The test gets both its entries although this returns 0
// after the first, so 0 lets the reading go on.
int CollectEntry(const char* name, const char* data, size_t size, void* context) {
    static_cast<std::vector<std::pair<std::string, std::string>>*>(context)->emplace_back(name,
                                                                                          std::string(data, size));
    return 0;
}

} // namespace

TEST(LcftoolContent, WritesTheListedSourcesInOrderIntoAPublicInfobase) {
    TempDir dir;
    // No newline at the end and a letter outside ASCII: the entry must come back byte for byte.
    WriteFile(dir / "src/en/b.txt", "# Bee\nText ü");
    WriteFile(dir / "src/de/a.txt", "# A\n");
    // The list mixes a comment, a blank line, CRLF and LF. Its names are not in alphabetical
    // order, so the comparison below tells the list's order from a sorted one.
    WriteFile(dir / "src/topics.list", "# comment\r\nen/bee en/b.txt\r\n\r\nde/a de/a.txt\n");
    const std::string out = dir / "Help.NFL";
    // The listed paths count from the list's folder, src, not from the output's. The password is
    // the line on standard input.
    const ToolResult r =
        RunLcftool({"mkcontent", out, "--title", "Tolvane Help", "--list", dir / "src/topics.list"}, "secret\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(r.Crashed()) << r.err;

    ASSERT_EQ(RM_Initialize(RM_INTERFACE_VERSION), RM_OK);
    char title[RM_INFOBASE_TITLE_MAX + 1] = {};
    std::vector<std::pair<std::string, std::string>> entries;
    // No password is passed here, although the file was made with one: that is what makes it
    // public.
    EXPECT_EQ(RMX_ReadInfobaseContentA(out.c_str(), title, sizeof title, CollectEntry, &entries), RM_OK);
    RM_Terminate();
    EXPECT_STREQ(title, "Tolvane Help");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(entries, (Entries{{"en/bee", "# Bee\nText ü"}, {"de/a", "# A\n"}}));
    // The mask drops the file type bits. 0644 lets every user read the file and only its owner
    // write it.
    struct stat st {};
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(LcftoolContent, RefusesAndWritesNothing) {
    // Each message that names a line counts from 1: in the first row "en/b missing.txt" is the
    // second line, hence "topics.list:2".
    const struct {
        const char* what;
        const char* list;
        const char* input;
        bool outputExists;
        const char* message;
    } cases[] = {
        {"a missing source", "en/a a.txt\nen/b missing.txt\n", "pw\n", false, "topics.list:2: the source file"},
        {"a line without a path", "en/a\n", "pw\n", false, "topics.list:1: the line does not read"},
        {"twice the same name", "en/a a.txt\nen/a a.txt\n", "pw\n", false, "appears twice"},
        {"an empty password", "en/a a.txt\n", "\n", false, "the password is empty"},
        {"an existing output", "en/a a.txt\n", "pw\n", true, "exists already"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that no output left by one row can make the next fail as
        // "exists already".
        TempDir dir;
        WriteFile(dir / "a.txt", "# A\n");
        WriteFile(dir / "topics.list", c.list);
        const std::string out = dir / "Help.NFL";
        if (c.outputExists)
            WriteFile(out, "keep");
        const ToolResult r = RunLcftool({"mkcontent", out, "--title", "T", "--list", dir / "topics.list"}, c.input);
        EXPECT_EQ(r.exitCode, 1) << c.what;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.what;
        // Covers both kinds of row: a refused run leaves no new file behind, and a file that was
        // there stays.
        EXPECT_EQ(std::filesystem::exists(out), c.outputExists) << c.what;
        if (c.outputExists) {
            EXPECT_EQ(test_env::ReadFile(out), "keep");
        }
    }
}

// A list names files of its own folder only: run as root, it must not copy /etc/shadow into a public file.
TEST(LcftoolContent, RefusesPathsOutsideTheListsFolder) {
    // The paths count from src. "sub/../../secret.txt" goes to src/sub, back to src, then up to
    // the folder above, where secret.txt does exist, so a missing file cannot be the reason for
    // the refusal.
    const struct {
        const char* what;
        std::string path;
        const char* message;
    } cases[] = {
        {"an absolute path", "/etc/hostname", "is absolute"},
        {"a path up and out", "../secret.txt", "leads out of the list's folder"},
        {"a path down, then out", "sub/../../secret.txt", "leads out of the list's folder"},
        {"a link to a file outside", "link.txt", "leads out of the list's folder"},
        {"a link to a folder outside", "linked/secret.txt", "leads out of the list's folder"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir / "secret.txt", "secret");
        WriteFile(dir / "src/a.txt", "# A\n");
        WriteFile(dir / "src/sub/b.txt", "# B\n");
        std::filesystem::create_symlink(dir / "secret.txt", dir / "src/link.txt");
        // The link leads to the parent of src, so "linked/secret.txt" has no ".." in it and still
        // ends outside. Only resolving the links shows that.
        std::filesystem::create_directory_symlink(dir.path(), dir / "src/linked");
        WriteFile(dir / "src/topics.list", "en/a a.txt\nen/x " + c.path + "\n");
        const std::string out = dir / "Help.NFL";
        const ToolResult r = RunLcftool({"mkcontent", out, "--title", "T", "--list", dir / "src/topics.list"}, "pw\n");
        EXPECT_EQ(r.exitCode, 1) << c.what;
        EXPECT_THAT(r.err, HasSubstr("topics.list:2: the path")) << c.what;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.what;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
    }
    // Inside the folder, through a link or a folder of its own, is fine.
    TempDir dir;
    WriteFile(dir / "src/sub/b.txt", "# B\n");
    std::filesystem::create_symlink(dir / "src/sub/b.txt", dir / "src/inside.txt");
    // Three names for one source file are allowed: only a repeated entry name is refused.
    WriteFile(dir / "src/topics.list", "en/b sub/b.txt\nen/c inside.txt\nen/d sub/../sub/b.txt\n");
    const ToolResult r =
        RunLcftool({"mkcontent", dir / "Help.NFL", "--title", "T", "--list", dir / "src/topics.list"}, "pw\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// The same sources and password make the same bytes (the build's Help.NFL does not change from build to build),
// and the password still opens the file as an infobase of a licence.
TEST(LcftoolContent, TheSameSourcesMakeTheSameFile) {
    TempDir dir;
    WriteFile(dir / "a.txt", "# A\nText");
    WriteFile(dir / "topics.list", "en/a a.txt\n");
    std::string bytes[2];
    for (int i = 0; i < 2; ++i) {
        // Each run needs its own output name because an existing output is refused. Equal bytes
        // then also show that the output's name has no influence on the content.
        const std::string out = dir / ("Help" + std::to_string(i) + ".NFL");
        const ToolResult r = RunLcftool({"mkcontent", out, "--title", "T", "--list", dir / "topics.list"}, "pw\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        bytes[i] = test_env::ReadFile(out);
    }
    EXPECT_EQ(bytes[0], bytes[1]);
    WriteFile(dir / "a.txt", "# A\nOther text");
    // Title, entry name and password stay the same, so only the changed text can make the
    // difference.
    ASSERT_EQ(
        RunLcftool({"mkcontent", dir / "Other.NFL", "--title", "T", "--list", dir / "topics.list"}, "pw\n").exitCode,
        0);
    EXPECT_NE(test_env::ReadFile(dir / "Other.NFL"), bytes[0]) << "other content, another file and identity";

    const std::string lcf = dir / "x.lcf";
    ASSERT_EQ(RunLcftool({"create", lcf}, "admin-pw\nusers-pw\n").exitCode, 0);
    ASSERT_EQ(RunLcftool({"populate", lcf, dir / "c.json"}, "admin-pw\n").exitCode, 1); // no content file yet
    WriteFile(dir / "c.json", R"({"licences":[{"name":"Help","infobases":[{"path":"Help0.NFL","password":"pw"}]}]})");
    const ToolResult added = RunLcftool({"populate", lcf, dir / "c.json"}, "admin-pw\n");
    EXPECT_EQ(added.exitCode, 0) << added.err;
    // The licence has a new name, so a clash with "Help" cannot be what fails. The password
    // differs from the right one in one letter.
    WriteFile(dir / "w.json", R"({"licences":[{"name":"Wrong","infobases":[{"path":"Help0.NFL","password":"px"}]}]})");
    EXPECT_EQ(RunLcftool({"populate", lcf, dir / "w.json"}, "admin-pw\n").exitCode, 1) << "a wrong password is refused";
}
