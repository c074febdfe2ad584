// A licence's members kept from an earlier walk: handed on again without a store walk, and never older than
// the file after any change, whoever made it.
#include <gtest/gtest.h>

#include <functional>

#include "control_file_fixture.h"
#include "resource.h"
#include "store_call_log.h"

namespace {

using Rows = std::vector<EnumRow>;

// Declared ahead because the fixture and the step type name each other: RunSteps takes steps, and
// a step's change takes the fixture.
struct KeptStep;

// Compares two ways of walking a licence: LcfItemEnumKept, which may answer from rows kept
// earlier, and LcfItemEnum, which asks the store. The members are public because the walk callback
// and the step lambdas work on them from outside the class.
class KeptMembersTest : public DocumentTest {
public:
    // Sales {Handbook, Manual; ann, bob}, Support {Handbook; ann}, Empty {}; the infobase file Archive beside
    // them. The document is logged in at level 1 and has made no change yet.
    void SetUp() override {
        DocumentTest::SetUp();
        const std::string handbook = MakeInfobase("handbook.nfo", "Handbook");
        const std::string manual = MakeInfobase("manual.nfo", "Manual");
        // Attached to no licence yet; a later step attaches it by this path.
        m_archive = MakeInfobase("archive.nfo", "Archive");
        Build([&](HLCF h) {
            for (const char* name : {"Sales", "Support", "Empty"}) {
                RMLICENSEA record = Licence(name);
                ASSERT_EQ(RM_CreateLicenseA(h, &record), 0);
            }
            // The store fills in the identity here, and the copy to Support below needs it, so the
            // order matters.
            ASSERT_EQ(RM_AddInfobaseA(h, "Sales", handbook.c_str(), kInfobasePassword, &m_handbook), 0);
            ASSERT_EQ(RM_AddInfobaseA(h, "Sales", manual.c_str(), kInfobasePassword, &m_manual), 0);
            // The destination licence comes before the source.
            ASSERT_EQ(RM_CopyLicenseInfobasesA(h, "Support", "Sales", &m_handbook), 0);
            for (auto [licence, user] : {std::pair{"Sales", "ann"}, {"Sales", "bob"}, {"Support", "ann"}})
                ASSERT_EQ(RM_AddUserA(h, licence, user), 0);
        });
        m_pDoc = Open();
        ASSERT_NE(m_pDoc, nullptr);
        // Level 1, because the steps also create and delete licences, which level 2 may not do.
        ASSERT_EQ(m_pDoc->LcfLogin(1, kAdminPassword), 0);
        for (const char* name : {"Sales", "Support", "Empty"})
            m_licences.push_back(m_pDoc->GetLicenseID(name));
    }

    // With the default nStopAfter the walk runs to its end. A walk stopped early still returns 0,
    // so the same check covers both.
    Rows Walk(unsigned long dwLicense, int nChildKind, bool bKept, int nStopAfter = -1) {
        EnumRecorder recorder;
        recorder.nStopAfter = nStopAfter;
        const int nResult = bKept ? m_pDoc->LcfItemEnumKept(LCFITEM_LICENSE, dwLicense, nChildKind,
                                                            EnumRecorder::Callback, recorder.Context())
                                  : m_pDoc->LcfItemEnum(LCFITEM_LICENSE, dwLicense, nChildKind, EnumRecorder::Callback,
                                                        recorder.Context());
        EXPECT_EQ(nResult, 0) << RM_GetErrorA();
        return recorder.rows;
    }
    // Every licence's infobases and users walked the kept way, so that all of them are kept.
    void KeepAll() {
        // Runs each walk to its end, since a stopped walk would keep nothing.
        for (unsigned long dwLicense : m_licences)
            for (int nChildKind : {LCFITEM_NFO, LCFITEM_USER})
                Walk(dwLicense, nChildKind, true);
    }
    unsigned long LicenceID(const char* pszName) { return m_pDoc->GetLicenseID(pszName); }
    // The title counts only when the identity is new to the document; a known one keeps its first
    // title.
    unsigned long Nfo(const NFOID& id, const char* pszTitle) { return m_pDoc->GetNfoID(&id, pszTitle); }
    unsigned long User(const char* pszName) { return m_pDoc->GetUserID(pszName); }
    unsigned long Handbook() { return Nfo(m_handbook, "Handbook"); }

