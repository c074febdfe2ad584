// Licence records and names: limits in bytes, UTF-8, unterminated fields, and the whole record round trip.
#include "store_test_support.h"

#include <memory>
#include <random>

using namespace storetest;

namespace {

// The limits under test are in bytes while `times` counts pieces, so a two-byte piece repeated 64
// times gives 128 bytes. Zero times gives an empty string.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

struct NameCase {
    std::string name;
    bool accepted;
};

} // namespace

class StoreRecordsTest : public StoreTest {
protected:
    // Leaves each test with an admin session on a new file holding just the licence "Sales". The
    // counts further down include that licence, and the path is kept so that a test can close the
    // file and open it again.
    void SetUp() override {
        StoreTest::SetUp();
        m_path = newControlFile();
        m_handle = openAsAdmin(m_path);
        ASSERT_EQ(createLicence(m_handle, "Sales"), 0) << errorText();
    }
    std::string m_path;
    HLCF m_handle = 0;
};

TEST_F(StoreRecordsTest, UserNamesAreOneTo128BytesOfPrintableUtf8) {
    const NameCase cases[] = {
        {"a", true},
        {repeat("a", 128), true},
        {repeat("a", 129), false},
        {"", false},
        {repeat("\xC3\xA9", 64), true},        // 128 bytes of two-byte characters
        {repeat("\xC3\xA9", 64) + "a", false}, // one byte too many
        {"\xF0\x9F\x98\x80 smile", true},
        {"cut \xC3", false},
        {"cut \xE2\x82", false},
        {"overlong \xC0\xAF", false},
        {"surrogate \xED\xA0\x80", false},
        {"beyond \xF4\x90\x80\x80", false},
        {"tab\there", false},
        {"delete\x7F", false},
        // Direction controls would let a name display as another: overrides, embeddings, isolates, marks.
        {"txt.\xE2\x80\xAE"
         "exe",
         false}, // U+202E right-to-left override
        {"a\xE2\x80\xAA"
         "b",
         false}, // U+202A left-to-right embedding
        {"a\xE2\x81\xA6"
         "b\xE2\x81\xA9",
         false},                                    // U+2066 .. U+2069 isolate
        {"a\xE2\x80\x8F", false},                   // U+200F right-to-left mark
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", true}, // Hebrew letters are fine
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The name goes in as a C string, so its length is found by its NUL. The empty case
        // therefore arrives as a valid pointer to an empty text, not as a null pointer.
        const int rc = RM_AddUserA(m_handle, "Sales", c.name.c_str());
        EXPECT_EQ(rc, c.accepted ? 0 : RM_E_ARGUMENT) << errorText();
        // A refusal must also say which argument was at fault, since the same code is returned for
        // other bad arguments.
        if (!c.accepted) {
            EXPECT_NE(errorText().find("User name"), std::string::npos) << errorText();
        }
    }
    // Five cases are accepted: the single letter, 128 letters, 64 two-byte characters, the emoji
    // and the Hebrew word. Equality also proves that no refused name was stored.
    EXPECT_EQ(licenceUsers(m_handle, "Sales").size(), 5u);

    // A refused name is shown with its bad bytes escaped, never as they are.
    const std::pair<std::string, std::string> shown[] = {
        {"cut \xC3", "\"cut \\xC3\""},
        {"tab\there", "\"tab\\x09here\""},
        {"txt.\xE2\x80\xAE"
         "exe",
         "\"txt.\\u{202E}exe\""},
    };
    // Two searches are needed: the first proves that the escaped form is in the message, the
    // second that the raw name is not there as well. For "tab\there" the message must show the
    // four characters \x09 where the name has one tab byte.
    for (const auto& [name, text] : shown) {
        EXPECT_EQ(RM_AddUserA(m_handle, "Sales", name.c_str()), RM_E_ARGUMENT);
        EXPECT_NE(errorText().find(text), std::string::npos) << errorText();
        EXPECT_EQ(errorText().find(name), std::string::npos) << errorText();
    }
}

