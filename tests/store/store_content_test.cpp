// Content of infobase files: entries written once and read back by anyone, in order and byte for byte; damaged
// or oversized files are refused before any entry is reported.
#include "rmcontent.h"
#include "store_test_support.h"

#include <sys/stat.h>

#include <fstream>

using namespace storetest;

namespace {

struct Seen {
    std::string name;
    std::string data;
};

// The context is the vector that read() passes as &seen. The data is copied by its size, not up to
// a zero byte, so binary entries stay whole. Returning 0 lets the reading go on to the next entry.
int collectEntry(const char* name, const char* data, size_t size, void* context) {
    static_cast<std::vector<Seen>*>(context)->push_back({name, std::string(data, size)});
    return 0;
}

// A file that cannot be opened yields an empty string, not an error.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the store reads it.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

class StoreContentTest : public StoreTest {
protected:
    // Uses EXPECT because ASSERT cannot leave a function that returns a value. A failed creation
    // is recorded and the path is returned all the same.
    std::string makeContentFile(const std::vector<RMXCONTENTENTRYA>& entries, const char* name = "help.nfl") {
        const std::string path = pathOf(name);
        EXPECT_EQ(RMX_CreateInfobaseContentA(path.c_str(), "Help Ü", kInfobasePassword, entries.data(), entries.size()),
                  0)
            << errorText();
        return path;
    }
    // Hands back the result code unchecked, so that refusals can be tested as well as successes.
    // The buffer has one byte more than the longest title for the terminator, and it starts
    // zeroed, so the title is a valid string even if the call writes nothing.
    int read(const std::string& path, std::vector<Seen>& seen, std::string* title = nullptr) {
        char buffer[RM_INFOBASE_TITLE_MAX + 1] = {};
        const int rc = RMX_ReadInfobaseContentA(path.c_str(), buffer, sizeof buffer, collectEntry, &seen);
        if (title)
            *title = buffer;
        return rc;
    }
};

// The names are given as "en/b" before "en/a", so a store that sorted its entries would fail here.
// The third entry has no data at all and must still be reported.
TEST_F(StoreContentTest, EntriesComeBackInOrderWithTheirBytesWithoutAPasswordAndTheFileIsPublic) {
    const mode_t previous = ::umask(077); // a strict umask must not make help private
    // The explicit length keeps all four bytes; without it the string would end at the zero byte
    // and hold only "a".
    const std::string binary("a\0b\xff", 4);
    const std::string path =
        makeContentFile({{"en/b", "second", 6}, {"en/a", binary.data(), binary.size()}, {"x", "", 0}});
    ::umask(previous);

    std::vector<Seen> seen;
    std::string title;
    ASSERT_EQ(read(path, seen, &title), 0) << errorText();
    EXPECT_EQ(title, "Help Ü");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].name, "en/b");
    EXPECT_EQ(seen[0].data, "second");
    EXPECT_EQ(seen[1].data, binary);
    EXPECT_EQ(seen[2].data, "");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask keeps the permission bits alone. Under the umask 077 set above, an ordinary
    // creation would leave 0600, so 0644 shows that the store sets the mode itself.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // Still an infobase file the store accepts for a licence.
    const std::string lcf = newControlFile();
    const HLCF handle = openAsAdmin(lcf);
    ASSERT_EQ(createLicence(handle, "Help"), 0) << errorText();
    NFOID id{};
    EXPECT_EQ(RM_AddInfobaseA(handle, "Help", path.c_str(), kInfobasePassword, &id), 0) << errorText();
    RM_CloseLCF(handle);
}

// No content is a valid state and not damage: the call succeeds and the callback is never run.
TEST_F(StoreContentTest, AnInfobaseWithoutContentHasNoEntries) {
    const std::string path = newInfobaseFile("plain.nfo", "Plain");
    std::vector<Seen> seen;
    EXPECT_EQ(read(path, seen), 0) << errorText();
    EXPECT_TRUE(seen.empty());
}

// The cases share one path. That works because each refusal must leave no file there, which is
// checked before the next case starts.
TEST_F(StoreContentTest, BadEntriesAreRefusedAndNoFileIsLeft) {
    // One byte past the limit. The entry keeps only a pointer to this string, so the string has to
    // outlive the table of cases.
    const std::string tooLong(RMX_CONTENT_NAME_MAX + 1, 'n');
    const struct {
        const char* what;
        std::vector<RMXCONTENTENTRYA> entries;
    } cases[] = {
        {"twice the same name", {{"a", "1", 1}, {"a", "2", 1}}},
        {"an empty name", {{"", "1", 1}}},
        {"a name with a control character", {{"a\nb", "1", 1}}},
        {"a name that is too long", {{tooLong.c_str(), "1", 1}}},
        {"data missing", {{"a", nullptr, 3}}},
    };
    for (const auto& c : cases) {
        const std::string path = pathOf("bad.nfl");
        EXPECT_EQ(RMX_CreateInfobaseContentA(path.c_str(), "T", kInfobasePassword, c.entries.data(), c.entries.size()),
                  RM_E_ARGUMENT)
            << c.what;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
    }
}

