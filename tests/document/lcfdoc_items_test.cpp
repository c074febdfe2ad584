// The operations on entries, on a real control file: what reaches the store, what the catalogues learn,
// and the walks and detaches of a delete.
#include <gtest/gtest.h>

#include <cstring>

#include "control_file_fixture.h"
#include "cview.h"
#include "hint_recorder.h"
#include "store_call_log.h"

namespace {

using Calls = std::vector<std::string>;
using Rows = std::vector<EnumRow>;

// Runs a document's operations on entries against a real control file and checks their results,
// the store calls they make and the identifiers that exist afterwards. SetUp builds three licences
// with their users, logs the document in and walks it, which fixes the numbers behind kSales to
// kBob. Tests that look at the call log clear it just before the operation and read it before the
// next Walk, because walks reach the store too. Refused operations are checked by an output value
// and a catalogue size that stay as they were.
class DocumentItemTest : public DocumentTest {
protected:
    // Sales (users ann, bob), Support (user ann), Empty; the document logged in at level 1 and knowing
    // the licences as Sales 1, Support 2, Empty 3 and the users as ann 1, bob 2.
    void SetUp() override {
        DocumentTest::SetUp();
        Build([](HLCF h) {
            for (const char* name : {"Sales", "Support", "Empty"}) {
                RMLICENSEA record = Licence(name, "first");
                ASSERT_EQ(RM_CreateLicenseA(h, &record), 0);
            }
            ASSERT_EQ(RM_AddUserA(h, "Sales", "ann"), 0);
            ASSERT_EQ(RM_AddUserA(h, "Sales", "bob"), 0);
            ASSERT_EQ(RM_AddUserA(h, "Support", "ann"), 0);
        });
        m_pDoc = Open();
        ASSERT_NE(m_pDoc, nullptr);
        ASSERT_EQ(m_pDoc->LcfLogin(1, kAdminPassword), 0);
        // These two walks are more than checks: they make the document meet the entries in a known
        // order, which gives the licences 1 to 3 and the users 1 and 2. Without them the numbers
        // would depend on what each test touched first.
        ASSERT_EQ(Walk(LCFITEM_FILE, 0, LCFITEM_LICENSE).size(), 3u);
        ASSERT_EQ(Walk(LCFITEM_FILE, 0, LCFITEM_USER).size(), 2u);
    }
    // A result other than 0 fails the test here, so a test that expects a refused walk calls
    // LcfItemEnum itself.
    Rows Walk(int nKind, unsigned long dwEntry, int nChildKind) {
        EnumRecorder recorder;
        EXPECT_EQ(m_pDoc->LcfItemEnum(nKind, dwEntry, nChildKind, EnumRecorder::Callback, recorder.Context()), 0)
            << RM_GetErrorA();
        return recorder.rows;
    }
    // Attaches a new infobase file to a licence through the document; returns its identifier.
    unsigned long AttachInfobase(unsigned long dwLicense, const char* pszTitle) {
        // The title also serves as the file name, so titles within one test must differ.
        std::string path = MakeInfobase(std::string(pszTitle) + ".nfo", pszTitle);
        unsigned long dwID = 0;
        // EXPECT is used because ASSERT cannot leave a function that returns a value. If the
        // attach fails, the caller gets the initial 0, which is no valid identifier.
        EXPECT_EQ(m_pDoc->LcfLicenseNFOAdd(dwLicense, path.c_str(), kInfobasePassword, &dwID), 0) << RM_GetErrorA();
        return dwID;
    }