// The limit is one byte below that of user names because the name shares its array with the
// terminating NUL. 63 two-byte characters and a "d" make 126 + 1 = 127 bytes and fit; 64 such
// characters make 128 and do not.
TEST_F(StoreRecordsTest, LicenceNamesAreOneTo127BytesOfPrintableUtf8) {
    const NameCase cases[] = {
        {repeat("b", 127), true},
        {repeat("c", 128), false}, // fills the array: no terminating NUL
        {repeat("\xC3\xA9", 63) + "d", true},
        {repeat("\xC3\xA8", 64), false},
        {"", false},
        {"line\nbreak", false},
        {"bad \xFF", false},
        {"Sales \xE2\x80\xAEtseT", false}, // U+202E right-to-left override
        {"Sales \xE2\x81\xA7x", false},    // U+2067 right-to-left isolate
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(createLicence(m_handle, c.name), c.accepted ? 0 : RM_E_ARGUMENT) << errorText();
    }
    // "Sales" from the set-up and the two accepted cases make three; a refused name that had been
    // stored anyway would raise the count.
    EXPECT_EQ(licences(m_handle).size(), 3u);
    // The record only receives the result here, so its name "x" does not matter. Its size field
    // does, since a read with a wrong size is refused too.
    RMLICENSEA record = licenceRecord("x");
    EXPECT_EQ(RM_ReadLicenseA(m_handle, repeat("\xC3\xA9", 63).append("d").c_str(), &record), 0) << errorText();
}

TEST_F(StoreRecordsTest, TextsMustEndInsideTheirFieldsAndBeUtf8) {
    struct TextCase {
        size_t offset, capacity;
    };
    // Each capacity must equal the size of its array in RMLICENSEA: the writes below use it to
    // reach the last byte of the field and would spill into the next one if it were larger.
    const TextCase fields[] = {{offsetof(RMLICENSEA, szText1), 128},
                               {offsetof(RMLICENSEA, szText2), 128},
                               {offsetof(RMLICENSEA, szText3), 256},
                               {offsetof(RMLICENSEA, szText4), 1024}};
    for (const TextCase& field : fields) {
        SCOPED_TRACE(field.offset);
        RMLICENSEA record = licenceRecord("Texts");
        char* text = reinterpret_cast<char*>(&record) + field.offset;
        // Fills the field to its last byte, leaving no room for a NUL. The other fields stay
        // valid, so the refusal can only come from this one.
        std::memset(text, 'x', field.capacity);
        EXPECT_EQ(RM_CreateLicenseA(m_handle, &record), RM_E_ARGUMENT);
        EXPECT_NE(errorText().find("does not end"), std::string::npos) << errorText();
        // For a capacity of 128, byte 126 becomes the lead byte and byte 127 the NUL. The text now
        // ends inside its field, so the check for a missing end passes and the UTF-8 check is the
        // one that answers.
        text[field.capacity - 2] = '\xC3'; // a character cut by the terminator
        text[field.capacity - 1] = 0;
        EXPECT_EQ(RM_CreateLicenseA(m_handle, &record), RM_E_ARGUMENT);
        EXPECT_NE(errorText().find("UTF-8"), std::string::npos) << errorText();
        text[field.capacity - 2] = '\n'; // texts may hold line breaks
        // With the lead byte replaced, the text is valid and as long as it can be, 127 bytes in a
        // field of 128, so this also covers the upper limit.
        EXPECT_EQ(RM_CreateLicenseA(m_handle, &record), 0) << errorText();
        // The next field uses the same licence name, and its last creation would be refused as a
        // duplicate if this one stayed.
        EXPECT_EQ(RM_RemoveLicenseA(m_handle, "Texts"), 0) << errorText();
    }
}

TEST_F(StoreRecordsTest, RecordsWithoutAnyTerminatorOrWithAWrongSizeAreRefused) {
    // Exactly one record on the heap, no NUL anywhere: reading past its end would be caught.
    auto record = std::make_unique<RMLICENSEA>();
    std::memset(record.get(), 'x', sizeof *record);
    // The fill overwrote the size as well. Without the right value the record would be refused for
    // its size and the unterminated fields would never be examined.
    record->dwSize = sizeof *record;
    EXPECT_EQ(RM_CreateLicenseA(m_handle, record.get()), RM_E_ARGUMENT);
    EXPECT_EQ(RM_WriteLicenseA(m_handle, record.get()), RM_E_ARGUMENT);

    RMLICENSEA sized = licenceRecord("Sized");
    // 1723 and 1725 lie one byte either side of the accepted 1724, so a check that allowed a
    // smaller or a larger record would fail here.
    for (uint32_t size : {0u, 1723u, 1725u}) {
        sized.dwSize = size;
        EXPECT_EQ(RM_CreateLicenseA(m_handle, &sized), RM_E_ARGUMENT);
        EXPECT_NE(errorText().find("1724"), std::string::npos) << errorText();
        EXPECT_EQ(RM_WriteLicenseA(m_handle, &sized), RM_E_ARGUMENT);
        // "Sales" exists, so the refusal can only be about the size of the receiving record.
        EXPECT_EQ(RM_ReadLicenseA(m_handle, "Sales", &sized), RM_E_ARGUMENT);
    }
    EXPECT_EQ(RM_CreateLicenseA(m_handle, nullptr), RM_E_ARGUMENT);
    EXPECT_EQ(licences(m_handle), std::vector<std::string>{"Sales"});
}

