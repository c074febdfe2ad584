// Infobase files and infobase entries of licences: the file is read and verified, the licence keeps its
// identity, title and path, never its password.
#include "store_test_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

using namespace storetest;

namespace {

// An empty string comes back for a file that cannot be opened as well as for an empty one, so a
// caller that needs the difference has to test for the file itself.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whatever the file held before is replaced, and the stream is closed on return, so the store
// reads the complete content afterwards.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string pathIn(HLCF handle, const char* licence, const NFOID& id) {
    char path[4096];
    EXPECT_EQ(RMX_GetInfobasePathA(handle, licence, &id, path, sizeof path), 0) << errorText();
    return path;
}

} // namespace

// Each test starts with a new control file opened as administrator, holding the licences A and B
// without any infobase. Nothing is committed here: a test that looks at the control file's bytes
// has to commit first.
class StoreInfobaseTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        m_path = newControlFile();
        m_handle = openAsAdmin(m_path);
        for (const char* name : {"A", "B"})
            ASSERT_EQ(createLicence(m_handle, name), 0) << errorText();
    }
    std::string m_path;
    HLCF m_handle = 0;
};

TEST_F(StoreInfobaseTest, NewInfobaseFilesNeedATitleAndAPasswordAndNeverOverwrite) {
    // Long enough that the random salt and hash never spell it by chance.
    const std::string kPw = "plain-text-password-that-must-not-appear";
    struct Case {
        std::string title, password;
        int expected;
    };
    // The title limit is tried on both sides: 135 bytes pass, 136 are refused. The tab stands for
    // control characters, and the lone \xC3 begins a two-byte UTF-8 sequence whose second byte
    // never comes.
    const Case cases[] = {
        {std::string(135, 't'), kPw, 0},  {std::string(136, 't'), kPw, RM_E_ARGUMENT},
        {"", kPw, RM_E_ARGUMENT},         {"tab\ttitle", kPw, RM_E_ARGUMENT},
        {"bad \xC3", kPw, RM_E_ARGUMENT}, {"Title", "", RM_E_ARGUMENT},
    };
    // The counter gives each case a path of its own. The first case, the one with 135 letters,
    // therefore makes new0.nfo, which the overwrite check after the loop relies on.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string path = pathOf("new" + std::to_string(n++) + ".nfo");
        EXPECT_EQ(RMX_CreateInfobaseFileA(path.c_str(), c.title.c_str(), c.password.c_str()), c.expected)
            << errorText();
        // A refused argument must leave no file, not even an empty one.
        EXPECT_EQ(std::filesystem::exists(path), c.expected == 0);
    }
    const std::string path = pathOf("new0.nfo");
    // Taken before the second create, so that the comparison shows the refusal changed no byte.
    const std::string before = readBytes(path);
    EXPECT_EQ(RMX_CreateInfobaseFileA(path.c_str(), "Other", kPw.c_str()), RM_E_EXISTS);
    EXPECT_NE(errorText().find(path), std::string::npos);
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(before.find(kPw), std::string::npos) << "the password is kept only as a verifier";
}

// A new infobase file appears whole or not at all: one that a full disk cut short leaves nothing behind.
TEST_F(StoreInfobaseTest, ANewInfobaseFileThatCannotBeWrittenLeavesNothing) {
    const std::string folder = std::filesystem::path(m_path).parent_path();
    // Lists the whole folder rather than looking for cut.nfo alone, so a temporary file left under
    // another name would show too. Directory order is unspecified, hence the sorting.
    const auto names = [&] {
        std::vector<std::string> all;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            all.push_back(entry.path().filename().string());
        std::sort(all.begin(), all.end());
        return all;
    };
    const std::vector<std::string> before = names();
    const std::string path = pathOf("cut.nfo");
    {
        // The verifier only begins at byte 36, so a limit of 32 stops the write before the file
        // can be complete. The inner block ends the limit before the folder is listed again.
        const test_env::ScopedFileSizeLimit full(32);
        EXPECT_EQ(RMX_CreateInfobaseFileA(path.c_str(), "Cut short", "password"), RM_E_IO);
    }
    EXPECT_NE(errorText().find("Infobase file " + path + " could not be created: File too large"), std::string::npos)
        << errorText();
    EXPECT_EQ(names(), before);
}

