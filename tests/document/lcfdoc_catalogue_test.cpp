// Identifiers: handed out from 1 per kind as the document meets entries, stable, never reused, and the
// display rule for guest users.
#include <gtest/gtest.h>

#include <map>

#include "control_file_fixture.h"
#include "module.h"
#include "resource_module.h"

namespace {

// Walking is not a passive read: an entry the document has not met before gets its identifier
// here, so the order of the walks in a test decides the numbers. The check is an EXPECT because
// ASSERT needs a void function.
std::vector<EnumRow> Walk(CLCFDoc* pDoc, int nKind, unsigned long dwEntry, int nChildKind) {
    EnumRecorder recorder;
    EXPECT_EQ(pDoc->LcfItemEnum(nKind, dwEntry, nChildKind, EnumRecorder::Callback, recorder.Context()), 0)
        << RM_GetErrorA();
    return recorder.rows;
}

TEST_F(DocumentTest, FirstEntryOfEachKindIsOneAndWalkingAgainAllocatesNothing) {
    const std::string handbook = MakeInfobase("handbook.nfo", "Handbook");
    // A failed ASSERT in this lambda leaves only the lambda, not the test body.
    Build([&](HLCF h) {
        RMLICENSEA record = Licence("Sales");
        ASSERT_EQ(RM_CreateLicenseA(h, &record), 0);
        ASSERT_EQ(RM_AddUserA(h, "Sales", "ann"), 0);
        NFOID id;
        ASSERT_EQ(RM_AddInfobaseA(h, "Sales", handbook.c_str(), kInfobasePassword, &id), 0) << RM_GetErrorA();
    });
    CLCFDoc* pDoc = Open();
    ASSERT_NE(pDoc, nullptr);
    // The first pass allocates and the second must find everything again. A catalogue that
    // allocated on each walk would show identifier 2 and size 2 on the second pass.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(Walk(pDoc, LCFITEM_FILE, 0, LCFITEM_LICENSE), (std::vector<EnumRow>{{"Sales", LCFITEM_LICENSE, 1}}));
        EXPECT_EQ(Walk(pDoc, LCFITEM_FILE, 0, LCFITEM_NFO), (std::vector<EnumRow>{{"Handbook", LCFITEM_NFO, 1}}));
        EXPECT_EQ(Walk(pDoc, LCFITEM_FILE, 0, LCFITEM_USER), (std::vector<EnumRow>{{"ann", LCFITEM_USER, 1}}));
        // Licence 1 is the identifier the first walk handed out for Sales. The user reached
        // through it is the ann already met in the file's walk, so she stays 1.
        EXPECT_EQ(Walk(pDoc, LCFITEM_LICENSE, 1, LCFITEM_USER), (std::vector<EnumRow>{{"ann", LCFITEM_USER, 1}}));
        EXPECT_EQ(pDoc->GetCatalogueSize(LCFITEM_LICENSE), 1u);
        EXPECT_EQ(pDoc->GetCatalogueSize(LCFITEM_NFO), 1u);
        EXPECT_EQ(pDoc->GetCatalogueSize(LCFITEM_USER), 1u);
    }
}

TEST_F(DocumentTest, LicenceAndUserOfTheSameNameHaveIndependentIdentifiers) {
    Build([](HLCF h) {
        for (const char* name : {"Alpha", "Sales"}) {
            RMLICENSEA record = Licence(name);
            ASSERT_EQ(RM_CreateLicenseA(h, &record), 0);
        }
        // The user takes the name of the second licence, so a lookup that mixed the kinds would
        // return 2 for it instead of 1.
        ASSERT_EQ(RM_AddUserA(h, "Alpha", "Sales"), 0);
    });
    CLCFDoc* pDoc = Open();
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(Walk(pDoc, LCFITEM_FILE, 0, LCFITEM_LICENSE),
              (std::vector<EnumRow>{{"Alpha", LCFITEM_LICENSE, 1}, {"Sales", LCFITEM_LICENSE, 2}}));
    EXPECT_EQ(Walk(pDoc, LCFITEM_FILE, 0, LCFITEM_USER), (std::vector<EnumRow>{{"Sales", LCFITEM_USER, 1}}));
    EXPECT_EQ(pDoc->GetLicenseID("Sales"), 2u);
    EXPECT_EQ(pDoc->GetUserID("Sales"), 1u);
}