TEST_F(StoreRecordsTest, EveryByteOfTheRecordRoundTrips) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(1724);
    // The generator is captured by reference and keeps advancing, so the second record differs
    // from the first even under the same name. That lets the rewrite below be told from the
    // creation.
    const auto randomRecord = [&](const char* name) {
        RMLICENSEA record;
        auto* bytes = reinterpret_cast<unsigned char*>(&record);
        for (size_t i = 0; i < sizeof record; ++i)
            bytes[i] = static_cast<unsigned char>(random());
        // Must follow the random fill, which would otherwise leave a size that is refused.
        record.dwSize = sizeof record;
        // Valid fields; the bytes after each terminator stay random.
        std::strcpy(record.szName, name);
        std::strcpy(record.szText1, "first");
        std::strcpy(record.szText2, "zw\xC3\xB6lf");
        // An empty text needs only its first byte cleared; the 255 bytes behind it stay random and
        // must come back too.
        record.szText3[0] = 0;
        std::strcpy(record.szText4, "line one\r\nline two");
        return record;
    };
    const RMLICENSEA created = randomRecord("Round trip");
    ASSERT_EQ(RM_CreateLicenseA(m_handle, &created), 0) << errorText();
    ASSERT_EQ(RM_CommitLCF(m_handle), 0) << errorText();
    // Closing and reopening makes the read come from the committed file instead of from anything
    // the first session still held.
    RM_CloseLCF(m_handle);

    m_handle = openAsAdmin(m_path);
    RMLICENSEA read = licenceRecord("");
    ASSERT_EQ(RM_ReadLicenseA(m_handle, "Round trip", &read), 0) << errorText();
    // Comparing raw memory covers what a text comparison would miss: the bytes behind each
    // terminator and the fields that were given no special value.
    EXPECT_EQ(std::memcmp(&read, &created, sizeof read), 0);

    const RMLICENSEA rewritten = randomRecord("Round trip");
    ASSERT_EQ(RM_WriteLicenseA(m_handle, &rewritten), 0) << errorText();
    // Read back in the same session without a commit, so a session must see its own pending
    // rewrite.
    ASSERT_EQ(RM_ReadLicenseA(m_handle, "Round trip", &read), 0) << errorText();
    EXPECT_EQ(std::memcmp(&read, &rewritten, sizeof read), 0);
}

TEST_F(StoreRecordsTest, LicencesAreIdentifiedByTheirNames) {
    EXPECT_EQ(createLicence(m_handle, "Sales"), RM_E_EXISTS);
    EXPECT_EQ(createLicence(m_handle, "sales"), 0) << "names compare as exact bytes";

    const RMLICENSEA rewritten = licenceRecord("sales", "new text");
    EXPECT_EQ(RM_WriteLicenseA(m_handle, &rewritten), 0) << errorText();
    RMLICENSEA read = licenceRecord("");
    ASSERT_EQ(RM_ReadLicenseA(m_handle, "sales", &read), 0);
    EXPECT_STREQ(read.szText1, "new text");
    // The two names differ only in case, so a rewrite that matched without regard to case would
    // show up in "Sales".
    ASSERT_EQ(RM_ReadLicenseA(m_handle, "Sales", &read), 0);
    EXPECT_STREQ(read.szText1, "") << "only the licence named in the record is rewritten";

    const RMLICENSEA unknown = licenceRecord("Unknown");
    // Writing needs an existing licence: an unknown name is an error and does not create one.
    EXPECT_EQ(RM_WriteLicenseA(m_handle, &unknown), RM_E_NOTFOUND);
    EXPECT_NE(errorText().find("\"Unknown\" does not exist"), std::string::npos) << errorText();
    EXPECT_EQ(RM_ReadLicenseA(m_handle, "Unknown", &read), RM_E_NOTFOUND);
    EXPECT_EQ(RM_RemoveLicenseA(m_handle, "Unknown"), RM_E_NOTFOUND);
}
