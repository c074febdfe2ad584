// A whole tree's walks in a whole-file read scope: every licence's members come from one reading of each kind,
// and hand on exactly what the store's walk of each licence hands on, identifiers and guests' names included,
// also after changes made inside the scope.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sqlite3.h>
#include <string>

#include "control_file_fixture.h"
#include "module.h"
#include "resource_module.h"
#include "store_call_log.h"

namespace {

using Rows = std::vector<EnumRow>;

class WholeFileMembersTest : public DocumentTest {
protected:
    // Sales {Manual, archive; guest, Bob, ann, émile}, Empty {}, Visitors {archive; GUEST, ann}, in that order;
    // the guest's display name loaded from a resource string.
    void SetUp() override {
        DocumentTest::SetUp();
        m_hStrings = LoadLibraryExA(TOLVANE_BIN_DIR "/DocumentTestStrings.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m_hStrings, nullptr);
        AfxSetResourceHandle(m_hStrings);
        const std::string manual = MakeInfobase("manual.nfo", "Manual");
        const std::string archive = MakeInfobase("archive.nfo", "archive");
        Build([&](HLCF h) {
            for (const char* name : {"Sales", "Empty", "Visitors"}) {
                RMLICENSEA record = Licence(name);
                ASSERT_EQ(RM_CreateLicenseA(h, &record), 0);
            }
            NFOID id{};
            ASSERT_EQ(RM_AddInfobaseA(h, "Sales", manual.c_str(), kInfobasePassword, &id), 0) << RM_GetErrorA();
            ASSERT_EQ(RM_AddInfobaseA(h, "Sales", archive.c_str(), kInfobasePassword, &id), 0) << RM_GetErrorA();
            ASSERT_EQ(RM_CopyLicenseInfobasesA(h, "Visitors", "Sales", &id), 0) << RM_GetErrorA();
            for (auto [licence, user] : {std::pair{"Sales", "guest"},
                                         {"Sales", "Bob"},
                                         {"Sales", "ann"},
                                         {"Sales", "émile"},
                                         {"Visitors", "GUEST"},
                                         {"Visitors", "ann"}})
                ASSERT_EQ(RM_AddUserA(h, licence, user), 0);
        });
    }
    void TearDown() override {
        AfxSetResourceHandle(nullptr);
        if (m_hStrings)
            FreeLibrary(m_hStrings);
        DocumentTest::TearDown();
    }

    static Rows Walk(CLCFDoc* pDoc, int nKind, unsigned long dwEntry, int nChildKind, int nExpected = 0) {
        EnumRecorder recorder;
        EXPECT_EQ(pDoc->LcfItemEnum(nKind, dwEntry, nChildKind, EnumRecorder::Callback, recorder.Context()), nExpected)
            << RM_GetErrorA();
        return recorder.rows;
    }
    // The walks of a tree by licence: the licences, then each one's infobases and users.
    static Rows TreeWalks(CLCFDoc* pDoc) {
        Rows all = Walk(pDoc, LCFITEM_FILE, 0, LCFITEM_LICENSE);
        const Rows licences = all;
        for (const EnumRow& licence : licences)
            for (int nChildKind : {LCFITEM_NFO, LCFITEM_USER}) {
                const Rows members = Walk(pDoc, LCFITEM_LICENSE, licence.id, nChildKind);
                all.insert(all.end(), members.begin(), members.end());
            }
        return all;
    }

    HMODULE m_hStrings = nullptr;
};

TEST_F(WholeFileMembersTest, HandsOnWhatEachLicencesWalkHandsOnFromOneReadingOfEachKind) {
    CLCFDoc* pByLicence = Open();
    CLCFDoc* pWhole = Open();
    ASSERT_TRUE(pByLicence && pWhole);
    const Rows expected = TreeWalks(pByLicence);
    ASSERT_EQ(expected.size(), 3u + 2 + 4 + 0 + 0 + 1 + 2);
    ClearStoreCalls();
    {
        CLCFDoc::CReadScope reading(pWhole, TRUE);
        // Names, kinds, identifiers (handed out in the same order) and the guests' display name alike.
        EXPECT_EQ(TreeWalks(pWhole), expected);
        EXPECT_EQ(CountStoreCalls("RMX_IterateLicenseMembersA"), 2);
        EXPECT_EQ(CountStoreCalls("RM_IterateLicenseUsersA") + CountStoreCalls("RM_IterateLicenseInfobasesA"), 0);
        // Walking again reads nothing again; a callback that stops the walk stops it.
        EXPECT_EQ(TreeWalks(pWhole), expected);
        EXPECT_EQ(CountStoreCalls("RMX_IterateLicenseMembersA"), 2);
        EnumRecorder first;
        first.nStopAfter = 1;
        EXPECT_EQ(pWhole->LcfItemEnum(LCFITEM_LICENSE, pWhole->GetLicenseID("Sales"), LCFITEM_USER,
                                      EnumRecorder::Callback, first.Context()),
                  0);
        EXPECT_EQ(first.rows.size(), 1u);
    }
    // Without the scope each licence's walk goes to the store again.
    ClearStoreCalls();
    EXPECT_EQ(TreeWalks(pWhole), expected);
    EXPECT_EQ(CountStoreCalls("RMX_IterateLicenseMembersA"), 0);
    EXPECT_EQ(CountStoreCalls("RM_IterateLicenseUsersA"), 3);
}

TEST_F(WholeFileMembersTest, ChangesInsideTheScopeAndLicencesTheFileNoLongerHoldsAreWalkedAsTheStoreSeesThem) {
    CLCFDoc* pDoc = Open();
    ASSERT_NE(pDoc, nullptr);
    ASSERT_EQ(pDoc->LcfLogin(1, kAdminPassword), 0) << RM_GetErrorA();
    const unsigned long dwSales = pDoc->GetLicenseID("Sales");
    const unsigned long dwVisitors = pDoc->GetLicenseID("Visitors");
    // Another program removes Visitors before the tree is built.
    Build([](HLCF h) { ASSERT_EQ(RM_RemoveLicenseA(h, "Visitors"), 0); });
    Walk(pDoc, LCFITEM_LICENSE, dwVisitors, LCFITEM_USER, RM_E_NOTFOUND);
    const std::string missingText = RM_GetErrorA() ? RM_GetErrorA() : "";

    CLCFDoc::CReadScope reading(pDoc, TRUE);
    EXPECT_EQ(Walk(pDoc, LCFITEM_LICENSE, dwSales, LCFITEM_USER).size(), 4u);
    // A licence the reading does not hold: the store's own walk answers, with its error.
    Walk(pDoc, LCFITEM_LICENSE, dwVisitors, LCFITEM_USER, RM_E_NOTFOUND);
    EXPECT_EQ(RM_GetErrorA() ? RM_GetErrorA() : "", missingText);
    // The document's own changes are seen by the next walk.
    unsigned long dwZoe = 0, dwNew = 0;
    ASSERT_EQ(pDoc->LcfLicenseUserAdd(dwSales, "zoe", &dwZoe), 0) << RM_GetErrorA();
    const Rows sales = Walk(pDoc, LCFITEM_LICENSE, dwSales, LCFITEM_USER);
    EXPECT_EQ(sales.size(), 5u);
    EXPECT_NE(std::find(sales.begin(), sales.end(), EnumRow{"zoe", LCFITEM_USER, dwZoe}), sales.end());
    RMLICENSEA record = Licence("New");
    ASSERT_EQ(pDoc->LcfLicenseNew(&record, &dwNew), 0) << RM_GetErrorA();
    EXPECT_EQ(Walk(pDoc, LCFITEM_LICENSE, dwNew, LCFITEM_NFO), Rows{});
    unsigned long dwAnn = 0;
    ASSERT_EQ(pDoc->LcfLicenseUserAdd(dwNew, "ann", &dwAnn), 0) << RM_GetErrorA();
    EXPECT_EQ(Walk(pDoc, LCFITEM_LICENSE, dwNew, LCFITEM_USER), (Rows{{"ann", LCFITEM_USER, dwAnn}}));
}

TEST_F(WholeFileMembersTest, AReadingTheStoreRefusesLeavesEachLicencesWalkToTheStore) {
    // Edited with other tools: a title stored as a blob, which the reading of every licence's infobases refuses.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE licence_infobase SET title = CAST('Aaa' AS BLOB) WHERE title = 'Manual'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    CLCFDoc* pByLicence = Open();
    CLCFDoc* pWhole = Open();
    ASSERT_TRUE(pByLicence && pWhole);
    const Rows expected = TreeWalks(pByLicence);
    ClearStoreCalls();
    CLCFDoc::CReadScope reading(pWhole, TRUE);
    EXPECT_EQ(TreeWalks(pWhole), expected);
    EXPECT_EQ(CountStoreCalls("RMX_IterateLicenseMembersA"), 2) << "a failed reading is not tried again";
    EXPECT_EQ(CountStoreCalls("RM_IterateLicenseInfobasesA"), 3);
    EXPECT_EQ(CountStoreCalls("RM_IterateLicenseUsersA"), 0);
}

TEST_F(WholeFileMembersTest, ALaterReadingTakesOverTheIdentifiersOfTheLastWhereItHoldsTheSameEntries) {
    CLCFDoc* pByLicence = Open();
    CLCFDoc* pWhole = Open();
    ASSERT_TRUE(pByLicence && pWhole);
    const std::string seen = MakeInfobase("seen.nfo", "Seen");
    // Each round another program changes the file: licences, users and infobases come and go, so that what the
    // readings hold moves against the reading before (new names before and between the old ones).
    const std::vector<std::function<void(HLCF)>> changes = {
        [](HLCF) {},
        [](HLCF h) {
            ASSERT_EQ(RM_RemoveLicenseA(h, "Empty"), 0);
            RMLICENSEA record = Licence("Aaa");
            ASSERT_EQ(RM_CreateLicenseA(h, &record), 0);
            for (const char* user : {"Aaron", "ann", "Carl", "guest"})
                ASSERT_EQ(RM_AddUserA(h, "Aaa", user), 0);
            ASSERT_EQ(RM_RemoveUserA(h, "Sales", "Bob"), 0);
        },
        [&](HLCF h) {
            NFOID id{};
            ASSERT_EQ(RM_AddInfobaseA(h, "Aaa", seen.c_str(), kInfobasePassword, &id), 0) << RM_GetErrorA();
            ASSERT_EQ(RM_CopyLicenseInfobasesA(h, "Sales", "Aaa", &id), 0) << RM_GetErrorA();
            RMLICENSEA record = Licence("Empty");
            ASSERT_EQ(RM_CreateLicenseA(h, &record), 0);
            for (const char* user : {"Bob", "Abe", "zoe"})
                ASSERT_EQ(RM_AddUserA(h, "Empty", user), 0);
            ASSERT_EQ(RM_RemoveUserA(h, "Sales", "ann"), 0);
        },
        [](HLCF h) { ASSERT_EQ(RM_RemoveLicenseA(h, "Sales"), 0); },
    };
    for (size_t round = 0; round < changes.size(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Build(changes[round]);
        // The document walking licence by licence meets the entries in the same order, so hands out the same
        // identifiers: a reading that took over a wrong one would hand on another entry's.
        const Rows expected = TreeWalks(pByLicence);
        CLCFDoc::CReadScope reading(pWhole, TRUE);
        EXPECT_EQ(TreeWalks(pWhole), expected);
        // Every licence identifier handed out so far, also those of licences the file no longer holds (a view
        // may still show one): each answers as the store's walk of its licence answers.
        for (unsigned long dwLicense = 1; dwLicense <= pByLicence->GetCatalogueSize(LCFITEM_LICENSE); ++dwLicense)
            for (int nChildKind : {LCFITEM_NFO, LCFITEM_USER}) {
                EnumRecorder byLicence, whole;
                const int nExpected = pByLicence->LcfItemEnum(LCFITEM_LICENSE, dwLicense, nChildKind,
                                                              EnumRecorder::Callback, byLicence.Context());
                EXPECT_EQ(pWhole->LcfItemEnum(LCFITEM_LICENSE, dwLicense, nChildKind, EnumRecorder::Callback,
                                              whole.Context()),
                          nExpected)
                    << "licence " << dwLicense;
                EXPECT_EQ(whole.rows, byLicence.rows) << "licence " << dwLicense;
            }
        for (int nKind : {LCFITEM_LICENSE, LCFITEM_NFO, LCFITEM_USER})
            EXPECT_EQ(pWhole->GetCatalogueSize(nKind), pByLicence->GetCatalogueSize(nKind));
    }
}

} // namespace