// The entry "one" stays intact in several of these files, yet it must not be reported. A reader
// that called back entry by entry while still checking would deliver "one" before it met the
// damage further on.
TEST_F(StoreContentTest, DamagedContentIsRefusedBeforeAnyEntryIsReported) {
    const std::string good = readBytes(makeContentFile({{"one", "1111", 4}, {"two", "2222", 4}}));
    // The mark is searched for, so the cases do not depend on how long the header in front of it
    // is.
    const size_t contentAt = good.find("TLVC");
    ASSERT_NE(contentAt, std::string::npos);
    const struct {
        const char* what;
        // The first cut leaves "22" of the last "2222". The last case swaps the mark for four
        // other bytes, so that the length and all that follows stay as they were.
        std::string bytes;
    } cases[] = {
        {"cut inside the last entry", good.substr(0, good.size() - 2)},
        {"bytes after the last entry", good + "x"},
        {"a count larger than the entries",
         [&] {
             std::string b = good;
             // The byte right after the four of the mark belongs to the entry count. The file
             // holds two entries, and 3 promises one that is not there.
             b[contentAt + 4] = 3;
             return b;
         }()},
        {"a data length past the end",
         [&] {
             std::string b = good;
             // The file ends with the four bytes "2222", and the byte eight from the end lies in
             // the length before them. With 0x7f in it the length goes far beyond the 4 bytes that
             // are left.
             b[good.size() - 8] = '\x7f';
             return b;
         }()},
        {"no content header", good.substr(0, contentAt) + "XXXX" + good.substr(contentAt + 4)},
    };
    for (const auto& c : cases) {
        const std::string path = pathOf("damaged.nfl");
        writeBytes(path, c.bytes);
        std::vector<Seen> seen;
        EXPECT_EQ(read(path, seen), RM_E_FORMAT) << c.what;
        EXPECT_TRUE(seen.empty()) << c.what;
    }
}

TEST_F(StoreContentTest, AFileLargerThanTheCapIsRefusedBeforeItIsRead) {
    const std::string path = makeContentFile({{"a", "1", 1}});
    // A sparse file: its size is past the cap, its bytes are never read.
    ASSERT_EQ(::truncate(path.c_str(), off_t(RMX_CONTENT_SIZE_MAX) + 1), 0);
    std::vector<Seen> seen;
    EXPECT_EQ(read(path, seen), RM_E_FORMAT);
    EXPECT_NE(errorText().find(path), std::string::npos) << errorText();
    EXPECT_TRUE(seen.empty());
}

// A missing file, a device and a directory cannot be read as files and give RM_E_IO. The text file
// and the control file are ordinary files of the wrong kind and give RM_E_FORMAT. /dev/zero never
// ends, so reading it to its end would hang the test.
TEST_F(StoreContentTest, OtherFilesAreRefusedWithTheirPath) {
    const std::string text = pathOf("text.nfl");
    writeBytes(text, "just some text");
    // A control file open in this process is refused without being opened, so that its locks stay.
    const std::string lcf = newControlFile();
    const HLCF handle = openAsAdmin(lcf);
    const struct {
        std::string path;
        int rc;
    } cases[] = {{text, RM_E_FORMAT},
                 {pathOf("missing.nfl"), RM_E_IO},
                 {"/dev/zero", RM_E_IO},
                 {m_dir.string(), RM_E_IO},
                 {lcf, RM_E_FORMAT}};
    for (const auto& c : cases) {
        std::vector<Seen> seen;
        EXPECT_EQ(read(c.path, seen), c.rc) << c.path;
        EXPECT_NE(errorText().find(c.path), std::string::npos) << errorText();
    }
    // On POSIX, closing any descriptor of a file drops the locks the process holds on it through
    // other descriptors. Had the read above opened and closed the control file, this handle would
    // have lost its locks. Changing and committing shows that it still works.
    ASSERT_EQ(createLicence(handle, "Still locked"), 0) << errorText();
    EXPECT_EQ(RM_CommitLCF(handle), 0) << errorText();
    RM_CloseLCF(handle);
}