TEST_F(DocumentTest, InfobaseKeepsItsFirstIdentifierAndTitle) {
    CLCFDoc* pDoc = Open();
    ASSERT_NE(pDoc, nullptr);
    // The identities differ only in their last number and share a title below, so the identity
    // alone must tell them apart.
    const NFOID identity = {{1, 2, 3, 4}}, other = {{1, 2, 3, 5}};
    EXPECT_EQ(pDoc->GetNfoID(&identity, "Handbook"), 1u);
    EXPECT_EQ(pDoc->GetNfoID(&other, "Handbook"), 2u);
    // A known identity returns its identifier and the new title is dropped, which the name read
    // below confirms.
    EXPECT_EQ(pDoc->GetNfoID(&identity, "Handbook, second edition"), 1u);
    CString title;
    pDoc->LcfItemReadName(LCFITEM_NFO, 1, &title);
    EXPECT_EQ(title, "Handbook");
    EXPECT_EQ(pDoc->GetCatalogueSize(LCFITEM_NFO), 2u);
}

TEST_F(DocumentTest, DeletedEntryKeepsItsIdentifierAndGetsItBack) {
    Build([](HLCF h) {
        RMLICENSEA record = Licence("Sales");
        ASSERT_EQ(RM_CreateLicenseA(h, &record), 0);
        // bob is attached before ann, yet the file's walk meets ann first. Identifiers follow the
        // order of meeting, not of attaching.
        ASSERT_EQ(RM_AddUserA(h, "Sales", "bob"), 0);
        ASSERT_EQ(RM_AddUserA(h, "Sales", "ann"), 0);
    });
    CLCFDoc* pDoc = Open();
    ASSERT_NE(pDoc, nullptr);
    ASSERT_EQ(pDoc->LcfLogin(1, kAdminPassword), 0);
    // This walk allocates the identifiers. Without it, 1 would not yet stand for ann in the delete
    // below.
    ASSERT_EQ(Walk(pDoc, LCFITEM_FILE, 0, LCFITEM_USER).size(), 2u); // ann 1, bob 2
    ASSERT_EQ(pDoc->LcfItemDelete(LCFITEM_USER, 1), 0) << RM_GetErrorA();
    // bob is not renumbered to 1 when ann goes.
    EXPECT_EQ(Walk(pDoc, LCFITEM_FILE, 0, LCFITEM_USER), (std::vector<EnumRow>{{"bob", LCFITEM_USER, 2}}));
    CString name;
    // The catalogue row outlives the entry in the file, so the name can still be read by
    // identifier.
    pDoc->LcfItemReadName(LCFITEM_USER, 1, &name);
    EXPECT_EQ(name, "ann");

    // Identifiers start at 1, so the 0 shows that the call itself wrote the result.
    unsigned long dwID = 0;
    ASSERT_EQ(pDoc->LcfLicenseUserAdd(pDoc->GetLicenseID("Sales"), "ann", &dwID), 0) << RM_GetErrorA();
    EXPECT_EQ(dwID, 1u);
    // ann was found again by name. Allocating anew would make this 3.
    EXPECT_EQ(pDoc->GetCatalogueSize(LCFITEM_USER), 2u);
}

// Six users around the edge of the guest rule, plus a loaded string library that each test may or
// may not install as the resource source.
class GuestDisplayTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // Loaded as data, only its resources are used and none of its code runs. Loading does not
        // install it: that takes AfxSetResourceHandle.
        m_hStrings = LoadLibraryExA(TOLVANE_BIN_DIR "/DocumentTestStrings.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m_hStrings, nullptr);
        Build([](HLCF h) {
            RMLICENSEA record = Licence("Visitors");
            ASSERT_EQ(RM_CreateLicenseA(h, &record), 0);
            // guest and GUEST differ only in case but are stored as two users. Gues is one letter
            // short, and MyGuest has the word in the wrong place.
            for (const char* user : {"guest", "GUEST", "Guests", "Gues", "MyGuest", "ann"})
                ASSERT_EQ(RM_AddUserA(h, "Visitors", user), 0) << user;
        });
    }
    void TearDown() override {
        // The handle is cleared before the library is freed, so that no string lookup can reach an
        // unloaded module.
        AfxSetResourceHandle(nullptr);
        // TearDown also runs after a failed SetUp, when the handle may still be null.
        if (m_hStrings)
            FreeLibrary(m_hStrings);
        DocumentTest::TearDown();
    }
    HMODULE m_hStrings = nullptr;
};

