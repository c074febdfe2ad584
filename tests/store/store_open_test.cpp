// Opening control files: every kind of file that is not a sound control file of ours is refused with a text
// naming it, the handle stays 0, and opening never changes what was committed.
#include "store_test_support.h"

#include <fstream>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace storetest;

namespace {

// Some cases open a directory or a path that does not exist. Both yield an empty string here, so
// the comparison before and after works for every case.
std::string readBytes(const std::string& path) {
    if (!std::filesystem::is_regular_file(path))
        return {};
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Opening for reading and writing together keeps the rest of the file, where writing alone would
// empty it. The file has to exist already.
void overwriteAt(const std::string& path, std::streamoff offset, const std::string& bytes) {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(offset);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Goes around the store to make files it would not write itself. SQLite creates the database if
// the path is new. A failed ASSERT leaves only this function, not the test that called it.
void rawSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

} // namespace

class StoreOpenTest : public StoreTest {
protected:
    // A committed control file that spans several pages.
    std::string populatedControlFile() {
        const std::string path = newControlFile();
        const HLCF handle = openAsAdmin(path);
        EXPECT_EQ(createLicence(handle, "Sales"), 0) << errorText();
        // Enough users to bring the file past 12288 bytes, which the damaged and truncated cases
        // need: one overwrites bytes 8192 to 12287, the other cuts the file at 12288.
        for (int i = 0; i < 400; ++i)
            EXPECT_EQ(RM_AddUserA(handle, "Sales", ("user-" + std::to_string(i)).c_str()), 0) << errorText();
        // Closing discards what is not committed, so without this the file would hold no licence.
        EXPECT_EQ(RM_CommitLCF(handle), 0) << errorText();
        EXPECT_EQ(RM_CloseLCF(handle), 0);
        return path;
    }
};

// The cases run from files that are not there, through files of other kinds, to files of ours that
// are broken. Each must give its own code and a text with the path, and opening must not repair or
// change the file.
TEST_F(StoreOpenTest, RefusesWhatIsNotASoundControlFile) {
    struct Case {
        const char* what;
        std::function<std::string()> make; // returns the path to open
        int expected;
        const char* textPart;
    };
    const Case cases[] = {
        {"missing file", [&] { return pathOf("missing.lcf"); }, RM_E_IO, "does not exist"},
        {"missing folder", [&] { return pathOf("no/such.lcf"); }, RM_E_IO, "does not exist"},
        {"directory", [&] { return m_dir.string(); }, RM_E_FORMAT, "directory"},
        {"0-byte file",
         [&] {
             writeBytes(pathOf("empty.lcf"), "");
             return pathOf("empty.lcf");
         },
         RM_E_FORMAT, "empty"},
        {"short text file",
         [&] {
             writeBytes(pathOf("short.lcf"), "hello");
             return pathOf("short.lcf");
         },
         RM_E_FORMAT, "not a control file"},
        {"long text file",
         [&] {
             writeBytes(pathOf("text.lcf"), std::string(5000, 'x'));
             return pathOf("text.lcf");
         },
         RM_E_FORMAT, "not a control file"},
        {"foreign SQLite database",
         [&] {
             rawSql(pathOf("foreign.db"), "CREATE TABLE t(x); INSERT INTO t VALUES (1);");
             return pathOf("foreign.db");
         },
         RM_E_FORMAT, "another program"},
        {"our mark without our tables",
         [&] {
             // Carries the application_id and version that the store looks for, so it gets past
             // the refusal of the foreign database above. Only the missing tables give it away.
             rawSql(pathOf("marked.db"), "PRAGMA application_id = 1414284102; PRAGMA user_version = 1; "
                                         "CREATE TABLE t(x);");
             return pathOf("marked.db");
         },
         RM_E_FORMAT, "missing"},
        {"newer format version",
         [&] {
             const std::string path = newControlFile("newer.lcf");
             // The file is otherwise a sound one that the store has just made, so the version
             // alone decides.
             rawSql(path, "PRAGMA user_version = 2");
             return path;
         },
         RM_E_VERSION, "newer"},
        {"damaged page",
         [&] {
             const std::string path = populatedControlFile();
             // The start of the file stays intact. It still looks like a control file, and the
             // damage shows only when the pages behind it are examined.
             overwriteAt(path, 2 * 4096, std::string(4096, '\xA5'));
             return path;
         },
         RM_E_FORMAT, "damaged"},
        {"truncated file",
         [&] {
             const std::string path = populatedControlFile();
             // Cuts the file at a page boundary: what is left consists of whole pages, but pages
             // that the database refers to are gone.
             EXPECT_EQ(::truncate(path.c_str(), 3 * 4096), 0);
             return path;
         },
         RM_E_FORMAT, "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.make();
        // Taken after make() has written the file and before the store touches it.
        const std::string before = readBytes(path);
        // Starts at 99, so that the 0 expected below must have been written by the failed call.
        HLCF handle = 99;
        EXPECT_EQ(RM_OpenLCFA(path.c_str(), &handle), c.expected) << errorText();
        EXPECT_EQ(handle, 0u);
        EXPECT_NE(errorText().find(path), std::string::npos) << errorText();
        EXPECT_NE(errorText().find(c.textPart), std::string::npos) << errorText();
        // The check must refuse these files too; which code it gives is left open here.
        EXPECT_NE(RMX_CheckLCFA(path.c_str()), 0);
        EXPECT_EQ(readBytes(path), before) << "a refused file is left as it was";
        std::error_code ignored;
        // populatedControlFile() uses the default name, and creating never overwrites. Without the
        // removal the truncated case could not make its file after the damaged one. The error code
        // keeps the removal from throwing.
        std::filesystem::remove_all(pathOf("test.lcf"), ignored);
    }
    EXPECT_FALSE(std::filesystem::exists(pathOf("missing.lcf"))) << "opening never creates a file";
}

// Changes are made through the handle but never committed. Closing must drop them, so that the
// file is the same byte for byte as before it was opened.
TEST_F(StoreOpenTest, OpeningReadingAndDiscardingLeaveTheFileUnchanged) {
    const std::string path = populatedControlFile();
    const std::string before = readBytes(path);

    const HLCF handle = openAsAdmin(path);
    RMLCFHEADER header{};
    header.dwSize = sizeof header;
    EXPECT_EQ(RM_GetLCFHeader(handle, &header), 0) << errorText();
    EXPECT_EQ(header.dwLicenses, 1u);
    EXPECT_EQ(header.dwUsers, 400u);
    EXPECT_EQ(header.dwFormatVersion, 1u);
    // With the size set to 0 the same header that has just been filled is refused, so callers have
    // to set dwSize each time.
    header.dwSize = 0;
    EXPECT_EQ(RM_GetLCFHeader(handle, &header), RM_E_ARGUMENT);
    EXPECT_EQ(licenceUsers(handle, "Sales").size(), 400u);
    EXPECT_EQ(RM_AddUserA(handle, "Sales", "extra"), 0) << errorText();
    EXPECT_EQ(createLicence(handle, "Marketing"), 0) << errorText();
    EXPECT_EQ(RM_CloseLCF(handle), 0);

    EXPECT_EQ(readBytes(path), before);
    // SQLite keeps its rollback journal under this name. One left behind would mean that a
    // transaction was not finished cleanly.
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    EXPECT_EQ(RMX_CheckLCFA(path.c_str()), 0) << errorText();
}

// Read as a URI, "?mode=ro" would make the file read-only, "#" would end the name and "%41" would
// become "A". The commit would then fail or go to a file of another name.
TEST_F(StoreOpenTest, NamesWithUriCharactersAreOrdinaryFileNames) {
    const std::string path = newControlFile("odd ?mode=ro#name%41.lcf");
    const HLCF handle = openAsAdmin(path);
    EXPECT_EQ(createLicence(handle, "Sales"), 0) << errorText();
    EXPECT_EQ(RM_CommitLCF(handle), 0) << errorText();
    EXPECT_EQ(RM_CloseLCF(handle), 0);
    EXPECT_EQ(licences(open(path)), std::vector<std::string>{"Sales"});
    // Counts the entries of the test folder, so a second file under a shortened or decoded name
    // would be noticed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir), {}), 1) << "no other file was made";
}

TEST_F(StoreOpenTest, CreateNeverOverwritesAndKeepsTheFilePrivate) {
    const std::string path = newControlFile();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Only the owner may read and write a control file, unlike an infobase file with content,
    // which is public.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(RMX_CheckLCFA(path.c_str()), 0) << errorText();

    const std::string before = readBytes(path);
    EXPECT_EQ(RMX_CreateLCFA(path.c_str(), "x", "y"), RM_E_EXISTS);
    EXPECT_NE(errorText().find(path), std::string::npos);
    EXPECT_EQ(readBytes(path), before);

    const std::string other = pathOf("other.lcf");
    // Neither of the two strings may be empty. Both refusals must come before a file is made, as
    // the last line shows.
    EXPECT_EQ(RMX_CreateLCFA(other.c_str(), "", "y"), RM_E_ARGUMENT);
    EXPECT_EQ(RMX_CreateLCFA(other.c_str(), "x", ""), RM_E_ARGUMENT);
    EXPECT_FALSE(std::filesystem::exists(other));
}
