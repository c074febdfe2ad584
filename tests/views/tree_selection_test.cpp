// The view's own multiple selection and the active entry it reports to the document's commands.
#include "tree_view_fixture.h"

namespace {

using Texts = std::vector<std::string>;

TEST_F(TreeViewTest, ASingleSelectionReportsItselfAndTheEntriesAboveIt) {
    Open();
    const unsigned long dwAccounting = m_pDoc->GetLicenseID("Accounting");
    const unsigned long dwAlice = m_pDoc->GetUserID("alice");
    struct Case {
        std::vector<std::string> path;
        unsigned long licence, infobase, user;
    };
    const unsigned long dwLedger = m_pView->TreeItemID(Item({"Accounting", " Ledger"}));
    const Case cases[] = {
        {{"Accounting", "alice"}, dwAccounting, 0, dwAlice},
        {{"Accounting", " Ledger"}, dwAccounting, dwLedger, 0},
        {{"Accounting"}, dwAccounting, 0, 0},
        {{}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.size());
        Click(Item(c.path));
        EXPECT_EQ(m_pView->GetSelectedCount(), 1);
        EXPECT_EQ(m_pView->GetSelectionAnchor(), nullptr);
        EXPECT_EQ(m_pView->GetLastSelected(), Item(c.path));
        EXPECT_EQ(m_pView->GetActiveID(LCFITEM_LICENSE), c.licence);
        EXPECT_EQ(m_pView->GetActiveID(LCFITEM_NFO), c.infobase);
        EXPECT_EQ(m_pView->GetActiveID(LCFITEM_USER), c.user);
        EXPECT_EQ(m_pView->GetActiveID(LCFITEM_FILE), 0u) << "the control file always reports 0";
    }
    // In mode 2 the user is at the top: a licence under it reports the licence and the user.
    ChooseMode(m_pView, 2);
    Click(Item({"alice", "Accounting"}));
    EXPECT_EQ(m_pView->GetActiveID(LCFITEM_LICENSE), dwAccounting);
    EXPECT_EQ(m_pView->GetActiveID(LCFITEM_USER), dwAlice);
}

TEST_F(TreeViewTest, CtrlAddsSiblingsOfTheAnchorsKindOnly) {
    Open();
    HTREEITEM hAccounting = Item({"Accounting"});
    Click(Item({"Accounting", "alice"}));
    Click(Item({"Accounting", "bob"}), Qt::ControlModifier);
    EXPECT_EQ(m_pView->GetSelectedCount(), 2);
    EXPECT_EQ(m_pView->GetSelectionAnchor(), Item({"Accounting", "alice"}));
    EXPECT_EQ(SelectedUnder(hAccounting), (Texts{"alice", "bob"}));
    for (int nKind : {LCFITEM_LICENSE, LCFITEM_NFO, LCFITEM_USER})
        EXPECT_EQ(m_pView->GetActiveID(nKind), 0u);

    // Another kind, then another parent: the caret moves there, the selection stays as it was.
    for (const std::vector<std::string>& path :
         {std::vector<std::string>{"Accounting", " Ledger"}, std::vector<std::string>{"Sales", "carol"}}) {
        SCOPED_TRACE(path.back());
        Click(Item(path), Qt::ControlModifier);
        EXPECT_EQ(m_pView->GetTreeCtrl().GetSelectedItem(), Item(path));
        EXPECT_FALSE(m_pView->HasSelectedLook(Item(path)));
        EXPECT_EQ(m_pView->GetSelectedCount(), 2);
        EXPECT_EQ(SelectedUnder(hAccounting), (Texts{"alice", "bob"}));
    }

    // Ctrl on a selected item takes it out; one left, it is the active entry again.
    Click(Item({"Accounting", "bob"}), Qt::ControlModifier);
    EXPECT_EQ(m_pView->GetSelectedCount(), 1);
    EXPECT_EQ(SelectedUnder(hAccounting), (Texts{"alice"}));
    EXPECT_EQ(m_pView->GetActiveID(LCFITEM_USER), m_pDoc->GetUserID("alice")) << "from the anchor";

    // A plain click ends the multiple selection.
    Click(Item({"Warehouse", "bob"}));
    EXPECT_EQ(m_pView->GetSelectedCount(), 1);
    EXPECT_EQ(m_pView->GetSelectionAnchor(), nullptr);
    EXPECT_TRUE(SelectedUnder(hAccounting).empty());
}

TEST_F(TreeViewTest, CtrlClickingTheCaretItemTwiceTakesItOutOfTheSelection) {
    Open();
    HTREEITEM hAccounting = Item({"Accounting"});
    HTREEITEM hBob = Item({"Accounting", "bob"});
    Click(Item({"Accounting", "alice"}));
    Click(hBob, Qt::ControlModifier);
    // The first Ctrl-click on the caret item only takes the caret away; the item stays selected.
    Click(hBob, Qt::ControlModifier);
    EXPECT_EQ(m_pView->GetTreeCtrl().GetSelectedItem(), nullptr);
    EXPECT_EQ(SelectedUnder(hAccounting), (Texts{"alice", "bob"}));
    EXPECT_EQ(m_pView->GetSelectedCount(), 2);
    Click(hBob, Qt::ControlModifier);
    EXPECT_EQ(SelectedUnder(hAccounting), (Texts{"alice"}));
    EXPECT_EQ(m_pView->GetSelectedCount(), 1);
}

TEST_F(TreeViewTest, ShiftSelectsTheRangeFromTheAnchorInTheAnchorsKind) {
    // " Mary" is a user whose name sorts between the two infobases of Accounting.
    std::vector<LicenceSpec> licences = AcmeLicences();
    licences[1].users.push_back(" Mary");
    Open(licences);
    HTREEITEM hAccounting = Item({"Accounting"});
    ASSERT_EQ(TreeText(m_pView->GetTreeCtrl(), hAccounting, true),
              "0:Accounting{1: Ledger,2: Mary,1: Stock,2:alice,2:bob}");

    Click(Item({"Accounting", " Ledger"}));
    Click(Item({"Accounting", " Stock"}), Qt::ShiftModifier);
    EXPECT_EQ(SelectedUnder(hAccounting), (Texts{" Ledger", " Stock"}));
    EXPECT_EQ(m_pView->GetSelectedCount(), 2);
    EXPECT_EQ(m_pView->GetSelectionAnchor(), Item({"Accounting", " Ledger"}));

    // From the anchor the other way, and across the kinds it does not take.
    Click(Item({"Accounting", "bob"}));
    Click(Item({"Accounting", " Mary"}), Qt::ShiftModifier);
    EXPECT_EQ(SelectedUnder(hAccounting), (Texts{" Mary", "alice", "bob"}));
    EXPECT_EQ(m_pView->GetSelectedCount(), 3);
    Click(Item({"Accounting", "alice"}), Qt::ShiftModifier);
    EXPECT_EQ(SelectedUnder(hAccounting), (Texts{"alice", "bob"})) << "the range shrinks to anchor and new end";
    EXPECT_EQ(m_pView->GetSelectedCount(), 2);

    // An end of another kind is refused and the range stays.
    Click(Item({"Accounting", " Stock"}), Qt::ShiftModifier);
    EXPECT_EQ(SelectedUnder(hAccounting), (Texts{"alice", "bob"}));
    EXPECT_EQ(m_pView->GetSelectedCount(), 2);
}

TEST_F(TreeViewTest, ChangingTheModeForgetsTheSelection) {
    Open();
    Click(Item({"Accounting", "alice"}));
    Click(Item({"Accounting", "bob"}), Qt::ControlModifier);
    ChooseMode(m_pView, 1);
    EXPECT_EQ(m_pView->GetSelectedCount(), 0);
    EXPECT_EQ(m_pView->GetSelectionAnchor(), nullptr);
    EXPECT_EQ(m_pView->GetLastSelected(), nullptr);
}

} // namespace