TEST_F(GuestDisplayTest, GuestNamesAreShownWithTheResourceStringUnderTheStoredNamesIdentifier) {
    AfxSetResourceHandle(m_hStrings);
    CLCFDoc* pDoc = Open();
    ASSERT_NE(pDoc, nullptr);
    const unsigned long dwVisitors = pDoc->GetLicenseID("Visitors");
    const std::map<std::string, std::string> shownFor = {{"guest", "Guest user"},  {"GUEST", "Guest user"},
                                                         {"Guests", "Guest user"}, {"Gues", "Gues"},
                                                         {"MyGuest", "MyGuest"},   {"ann", "ann"}};
    // The rule must hold whether users are reached through a licence or through the file. The 0ul
    // gives both pairs one type, which the braced list needs.
    for (auto [nKind, dwEntry] : {std::pair{LCFITEM_LICENSE, dwVisitors}, std::pair{LCFITEM_FILE, 0ul}}) {
        SCOPED_TRACE(nKind);
        std::vector<EnumRow> rows = Walk(pDoc, nKind, dwEntry, LCFITEM_USER);
        ASSERT_EQ(rows.size(), shownFor.size());
        for (const EnumRow& row : rows) {
            CString stored;
            // The row carries the display text, so the stored name has to be read back through the
            // identifier.
            pDoc->LcfItemReadName(LCFITEM_USER, row.id, &stored);
            SCOPED_TRACE(stored.GetString());
            // Must stop here on an unknown name, as at() below would throw.
            ASSERT_TRUE(shownFor.count(stored.str()));
            EXPECT_EQ(row.name, shownFor.at(stored.str()));
            EXPECT_EQ(pDoc->GetUserID(stored), row.id);
        }
    }
    // Cataloguing by display text would fold the three guests into one entry and give 4.
    EXPECT_EQ(pDoc->GetCatalogueSize(LCFITEM_USER), 6u);
}

// The library is loaded but never installed here, so the guest names have no replacement text.
TEST_F(GuestDisplayTest, WithoutTheResourceStringGuestsAreShownAsStored) {
    CLCFDoc* pDoc = Open();
    ASSERT_NE(pDoc, nullptr);
    for (const EnumRow& row : Walk(pDoc, LCFITEM_FILE, 0, LCFITEM_USER)) {
        CString stored;
        pDoc->LcfItemReadName(LCFITEM_USER, row.id, &stored);
        EXPECT_EQ(row.name, stored.str());
    }
}

} // namespace

// The wanted size is 1.3 buckets per entry, moved up to a prime: 5000 entries want 6500 and get
// 6521, 100000 want 130000 and get 130003. The floor is 17. The cap is the prime above 2^24, which
// is 16777216.
TEST(CatalogueTableSize, IsThePrimeAboveATimesAThirdMoreOfTheFilesEntriesAndNeverBelowANewMaps) {
    struct Case {
        DWORD dwCount;
        UINT nBuckets;
    } cases[] = {
        {0, 17},                 // an empty catalogue keeps a new map's size
        {13, 17},                // 16.9 buckets wanted: still 17
        {14, 19},                // 18.2: the next prime above it
        {100, 131},              // 130 is not prime: above it
        {5000, 6521},            // the benchmark's users at 1x
        {100000, 130003},        // at 20x
        {0xFFFFFFFFu, 16777259}, // capped near 2^24 buckets whatever a header says
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLCFDoc::CatalogueTableSize(c.dwCount), c.nBuckets) << c.dwCount;
}