    // These hold only after the walks in SetUp. A licence and a user may share a number, as kSales
    // and kAnn do, because each kind counts on its own.
    static constexpr unsigned long kSales = 1, kSupport = 2, kEmpty = 3, kAnn = 1, kBob = 2;
    CLCFDoc* m_pDoc = nullptr;
};

TEST_F(DocumentItemTest, NewLicenceGetsAnIdentifierOnlyWhenTheStoreCreatedIt) {
    RMLICENSEA record = Licence("Training", "Course");
    // 99 is a number no entry here has, so it shows whether the call wrote to the output.
    unsigned long dwID = 99;
    ASSERT_EQ(m_pDoc->LcfLicenseNew(&record, &dwID), 0) << RM_GetErrorA();
    EXPECT_EQ(dwID, 4u);

    // A second licence of that name: the store's refusal passes through, nothing is allocated.
    dwID = 99;
    RMLICENSEA duplicate = Licence("Duplicate");
    // Only the name is replaced, which makes the record collide with the existing Sales licence.
    std::strcpy(duplicate.szName, "Sales");
    EXPECT_NE(m_pDoc->LcfLicenseNew(&duplicate, &dwID), 0);
    EXPECT_EQ(dwID, 99u);
    // Three licences from SetUp and Training make 4; the refused record must not add a fifth.
    EXPECT_EQ(m_pDoc->GetCatalogueSize(LCFITEM_LICENSE), 4u);

    RMLICENSEA read;
    // The fill pattern makes sure that the size and the texts below can match only if the read
    // wrote them, terminating zeros included.
    std::memset(&read, 0xAB, sizeof read);
    ASSERT_EQ(m_pDoc->LcfLicenseRead(4, &read), 0) << RM_GetErrorA();
    EXPECT_EQ(read.dwSize, 1724u);
    EXPECT_STREQ(read.szName, "Training");
    EXPECT_STREQ(read.szText1, "Course");
    // Even the refused creation shows no message box; reporting it is left to the caller.
    EXPECT_TRUE(m_shown.empty());
}

TEST_F(DocumentItemTest, LicenceWriteRewritesTheLicenceTheRecordNames) {
    RMLICENSEA record = Licence("Support", "changed");
    // The identifier says Sales but the record says Support. The reads below show that the
    // record's name decides, so a caller passing a mismatched pair changes the licence it named,
    // not the one it numbered.
    ASSERT_EQ(m_pDoc->LcfLicenseWrite(kSales, &record), 0) << RM_GetErrorA();
    RMLICENSEA read{};
    ASSERT_EQ(m_pDoc->LcfLicenseRead(kSales, &read), 0);
    EXPECT_STREQ(read.szText1, "first");
    ASSERT_EQ(m_pDoc->LcfLicenseRead(kSupport, &read), 0);
    EXPECT_STREQ(read.szText1, "changed");
}

TEST_F(DocumentItemTest, InfobaseFileIsAttachedUnderItsTitleAndAWrongPasswordAllocatesNothing) {
    const unsigned long dwHandbook = AttachInfobase(kSales, "Handbook");
    EXPECT_EQ(dwHandbook, 1u);
    // The row carries the infobase's title, not the name of the file it was attached from.
    EXPECT_EQ(Walk(LCFITEM_LICENSE, kSales, LCFITEM_NFO), (Rows{{"Handbook", LCFITEM_NFO, 1}}));

    std::string path = MakeInfobase("manual.nfo", "Manual");
    unsigned long dwID = 99;
    // The file exists and only the password is wrong, so the refusal comes after a valid path.
    // Handbook stays the only infobase in the catalogue.
    EXPECT_NE(m_pDoc->LcfLicenseNFOAdd(kSales, path.c_str(), "wrong", &dwID), 0);
    EXPECT_EQ(dwID, 99u);
    EXPECT_EQ(m_pDoc->GetCatalogueSize(LCFITEM_NFO), 1u);
}

TEST_F(DocumentItemTest, UserAddAllocatesOnlyAfterTheStoreAttachedTheUser) {
    unsigned long dwID = 0;
    ASSERT_EQ(m_pDoc->LcfLicenseUserAdd(kEmpty, "carol", &dwID), 0) << RM_GetErrorA();
    EXPECT_EQ(dwID, 3u);
    EXPECT_EQ(Walk(LCFITEM_LICENSE, kEmpty, LCFITEM_USER), (Rows{{"carol", LCFITEM_USER, 3}}));

    // Refused: already attached; a licence identifier the document never handed out.
    dwID = 99;
    // carol already has number 3, so here only the untouched 99 shows that nothing was handed out.
    // dave would be new, so for him the catalogue size of 3 is the proof.
    EXPECT_NE(m_pDoc->LcfLicenseUserAdd(kEmpty, "carol", &dwID), 0);
    EXPECT_NE(m_pDoc->LcfLicenseUserAdd(77, "dave", &dwID), 0);
    EXPECT_EQ(dwID, 99u);
    EXPECT_EQ(m_pDoc->GetCatalogueSize(LCFITEM_USER), 3u) << "no identifier for dave";
}

TEST_F(DocumentItemTest, KnownEntriesAreAttachedAndDetached) {
    const unsigned long dwHandbook = AttachInfobase(kSales, "Handbook");
    // An infobase is copied from a licence that includes it; a user needs no source.
    ASSERT_EQ(m_pDoc->LcfLicenseItemAdd(kEmpty, LCFITEM_NFO, dwHandbook, kSales), 0) << RM_GetErrorA();
    // 12345 is no licence of this document; the call succeeds because the source is ignored for
    // users.
    ASSERT_EQ(m_pDoc->LcfLicenseItemAdd(kEmpty, LCFITEM_USER, kBob, 12345), 0) << RM_GetErrorA();
    EXPECT_EQ(Walk(LCFITEM_LICENSE, kEmpty, LCFITEM_NFO), (Rows{{"Handbook", LCFITEM_NFO, dwHandbook}}));
    EXPECT_EQ(Walk(LCFITEM_LICENSE, kEmpty, LCFITEM_USER), (Rows{{"bob", LCFITEM_USER, kBob}}));
    // Attaching again is refused by the store (a moving drop relies on it).
    EXPECT_NE(m_pDoc->LcfLicenseItemAdd(kEmpty, LCFITEM_USER, kBob, 0), 0);
    EXPECT_NE(m_pDoc->LcfLicenseItemAdd(kEmpty, LCFITEM_NFO, dwHandbook, kSales), 0);
    // A source that does not include the infobase has nothing to copy.
    EXPECT_NE(m_pDoc->LcfLicenseItemAdd(kSupport, LCFITEM_NFO, dwHandbook, kSupport), 0);

    ASSERT_EQ(m_pDoc->LcfLicenseItemRemove(kEmpty, LCFITEM_NFO, dwHandbook), 0) << RM_GetErrorA();
    ASSERT_EQ(m_pDoc->LcfLicenseItemRemove(kEmpty, LCFITEM_USER, kBob), 0) << RM_GetErrorA();
    EXPECT_EQ(Walk(LCFITEM_LICENSE, kEmpty, LCFITEM_NFO), Rows{});
    EXPECT_EQ(Walk(LCFITEM_LICENSE, kEmpty, LCFITEM_USER), Rows{});
    // Detaching is not idempotent: a second removal of the same user is an error.
    EXPECT_NE(m_pDoc->LcfLicenseItemRemove(kEmpty, LCFITEM_USER, kBob), 0);
    // The other licences keep theirs.
    EXPECT_EQ(Walk(LCFITEM_LICENSE, kSales, LCFITEM_NFO), (Rows{{"Handbook", LCFITEM_NFO, dwHandbook}}));
}

TEST_F(DocumentItemTest, DeletingAUserDetachesItFromEachLicenceOneWalkAtATime) {
    ASSERT_EQ(m_pDoc->LcfLicenseItemAdd(kEmpty, LCFITEM_USER, kAnn, 0), 0);
    ClearStoreCalls();
    ASSERT_EQ(m_pDoc->LcfItemDelete(LCFITEM_USER, kAnn), 0) << RM_GetErrorA();
    EXPECT_EQ(StoreCalls(),
              (Calls{"RM_IterateUserLicensesA", "RM_RemoveUserA", "RM_IterateUserLicensesA", "RM_RemoveUserA",
                     "RM_IterateUserLicensesA", "RM_RemoveUserA", "RM_IterateUserLicensesA",
                     // and the walk that names the step: the user left the file ("Delete ann")
                     "RM_IterateUserLicensesA"}));
    EXPECT_EQ(Walk(LCFITEM_USER, kAnn, LCFITEM_LICENSE), Rows{});
    EXPECT_EQ(Walk(LCFITEM_FILE, 0, LCFITEM_USER), (Rows{{"bob", LCFITEM_USER, kBob}}));

    // A user in no licence: one walk that finds nothing.
    const unsigned long dwNobody = m_pDoc->GetUserID("nobody");
    ClearStoreCalls();
    EXPECT_EQ(m_pDoc->LcfItemDelete(LCFITEM_USER, dwNobody), 0);
    EXPECT_EQ(StoreCalls(), Calls{"RM_IterateUserLicensesA"});
}

TEST_F(DocumentItemTest, DeletingAnInfobaseDetachesItFromEachLicence) {
    const unsigned long dwHandbook = AttachInfobase(kSales, "Handbook");
    ASSERT_EQ(m_pDoc->LcfLicenseItemAdd(kSupport, LCFITEM_NFO, dwHandbook, kSales), 0);
    ClearStoreCalls();
    ASSERT_EQ(m_pDoc->LcfItemDelete(LCFITEM_NFO, dwHandbook), 0) << RM_GetErrorA();
    EXPECT_EQ(StoreCalls(), (Calls{"RM_IterateInfobaseLicensesA", "RM_RemoveInfobaseA", "RM_IterateInfobaseLicensesA",
                                   "RM_RemoveInfobaseA", "RM_IterateInfobaseLicensesA",
                                   // the walk that names the step
                                   "RM_IterateInfobaseLicensesA"}));
    EXPECT_EQ(Walk(LCFITEM_FILE, 0, LCFITEM_NFO), Rows{});
}

TEST_F(DocumentItemTest, DeletingALicenceOrTheFileKind) {
    ClearStoreCalls();
    ASSERT_EQ(m_pDoc->LcfItemDelete(LCFITEM_LICENSE, kSupport), 0) << RM_GetErrorA();
    EXPECT_EQ(m_pDoc->LcfItemDelete(LCFITEM_FILE, 0), 0);
    // The log spans both deletes. A licence goes with one store call and no walk, while the file
    // kind reports success without reaching the store.
    EXPECT_EQ(StoreCalls(), Calls{"RM_RemoveLicenseA"});
    // Empty keeps number 3; the gap left by Support is not closed.
    EXPECT_EQ(Walk(LCFITEM_FILE, 0, LCFITEM_LICENSE),
              (Rows{{"Sales", LCFITEM_LICENSE, kSales}, {"Empty", LCFITEM_LICENSE, kEmpty}}));
}

TEST_F(DocumentItemTest, DeleteReportsAWalkTheStoreRefused) {
    // Identifier 77 names no user and no infobase: the empty name or the empty identity is refused by the
    // store's walk, and the delete says so rather than reporting a deletion that did not happen.
    const std::pair<int, const char*> cases[] = {{LCFITEM_USER, "RM_IterateUserLicensesA"},
                                                 {LCFITEM_NFO, "RM_IterateInfobaseLicensesA"}};
    for (const auto& [nKind, pszWalk] : cases) {
        SCOPED_TRACE(pszWalk);
        ClearStoreCalls();
        EXPECT_NE(m_pDoc->LcfItemDelete(nKind, 77), 0);
        // The refused walk must be the only call: the delete stops there and does not go on to a
        // removal.
        EXPECT_EQ(StoreCalls(), Calls{pszWalk});
        EXPECT_NE(RM_GetErrorA(), nullptr);
    }
}

TEST_F(DocumentItemTest, ReadNameGivesTheStoredNameOrLeavesTheTextAsItWas) {
    const unsigned long dwHandbook = AttachInfobase(kSales, "Handbook");
    struct Case {
        int nKind;
        unsigned long dwEntry;
        const char* pszExpected;
    };
    // The kinds differ on an unknown identifier: a licence or a user leaves the text alone, while
    // an infobase empties it. The file kind gives the bare file name without its directory.
    const Case cases[] = {
        {LCFITEM_LICENSE, kSupport, "Support"},
        {LCFITEM_LICENSE, 77, "before"},
        {LCFITEM_USER, kBob, "bob"},
        {LCFITEM_USER, 77, "before"},
        {LCFITEM_NFO, dwHandbook, "Handbook"},
        {LCFITEM_NFO, 77, ""},
        {LCFITEM_FILE, 0, "acme.lcf"},
        {7, 1, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nKind << "/" << c.dwEntry);
        CString name = "before";
        // The result is 0 even when nothing was found, so callers can recognise a missing licence
        // or user only by presetting the text, as the line above does for each case.
        EXPECT_EQ(m_pDoc->LcfItemReadName(c.nKind, c.dwEntry, &name), 0);
        EXPECT_EQ(name, c.pszExpected);
    }
}

TEST_F(DocumentItemTest, EnumerationCoversEverySevenKeysAndNothingElse) {
    const unsigned long dwHandbook = AttachInfobase(kSales, "Handbook");
    struct Case {
        int nKind;
        unsigned long dwEntry;
        int nChildKind;
        Rows expected;
    };
    // Eight cases cover the seven keys, because the users of a licence are walked once with two
    // rows and once with none. The 12345 shows that the entry number is ignored when the parent is
    // the file.
    const Case cases[] = {
        {LCFITEM_LICENSE, kSales, LCFITEM_NFO, {{"Handbook", LCFITEM_NFO, dwHandbook}}},
        {LCFITEM_LICENSE, kSales, LCFITEM_USER, {{"ann", LCFITEM_USER, kAnn}, {"bob", LCFITEM_USER, kBob}}},
        {LCFITEM_LICENSE, kEmpty, LCFITEM_USER, {}},
        {LCFITEM_NFO, dwHandbook, LCFITEM_LICENSE, {{"Sales", LCFITEM_LICENSE, kSales}}},
        {LCFITEM_USER,
         kAnn,
         LCFITEM_LICENSE,
         {{"Sales", LCFITEM_LICENSE, kSales}, {"Support", LCFITEM_LICENSE, kSupport}}},
        {LCFITEM_FILE,
         0,
         LCFITEM_LICENSE,
         {{"Sales", LCFITEM_LICENSE, kSales},
          {"Support", LCFITEM_LICENSE, kSupport},
          {"Empty", LCFITEM_LICENSE, kEmpty}}},
        {LCFITEM_FILE, 12345, LCFITEM_NFO, {{"Handbook", LCFITEM_NFO, dwHandbook}}},
        {LCFITEM_FILE, 0, LCFITEM_USER, {{"ann", LCFITEM_USER, kAnn}, {"bob", LCFITEM_USER, kBob}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nKind * 256 + c.nChildKind);
        EXPECT_EQ(Walk(c.nKind, c.dwEntry, c.nChildKind), c.expected);
    }

    // Any other key walks nothing and calls no store function.
    for (auto [nKind, nChildKind] :
         std::initializer_list<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {2, 1}, {3, 3}, {4, 0}, {-1, 255}}) {
        ClearStoreCalls();
        // Walk also demands a result of 0, so an unsupported key counts as an empty success. The
        // empty call log tells it apart from a store walk that found nothing.
        EXPECT_EQ(Walk(nKind, kSales, nChildKind), Rows{});
        EXPECT_EQ(StoreCalls(), Calls{});
    }
}

TEST_F(DocumentItemTest, EnumerationStopsWhenTheCallbackSaysSoAndPassesStoreFailuresOn) {
    EnumRecorder recorder;
    recorder.nStopAfter = 1;
    // Stopping early is not a failure: the result is still 0 and the rows end with the first of
    // three licences.
    EXPECT_EQ(m_pDoc->LcfItemEnum(LCFITEM_FILE, 0, LCFITEM_LICENSE, EnumRecorder::Callback, recorder.Context()), 0);
    EXPECT_EQ(recorder.rows, (Rows{{"Sales", LCFITEM_LICENSE, kSales}}));

    // A licence identifier the document never handed out: the store refuses the empty name.
    recorder = EnumRecorder{};
    EXPECT_NE(m_pDoc->LcfItemEnum(LCFITEM_LICENSE, 77, LCFITEM_USER, EnumRecorder::Callback, recorder.Context()), 0);
    EXPECT_TRUE(recorder.rows.empty());
}

TEST_F(DocumentItemTest, HintsReachEveryViewButTheSender) {
    // The recorders live on the stack, so they have to be taken off the document's list before the
    // test returns.
    HintRecorder tree, editor, settings;
    for (HintRecorder* pView : {&tree, &editor, &settings})
        m_pDoc->AddView(pView);
    CLCFDocUpdate update(LCFITEM_USER, kAnn, LCFITEM_LICENSE, kSales);
    m_pDoc->UpdateAllViews(&tree, LCFHINT_ITEM_ADD, &update);
    // A null sender excludes nobody, so this hint reaches tree too. It carries no update object,
    // and the recorder then notes zeros for the four entry fields.
    m_pDoc->UpdateAllViews(nullptr, LCFHINT_LOGIN);
    EXPECT_EQ(tree.m_hints, (std::vector<HintRecorder::Hint>{{nullptr, LCFHINT_LOGIN, 0, 0, 0, 0}}));
    // The other two views get both hints in the order sent, the first with tree as its sender.
    for (HintRecorder* pView : {&editor, &settings})
        EXPECT_EQ(pView->m_hints, (std::vector<HintRecorder::Hint>{{&tree, LCFHINT_ITEM_ADD, LCFITEM_USER, DWORD(kAnn),
                                                                    LCFITEM_LICENSE, DWORD(kSales)},
                                                                   {nullptr, LCFHINT_LOGIN, 0, 0, 0, 0}}));
    // The views go before the document in this test; the framework's frames would take them along.
    m_pDoc->m_bAutoDelete = FALSE;
    for (HintRecorder* pView : {&tree, &editor, &settings})
        m_pDoc->RemoveView(pView);
    // While the flag is set, the framework closes a document whose last view is removed. It was
    // off during the removals so that the document survived them, and is restored for the
    // fixture's own closing.
    m_pDoc->m_bAutoDelete = TRUE;
}

} // namespace
