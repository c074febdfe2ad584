// Drag and drop in the tree with the mouse: what each mode attaches and detaches, the feedback while the
// drag lasts, and the drops that must change nothing.
#include <QTest>

#include "cwnd.h"
#include "mainfrm.h"
#include "resource.h"
#include "tree_edit_fixture.h"

namespace {

using ItemPath = std::vector<std::string>;

struct DragCase {
    const char* what;
    int nMode;
    ItemPath from, to;
    bool bCtrl;
    const char* shown;         // the tree of the view afterwards
    std::vector<LPARAM> hints; // what the other views were told, in order
    const char* file;          // the control file after the program ended
};

void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.what;
}

class TreeDragTest : public TreeEditTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(TreeDragTest, DropAttachesAndAMoveDetachesFromTheOldParent) {
    const DragCase& c = GetParam();
    OpenLogged();
    Login(1);
    if (c.nMode != 0)
        ChooseMode(m_pView, c.nMode);
    Drag(Item(c.from), Item(c.to), c.bCtrl);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(m_hintLog.Kinds(), c.hints);
    EXPECT_FALSE(m_pView->IsDragging());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(FileAfterClose().text, c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TreeDragTest,
    ::testing::Values(
        DragCase{"mode 0: a user moved onto a member of another licence goes to that licence",
                 0,
                 {"Sales", "carol"},
                 {"Warehouse", "bob"},
                 false,
                 "Sales{ Ledger,alice},Accounting{ Ledger, Stock,alice,bob},Warehouse{ Stock,bob,carol}",
                 {LCFHINT_ITEM_ADD, LCFHINT_ITEM_REMOVE},
                 "Sales{Ledger;alice} Accounting{Ledger,Stock;alice,bob} Warehouse{Stock;bob,carol}"},
        DragCase{"mode 0: an infobase copied with Ctrl stays where it was",
                 0,
                 {"Sales", " Ledger"},
                 {"Warehouse"},
                 true,
                 "Sales{ Ledger,alice,carol},Accounting{ Ledger, Stock,alice,bob},Warehouse{ Ledger, Stock,bob}",
                 {LCFHINT_ITEM_ADD},
                 "Sales{Ledger;alice,carol} Accounting{Ledger,Stock;alice,bob} Warehouse{Ledger,Stock;bob}"},
        DragCase{"mode 1: a licence moved to another infobase leaves the first",
                 1,
                 {"Stock", "Warehouse"},
                 {"Ledger"},
                 false,
                 "Ledger{Sales{alice,carol},Accounting{alice,bob},Warehouse{bob}},Stock{Accounting{alice,bob}}",
                 {LCFHINT_ITEM_ADD, LCFHINT_ITEM_REMOVE},
                 "Sales{Ledger;alice,carol} Accounting{Ledger,Stock;alice,bob} Warehouse{Ledger;bob}"},
        DragCase{"mode 1: a user copied with Ctrl onto a user of another licence",
                 1,
                 {"Stock", "Warehouse", "bob"},
                 {"Ledger", "Sales", "carol"},
                 true,
                 "Ledger{Sales{alice,bob,carol},Accounting{alice,bob}},Stock{Accounting{alice,bob},Warehouse{bob}}",
                 {LCFHINT_ITEM_ADD},
                 "Sales{Ledger;alice,bob,carol} Accounting{Ledger,Stock;alice,bob} Warehouse{Stock;bob}"},
        DragCase{"mode 2: an infobase moved between the licences of a user, its entry copied from the first",
                 2,
                 {"alice", "Accounting", "Stock"},
                 {"alice", "Sales"},
                 false,
                 // Every listing of the two licences shows the change, the view's own ones included.
                 "alice{Sales{Ledger,Stock},Accounting{Ledger}},bob{Accounting{Ledger},Warehouse{Stock}},"
                 "carol{Sales{Ledger,Stock}}",
                 {LCFHINT_ITEM_ADD, LCFHINT_ITEM_REMOVE},
                 "Sales{Ledger,Stock;alice,carol} Accounting{Ledger;alice,bob} Warehouse{Stock;bob}"},
        DragCase{"mode 2: a licence copied with Ctrl onto another user",
                 2,
                 {"bob", "Warehouse"},
                 {"carol"},
                 true,
                 "alice{Sales{Ledger},Accounting{Ledger,Stock}},bob{Accounting{Ledger,Stock},Warehouse{Stock}},"
                 "carol{Sales{Ledger},Warehouse{Stock}}",
                 {LCFHINT_ITEM_ADD},
                 "Sales{Ledger;alice,carol} Accounting{Ledger,Stock;alice,bob} Warehouse{Stock;bob,carol}"}));

TEST_F(TreeEditTest, DragFeedbackFollowsTheMouseAndTheKeysAtOnce) {
    OpenLogged();
    Login(1);
    const std::string before = Shown();
    BeginDrag(Item({"Sales", "carol"}));
    EXPECT_TRUE(m_pView->IsDragging());
    EXPECT_EQ(CWnd::GetCapture(), m_pView);
    EXPECT_EQ(DragCursor(), UINT(IDC_DRAG_USER_MOVE));

    // Anywhere on a licence or its members the licence is the target.
    MoveTo(Item({"Warehouse", " Stock"}));
    EXPECT_EQ(m_pView->GetTreeCtrl().GetDropHilightItem(), Item({"Warehouse"}));
    EXPECT_EQ(DragCursor(), UINT(IDC_DRAG_USER_MOVE));
    PressKey(Qt::Key_Control);
    EXPECT_EQ(DragCursor(), UINT(IDC_DRAG_USER_COPY));
    ReleaseKey(Qt::Key_Control);
    EXPECT_EQ(DragCursor(), UINT(IDC_DRAG_USER_MOVE));
    PressKey(Qt::Key_Shift);
    EXPECT_EQ(DragCursor(), UINT(IDC_DRAG_USER_COPY));
    ReleaseKey(Qt::Key_Shift);

    // Above every licence nothing takes a user.
    MoveTo(Item({}));
    EXPECT_EQ(m_pView->GetTreeCtrl().GetDropHilightItem(), nullptr);
    EXPECT_EQ(DragCursor(), UINT(IDC_DRAG_NODROP));
    PressKey(Qt::Key_Control);
    EXPECT_EQ(DragCursor(), UINT(IDC_DRAG_NODROP));
    ReleaseKey(Qt::Key_Control);

    // Released there, the drag ends without a change.
    DropOn(Item({}));
    EXPECT_FALSE(m_pView->IsDragging());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(DragCursor(), 0u);
    EXPECT_EQ(Shown(), before);
    EXPECT_TRUE(m_hintLog.m_hints.empty());
    EXPECT_EQ(FileAfterClose().text, kAcmeFile);
}

TEST_F(TreeEditTest, ADragWhoseCaptureIsTakenAwayEndsWithoutADrop) {
    OpenLogged();
    Login(1);
    const std::string before = Shown();
    BeginDrag(Item({"Sales", "carol"}));
    MoveTo(Item({"Warehouse"}));
    ASSERT_EQ(m_pView->GetTreeCtrl().GetDropHilightItem(), Item({"Warehouse"}));
    // Another window takes the mouse (a menu or a box would).
    m_session.MainFrame()->SetCapture();
    EXPECT_FALSE(m_pView->IsDragging());
    EXPECT_EQ(m_pView->GetTreeCtrl().GetDropHilightItem(), nullptr);
    EXPECT_EQ(DragCursor(), 0u);
    ReleaseCapture();
    DropOn(Item({"Warehouse"}));
    EXPECT_EQ(Shown(), before);
    EXPECT_TRUE(m_hintLog.m_hints.empty());
}

TEST_F(TreeEditTest, ASelectionOfSeveralItemsIsDraggedFromAnyOfThemWithTheMultipleCursors) {
    OpenLogged();
    Login(1);
    Click(Item({"Sales", "alice"}));
    Click(Item({"Sales", "carol"}), Qt::ControlModifier);
    // Pressed on alice, which is selected but not the caret: the selection stays as it is.
    BeginDrag(Item({"Sales", "alice"}));
    EXPECT_EQ(DragCursor(), UINT(IDC_DRAG_MULTI_MOVE));
    MoveTo(Item({"Warehouse"}));
    PressKey(Qt::Key_Control);
    EXPECT_EQ(DragCursor(), UINT(IDC_DRAG_MULTI_COPY));
    ReleaseKey(Qt::Key_Control);
    DropOn(Item({"Warehouse"}));
    EXPECT_EQ(Shown(), "Sales{ Ledger},Accounting{ Ledger, Stock,alice,bob},Warehouse{ Stock,alice,bob,carol}");
    // The dropped-on licence is the plain selection now.
    EXPECT_EQ(m_pView->GetTreeCtrl().GetSelectedItem(), Item({"Warehouse"}));
    EXPECT_EQ(m_pView->GetSelectionAnchor(), nullptr);
    EXPECT_EQ(m_pView->GetSelectedCount(), 1);
    EXPECT_EQ(FileAfterClose().text,
              "Sales{Ledger;} Accounting{Ledger,Stock;alice,bob} Warehouse{Stock;alice,bob,carol}");
}

TEST_F(TreeEditTest, TopLevelItemsAndTheControlFileItemAreDraggedNowhere) {
    OpenLogged();
    Login(1);
    const struct {
        int nMode;
        ItemPath from, over;
    } cases[] = {{0, {"Sales"}, {"Accounting", " Ledger"}}, {1, {}, {"Ledger", "Sales"}}, {1, {"Stock"}, {"Ledger"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.empty() ? "control file" : c.from.back());
        ChooseMode(m_pView, c.nMode);
        const std::string before = Shown();
        BeginDrag(Item(c.from));
        EXPECT_EQ(DragCursor(), UINT(IDC_DRAG_NODROP));
        MoveTo(Item(c.over));
        EXPECT_EQ(DragCursor(), UINT(IDC_DRAG_NODROP));
        EXPECT_EQ(m_pView->GetTreeCtrl().GetDropHilightItem(), nullptr);
        PressKey(Qt::Key_Control);
        EXPECT_EQ(DragCursor(), UINT(IDC_DRAG_NODROP));
        DropOn(Item(c.over), Qt::ControlModifier);
        ReleaseKey(Qt::Key_Control);
        EXPECT_EQ(Shown(), before);
    }
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_TRUE(m_hintLog.m_hints.empty());
    EXPECT_EQ(FileAfterClose().text, kAcmeFile);
}

TEST_F(TreeEditTest, AMoveOntoTheItemsOwnParentChangesNothing) {
    OpenLogged();
    Login(1);
    const std::string before = Shown();
    Drag(Item({"Sales", "alice"}), Item({"Sales", "carol"}));
    EXPECT_EQ(Shown(), before);
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_TRUE(m_hintLog.m_hints.empty());
    EXPECT_EQ(FileAfterClose().text, kAcmeFile);
}

TEST_F(TreeEditTest, AMoveOntoAnotherListingOfTheSameLicenceKeepsTheMembership) {
    OpenLogged();
    Login(1);
    ChooseMode(m_pView, 1);
    const std::string before = Shown();
    ASSERT_EQ(before, "Ledger{Sales{alice,carol},Accounting{alice,bob}},Stock{Accounting{alice,bob},Warehouse{bob}}");
    // bob moved from Accounting's listing under Stock onto its listing under Ledger: he is there already, and
    // the move's second half does not take him out of Accounting.
    Drag(Item({"Stock", "Accounting", "bob"}), Item({"Ledger", "Accounting", "alice"}));
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_TRUE(m_hintLog.m_hints.empty());
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(FileAfterClose().text, kAcmeFile);
}

TEST_F(TreeEditTest, AMoveWhosePasteTheStoreRefusesDetachesNothing) {
    OpenLogged();
    Login(1);
    ChooseMode(m_pView, 1);
    // carol joins Accounting behind the views' backs (no hint): the tree does not show her there.
    ASSERT_EQ(
        m_pDoc->LcfLicenseItemAdd(m_pDoc->GetLicenseID("Accounting"), LCFITEM_USER, m_pDoc->GetUserID("carol"), 0), 0);

    // Moved from Sales onto Accounting: the store knows carol there already, so the attach fails with its
    // reason, and the move's second half never takes her out of Sales.
    const std::string before = Shown();
    Drag(Item({"Ledger", "Sales", "carol"}), Item({"Stock", "Accounting", "bob"}));
    ASSERT_EQ(m_session.m_boxes.size(), 1u);
    EXPECT_EQ(m_session.m_boxes[0].helpId, 208u) << m_session.m_boxes[0].text;
    EXPECT_EQ(Shown(), before);
    EXPECT_TRUE(m_hintLog.m_hints.empty());
    EXPECT_EQ(FileAfterClose().text,
              "Sales{Ledger;alice,carol} Accounting{Ledger,Stock;alice,bob,carol} Warehouse{Stock;bob}");
}

} // namespace