TEST_F(StoreInfobaseTest, UnusableInfobaseFilesAreRefused) {
    const FullHashCost fullCost;
    const std::string good = newInfobaseFile("good.nfo", "Good");
    const std::string bytes = readBytes(good);
    // The file of a case is made only when the case runs, by calling make, which returns the path
    // to offer. The message must then hold both textPart and that file's name.
    struct Case {
        const char* what;
        std::function<std::string()> make;
        const char* password;
        int expected;
        const char* textPart;
    };
    const auto file = [&](const char* name, const std::string& content) {
        writeBytes(pathOf(name), content);
        return pathOf(name);
    };
    std::string newer = bytes;
    // Offset 8 holds the format version: with a 2 there the file is refused with RM_E_VERSION and
    // the message speaks of version 2.
    newer[8] = 2;
    // The verifier of "Good" starts at 36, after its two length bytes. Each costly one, if it were paid,
    // would keep the verification busy for hours or take gigabytes.
    const auto withCost = [&](const char* from, const char* to) {
        // Byte 34 is the low byte of the verifier's length. The cast keeps a length above 127 from
        // turning negative where char is signed.
        std::string verifier = bytes.substr(36, static_cast<unsigned char>(bytes[34]));
        // The text to replace must occur in the verifier, otherwise replace throws for a position
        // of npos. The verifier grows here, by nine bytes for the passes and by two for the
        // memory, so the length is written anew below to keep the file well formed apart from its
        // cost.
        verifier.replace(verifier.find(from), std::strlen(from), to);
        std::string out = bytes.substr(0, 34);
        out += static_cast<char>(verifier.size());
        out += '\0';
        return out + verifier;
    };
    std::string zeroIdentity = bytes;
    // The identity takes the 16 bytes from offset 12, so only bytes 12 to 27 change and the rest
    // of the file stays valid.
    std::fill_n(zeroIdentity.begin() + 12, 16, '\0');
    // RM_E_IO stands for a path that cannot be read as a file, RM_E_FORMAT for content that does
    // not fit. The cut header keeps 40 bytes, which reaches four bytes into the verifier, while
    // the cut verifier lacks only its last ten.
    const Case cases[] = {
        {"missing", [&] { return pathOf("missing.nfo"); }, kInfobasePassword, RM_E_IO, "does not exist"},
        {"directory", [&] { return m_dir.string(); }, kInfobasePassword, RM_E_IO, "not a file"},
        {"empty", [&] { return file("empty.nfo", ""); }, kInfobasePassword, RM_E_FORMAT, "not an infobase"},
        {"text", [&] { return file("text.nfo", "just some text"); }, kInfobasePassword, RM_E_FORMAT, "not an infobase"},
        {"cut header", [&] { return file("cut.nfo", bytes.substr(0, 40)); }, kInfobasePassword, RM_E_FORMAT, "damaged"},
        {"cut verifier", [&] { return file("cut2.nfo", bytes.substr(0, bytes.size() - 10)); }, kInfobasePassword,
         RM_E_FORMAT, "damaged"},
        {"newer format", [&] { return file("newer.nfo", newer); }, kInfobasePassword, RM_E_VERSION, "version 2"},
        {"costly passes", [&] { return file("passes.nfo", withCost(",t=2,", ",t=4000000000,")); }, kInfobasePassword,
         RM_E_FORMAT, "another hashing cost"},
        {"costly memory", [&] { return file("memory.nfo", withCost("m=65536,", "m=4194304,")); }, kInfobasePassword,
         RM_E_FORMAT, "another hashing cost"},
        {"identity all zero", [&] { return file("zero.nfo", zeroIdentity); }, kInfobasePassword, RM_E_FORMAT,
         "identity is all zero"},
        {"wrong password", [&] { return good; }, "wrong", RM_E_PASSWORD, "wrong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.make();
        NFOID id{{7, 7, 7, 7}};
        EXPECT_EQ(RM_AddInfobaseA(m_handle, "A", path.c_str(), c.password, &id), c.expected) << errorText();
        EXPECT_NE(errorText().find(c.textPart), std::string::npos) << errorText();
        EXPECT_NE(errorText().find(std::filesystem::path(path).filename().string()), std::string::npos) << errorText();
        // Checked after each case, so an entry added in spite of a refusal is blamed on the case
        // that caused it.
        EXPECT_TRUE(infobases(m_handle).empty());
    }
    // File and password are right this time, which leaves the unknown licence as the only ground
    // for refusal.
    NFOID id{};
    EXPECT_EQ(RM_AddInfobaseA(m_handle, "Nope", good.c_str(), kInfobasePassword, &id), RM_E_NOTFOUND);
}

TEST_F(StoreInfobaseTest, TheLicenceKeepsIdentityTitleAndCanonicalPath) {
    // Both files carry the same title, so only identity and path tell them apart. The three bytes
    // at its end are the euro sign in UTF-8.
    const std::string file = newInfobaseFile("a.nfo", "Accounts \xE2\x82\xAC");
    const std::string other = newInfobaseFile("b.nfo", "Accounts \xE2\x82\xAC");
    // The folder has to exist, because the system resolves "sub/.." by walking through it.
    std::filesystem::create_directory(m_dir / "sub");
    const std::string roundabout = (m_dir / "sub" / ".." / "a.nfo").string();
    const std::string canonical = std::filesystem::canonical(file).string();

    NFOID id{}, otherId{};
    ASSERT_EQ(RM_AddInfobaseA(m_handle, "A", roundabout.c_str(), kInfobasePassword, &id), 0) << errorText();
    ASSERT_EQ(RM_AddInfobaseA(m_handle, "A", other.c_str(), kInfobasePassword, &otherId), 0) << errorText();
    EXPECT_EQ(std::memcmp(&id, readBytes(file).data() + 12, sizeof id), 0) << "the identity comes from the file";
    EXPECT_FALSE(id == otherId) << "each new infobase file has its own identity";
    EXPECT_EQ(pathIn(m_handle, "A", id), canonical);

    RMINFOBASEA record;
    // The filler makes a field that the call leaves unwritten stand out, where zeroed memory could
    // pass for a result.
    std::memset(&record, 0xEE, sizeof record);
    ASSERT_EQ(RM_ReadInfobaseA(m_handle, "A", &id, &record), 0) << errorText();
    EXPECT_EQ(record.dwSize, sizeof record);
    EXPECT_TRUE(record.id == id);
    EXPECT_STREQ(record.szTitle, "Accounts \xE2\x82\xAC");
    EXPECT_EQ(RM_ReadInfobaseA(m_handle, "B", &id, &record), RM_E_NOTFOUND);

    // A relative path is kept as the absolute one.
    const std::filesystem::path cwd = std::filesystem::current_path();
    // The current directory belongs to the whole process. It is put back before rc is asserted,
    // since a failing ASSERT leaves the test at once and later tests would then run in this
    // folder.
    std::filesystem::current_path(m_dir);
    const int rc = RM_AddInfobaseA(m_handle, "B", "a.nfo", kInfobasePassword, &id);
    std::filesystem::current_path(cwd);
    ASSERT_EQ(rc, 0) << errorText();
    EXPECT_EQ(pathIn(m_handle, "B", id), canonical);

    char small[8];
    EXPECT_EQ(RMX_GetInfobasePathA(m_handle, "A", &id, small, sizeof small), RM_E_ARGUMENT);
    // Room for the path and its closing NUL is exactly enough, while the eight bytes above are
    // refused instead of receiving a shortened path.
    std::vector<char> exact(canonical.size() + 1);
    EXPECT_EQ(RMX_GetInfobasePathA(m_handle, "A", &id, exact.data(), exact.size()), 0) << errorText();

    // Committed first, so that the search below covers the entries as they are stored in the file.
    ASSERT_EQ(RM_CommitLCF(m_handle), 0);
    EXPECT_EQ(readBytes(m_path).find(kInfobasePassword), std::string::npos);
}

TEST_F(StoreInfobaseTest, CopyTakesTheSourceEntryAndRemoveDetaches) {
    ASSERT_EQ(createLicence(m_handle, "C"), 0) << errorText();
    const std::string file = newInfobaseFile("a.nfo", "Accounts");
    NFOID id{};
    ASSERT_EQ(RM_AddInfobaseA(m_handle, "A", file.c_str(), kInfobasePassword, &id), 0) << errorText();
    std::filesystem::remove(file); // the copy needs only the entry, not the file

    // The receiving licence comes first and the source second: this copies from B, which has no
    // entry yet, to C.
    EXPECT_EQ(RM_CopyLicenseInfobasesA(m_handle, "C", "B", &id), RM_E_NOTFOUND);
    EXPECT_NE(errorText().find("licence \"B\" does not include it"), std::string::npos) << errorText();
    EXPECT_EQ(RM_CopyLicenseInfobasesA(m_handle, "Nope", "A", &id), RM_E_NOTFOUND);
    EXPECT_EQ(RM_CopyLicenseInfobasesA(m_handle, "B", "Nope", &id), RM_E_NOTFOUND);
    ASSERT_EQ(RM_CopyLicenseInfobasesA(m_handle, "B", "A", &id), 0) << errorText();
    // With the file gone, B's path can only have come from A's entry.
    EXPECT_EQ(pathIn(m_handle, "B", id), pathIn(m_handle, "A", id));
    RMINFOBASEA record;
    ASSERT_EQ(RM_ReadInfobaseA(m_handle, "B", &id, &record), 0) << errorText();
    EXPECT_STREQ(record.szTitle, "Accounts");

    ASSERT_EQ(RM_RemoveInfobaseA(m_handle, "A", &id), 0) << errorText();
    // The title in the message cannot come from the file or from A any more, but B still has an
    // entry with it.
    EXPECT_EQ(RM_RemoveInfobaseA(m_handle, "A", &id), RM_E_NOTFOUND);
    EXPECT_NE(errorText().find("\"Accounts\" is not in licence \"A\""), std::string::npos) << errorText();
    std::vector<std::string> names;
    // Detaching the infobase from A must leave B's copy in place.
    EXPECT_EQ(RM_IterateInfobaseLicensesA(m_handle, &id, collectName, reinterpret_cast<long>(&names)), 0);
    EXPECT_EQ(names, std::vector<std::string>{"B"});
}