    // Before each step every licence's members are kept; after it the kept walks report what the store's
    // walks report.
    void RunSteps(const std::vector<KeptStep>& steps);
    using DocumentTest::Build;

    CLCFDoc* m_pDoc = nullptr;
    // These identifiers stay usable through all the steps, even for a licence that is deleted and
    // made again.
    std::vector<unsigned long> m_licences;
    NFOID m_handbook{}, m_manual{};
    std::string m_archive;
};

TEST_F(KeptMembersTest, AKeptWalkReadsALicencesMembersOnceAndAUserChangeLeavesItsInfobasesKept) {
    const unsigned long dwSales = LicenceID("Sales");
    // The store's own walk gives the rows that the kept walks are measured against.
    const Rows infobases = Walk(dwSales, LCFITEM_NFO, false);
    ASSERT_EQ(infobases.size(), 2u);
    // A walk the caller stopped early keeps nothing.
    ClearStoreCalls();
    EXPECT_EQ(Walk(dwSales, LCFITEM_NFO, true, 1), Rows{infobases.front()});
    EXPECT_EQ(Walk(dwSales, LCFITEM_NFO, true), infobases);
    // A stop must also be honoured when the rows come from memory, and it must not cut the kept
    // rows short for the next walk.
    EXPECT_EQ(Walk(dwSales, LCFITEM_NFO, true, 1), Rows{infobases.front()});
    EXPECT_EQ(Walk(dwSales, LCFITEM_NFO, true), infobases);
    // Of the four walks, the stopped one and the first full one read the store; the last two are
    // served from the kept rows.
    EXPECT_EQ(CountStoreCalls("RM_IterateLicenseInfobasesA"), 2);

    // Pasting users onto the licence and deleting them again changes its users, not its infobases.
    unsigned long dwCarol = 0;
    ASSERT_EQ(m_pDoc->LcfLicenseUserAdd(dwSales, "carol", &dwCarol), 0) << RM_GetErrorA();
    ASSERT_EQ(m_pDoc->LcfLicenseItemRemove(dwSales, LCFITEM_USER, User("ann")), 0) << RM_GetErrorA();
    // Cleared after the two user changes, so that the count covers only the infobase walk that
    // follows.
    ClearStoreCalls();
    EXPECT_EQ(Walk(dwSales, LCFITEM_NFO, true), infobases);
    EXPECT_EQ(CountStoreCalls("RM_IterateLicenseInfobasesA"), 0);
    // The users did change, so this kept walk has to show carol and no longer ann.
    EXPECT_EQ(Walk(dwSales, LCFITEM_USER, true), Walk(dwSales, LCFITEM_USER, false));
}

// A callback that changes the licence it is handed the members of: each user it sees is detached, which
// drops the kept rows the walk is handing on. Run under AddressSanitizer the walk must not read freed rows.
struct DetachingWalk {
    KeptMembersTest* pTest;
    unsigned long dwLicense;
    std::vector<std::string> seen;
    static int Callback(const char* pszName, int, unsigned long dwID, long lContext) {
        // The callback is a plain function, so its state travels as a pointer inside the long
        // context. That needs a long as wide as a pointer.
        auto& walk = *reinterpret_cast<DetachingWalk*>(lContext);
        // The name is copied before the detach, which drops the kept rows that pszName may point
        // into.
        walk.seen.emplace_back(pszName);
        EXPECT_EQ(walk.pTest->m_pDoc->LcfLicenseItemRemove(walk.dwLicense, LCFITEM_USER, dwID), 0) << RM_GetErrorA();
        // A return of 1 asks for the next row.
        return 1;
    }
};

TEST_F(KeptMembersTest, ACallbackThatChangesTheLicenceGetsEveryKeptRowOnce) {
    const unsigned long dwSales = LicenceID("Sales");
    const Rows users = Walk(dwSales, LCFITEM_USER, true);
    // Two users are needed, so that one row is still to be handed on after the first detach has
    // dropped the kept rows.
    ASSERT_EQ(users.size(), 2u);
    DetachingWalk walk{this, dwSales, {}};
    ClearStoreCalls();
    EXPECT_EQ(m_pDoc->LcfItemEnumKept(LCFITEM_LICENSE, dwSales, LCFITEM_USER, DetachingWalk::Callback,
                                      reinterpret_cast<long>(&walk)),
              0);
    // Had the rows come from the store, the case under test would not have been reached.
    EXPECT_EQ(CountStoreCalls("RM_IterateLicenseUsersA"), 0) << "the rows came from the kept walk";
    // The second user is still reported although the kept rows were dropped during the first
    // callback.
    EXPECT_EQ(walk.seen, (std::vector<std::string>{users[0].name, users[1].name}));
    EXPECT_TRUE(Walk(dwSales, LCFITEM_USER, true).empty());
    EXPECT_TRUE(Walk(dwSales, LCFITEM_USER, false).empty());
}

// One change to the file, with the text that names it in a failure.
struct KeptStep {
    const char* what;
    std::function<void(KeptMembersTest&)> change;
};

void KeptMembersTest::RunSteps(const std::vector<KeptStep>& steps) {
    for (const KeptStep& step : steps) {
        SCOPED_TRACE(step.what);
        // Every list is filled before the change. Otherwise a kept walk might simply read the
        // store afterwards, and a list that was wrongly left in place would go unnoticed.
        KeepAll();
        step.change(*this);
        // The kept walk first, so that it cannot learn from the store's walk.
        for (unsigned long dwLicense : m_licences)
            for (int nChildKind : {LCFITEM_NFO, LCFITEM_USER}) {
                // Held in a local because the order in which two calls inside one EXPECT_EQ run is
                // unspecified.
                const Rows kept = Walk(dwLicense, nChildKind, true);
                EXPECT_EQ(kept, Walk(dwLicense, nChildKind, false))
                    << "licence " << dwLicense << ", kind " << nChildKind;
            }
    }
}

// The steps build on one another: each starts from the file as the one before left it, so moving
// or dropping one changes what the later ones test.
TEST_F(KeptMembersTest, EveryChangeLeavesTheKeptMembersAsTheFileHasThem) {
    // In this order: another program commits only while the document holds no change of its own.
    RunSteps({
        {"another program detaches an infobase",
         [](KeptMembersTest& t) {
             // Build changes the file through a handle other than the document's, so no method of
             // the document sees the change.
             t.Build([&](HLCF h) { ASSERT_EQ(RM_RemoveInfobaseA(h, "Sales", &t.m_manual), 0) << RM_GetErrorA(); });
         }},
        {"a change the document did not make, then a reload",
         [](KeptMembersTest& t) {
             // Goes straight to the store on the document's own handle, past the methods that
             // would drop the kept rows. Only the reload tells the document.
             ASSERT_EQ(RM_AddUserA(t.m_pDoc->m_hLCF, "Empty", "dave"), 0) << RM_GetErrorA();
             t.m_pDoc->OnCmdMsg(ID_EDIT_RELOAD, CN_COMMAND, nullptr, nullptr);
         }},
        {"a change the document did not make, then a store call that fails",
         [](KeptMembersTest& t) {
             // Relies on dave from the step before, and again bypasses the document.
             ASSERT_EQ(RM_RemoveUserA(t.m_pDoc->m_hLCF, "Empty", "dave"), 0) << RM_GetErrorA();
             unsigned long dwID = 0;
             // ann is already in Sales, so the store refuses. The refused call names Sales, yet
             // the kept users of Empty must lose dave, so a failure has to drop more than the rows
             // of the licence it names.
             EXPECT_NE(t.m_pDoc->LcfLicenseUserAdd(t.LicenceID("Sales"), "ann", &dwID), 0);
         }},
        {"a user attached by name",
         [](KeptMembersTest& t) {
             unsigned long dwID = 0;
             ASSERT_EQ(t.m_pDoc->LcfLicenseUserAdd(t.LicenceID("Support"), "bob", &dwID), 0) << RM_GetErrorA();
         }},
        {"a known user attached",
         [](KeptMembersTest& t) {
             // The last argument is the source licence, which only an infobase needs.
             ASSERT_EQ(t.m_pDoc->LcfLicenseItemAdd(t.LicenceID("Empty"), LCFITEM_USER, t.User("bob"), 0), 0)
                 << RM_GetErrorA();
         }},
        {"a user detached",
         [](KeptMembersTest& t) {
             ASSERT_EQ(t.m_pDoc->LcfLicenseItemRemove(t.LicenceID("Sales"), LCFITEM_USER, t.User("ann")), 0)
                 << RM_GetErrorA();
         }},
        {"an infobase file attached",
         [](KeptMembersTest& t) {
             unsigned long dwID = 0;
             ASSERT_EQ(t.m_pDoc->LcfLicenseNFOAdd(t.LicenceID("Empty"), t.m_archive.c_str(), kInfobasePassword, &dwID),
                       0)
                 << RM_GetErrorA();
         }},
        {"an infobase copied from another licence",
         [](KeptMembersTest& t) {
             // Sales must still include Handbook here, so this step has to come before the one
             // that detaches it.
             ASSERT_EQ(
                 t.m_pDoc->LcfLicenseItemAdd(t.LicenceID("Empty"), LCFITEM_NFO, t.Handbook(), t.LicenceID("Sales")), 0)
                 << RM_GetErrorA();
         }},
        {"an infobase detached",
         [](KeptMembersTest& t) {
             // Manual left in the first step, so Sales now has no infobases and its kept list must
             // come back empty.
             ASSERT_EQ(t.m_pDoc->LcfLicenseItemRemove(t.LicenceID("Sales"), LCFITEM_NFO, t.Handbook()), 0)
                 << RM_GetErrorA();
         }},
        {"a user deleted from the file",
         [](KeptMembersTest& t) {
             // By now bob is in all three licences, so one delete must refresh three user lists.
             ASSERT_EQ(t.m_pDoc->LcfItemDelete(LCFITEM_USER, t.User("bob")), 0) << RM_GetErrorA();
         }},
        {"an infobase deleted from the file",
         [](KeptMembersTest& t) {
             // Handbook is still in Support and Empty. Afterwards Empty has only Archive, and
             // Support has none.
             ASSERT_EQ(t.m_pDoc->LcfItemDelete(LCFITEM_NFO, t.Handbook()), 0) << RM_GetErrorA();
         }},
        {"a licence deleted and made again under its name",
         [](KeptMembersTest& t) {
             // Read before the delete, to compare with the identifier of the new licence.
             const unsigned long dwSupport = t.LicenceID("Support");
             ASSERT_EQ(t.m_pDoc->LcfItemDelete(LCFITEM_LICENSE, dwSupport), 0) << RM_GetErrorA();
             RMLICENSEA record = KeptMembersTest::Licence("Support", "again");
             unsigned long dwNew = 0;
             // The new Support has no members. Because it gets the old identifier back, rows kept
             // for the deleted licence would wrongly show ann in it.
             ASSERT_EQ(t.m_pDoc->LcfLicenseNew(&record, &dwNew), 0) << RM_GetErrorA();
             EXPECT_EQ(dwNew, dwSupport) << "the name keeps its identifier";
         }},
    });
}

} // namespace
