// The tree from the keyboard and during long drags: switching modes, scrolling without moving the caret,
// the caret after a delete, Escape during a drag, and drags to entries out of sight.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <cstdlib>

#include "cwnd.h"
#include "resource.h"
#include "tree_edit_fixture.h"

namespace {

// Sends keys and mouse moves to a real tree widget and compares three records that can drift
// apart: the tree control's caret, the view's own multiple selection and the contents of the
// document's file. The helpers reach the Qt widgets behind the view, build a tree tall enough to
// scroll and wait for timer-driven behaviour. Tests that edit or drag open with a log and log in
// at level 1 before they touch the tree. Items are looked up again by path after a change, because
// a handle says nothing about where an entry now stands.
QAbstractScrollArea* Area(CLCFView* pView) {
    return qobject_cast<QAbstractScrollArea*>(pView->GetTreeCtrl().GetWidget());
}

QTabBar* Tabs(CLCFView* pView) {
    return pView->GetDlgItem(IDC_VIEWBY)->GetWidget()->findChild<QTabBar*>();
}

// Many licences, so that the tree is taller than its window.
std::vector<LicenceSpec> ManyLicences() {
    std::vector<LicenceSpec> licences = AcmeLicences();
    // The names run from "Branch 101" to "Branch 160"; each has no infobases and bob as its one
    // user, so deleting him empties the licence.
    for (int i = 1; i <= 60; ++i)
        licences.push_back({"Branch " + std::to_string(100 + i), {}, {"bob"}});
    return licences;
}

// Lets the program run for a while (its timers included) until the condition holds or time is up.
template <class Condition> bool WaitFor(Condition condition, int nMilliseconds = 8000) {
    QElapsedTimer timer;
    timer.start();
    // qWait runs the event loop, so the drag timer can fire between two looks at the condition; a
    // plain sleep would leave the tree still.
    while (!condition() && timer.elapsed() < nMilliseconds)
        QTest::qWait(20);
    // Asked once more, so a condition that came true during the last wait still counts. It
    // therefore runs at least twice and must bear repeating.
    return condition();
}

using TreeKeyboardTest = TreeEditTest;

TEST_F(TreeKeyboardTest, CtrlPageDownAndUpCycleTheModesAndTheTabStripIsReachedWithTab) {
    Open();
    Click(Item({}));
    // The view opens in mode 0, so the third press shows the step from the last mode back to the
    // first.
    for (int nMode : {1, 2, 0}) {
        Type(Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(m_pView->GetViewBy(), nMode);
        EXPECT_EQ(TabStrip()->GetCurSel(), nMode);
    }
    // From mode 0 the first press wraps back to 2 and the second leaves mode 1, on which the tree
    // text and the tab strip steps below depend.
    for (int nMode : {2, 1}) {
        Type(Qt::Key_PageUp, Qt::ControlModifier);
        EXPECT_EQ(m_pView->GetViewBy(), nMode);
    }
    EXPECT_EQ(Shown(), "Ledger{Sales{alice,carol},Accounting{alice,bob}},Stock{Accounting{alice,bob},Warehouse{bob}}");
    // The Tab key below goes to whichever widget has the focus, so the focus must have survived
    // the rebuilds of the tree.
    EXPECT_TRUE(m_pView->GetTreeCtrl().GetWidget()->hasFocus());

    // Tab goes on to the tab strip, whose arrow keys switch the mode, and Shift+Tab comes back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Tabs(m_pView));
    // One step right of the tab for mode 1 is mode 2.
    QTest::keyClick(Tabs(m_pView), Qt::Key_Right);
    m_session.Pump();
    EXPECT_EQ(m_pView->GetViewBy(), 2);
    // Qt reports Shift+Tab as a key of its own, Key_Backtab with the Shift modifier.
    QTest::keyClick(Tabs(m_pView), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(m_pView->GetTreeCtrl().GetWidget()->hasFocus());
}

TEST_F(TreeKeyboardTest, CtrlUpAndDownScrollWithoutMovingTheCaretOrTheSelection) {
    Open(ManyLicences());
    Click(Item({"Accounting"}));
    Click(Item({"Warehouse"}), Qt::ShiftModifier);
    const HTREEITEM hCaret = m_pView->GetTreeCtrl().GetSelectedItem();
    QScrollBar* pBar = Area(m_pView)->verticalScrollBar();
    // The clicks may have scrolled the tree; starting from 0 lets the checks below count whole
    // steps.
    pBar->setValue(0);
    // Without room to scroll, the bar would stop at its maximum and the step counts would say
    // nothing.
    ASSERT_GT(pBar->maximum(), 2);

    Type(Qt::Key_Down, Qt::ControlModifier);
    Type(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(pBar->value(), 2 * pBar->singleStep());
    Type(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(pBar->value(), pBar->singleStep());
    EXPECT_EQ(m_pView->GetTreeCtrl().GetSelectedItem(), hCaret);
    EXPECT_EQ(SelectedUnder(Item({})), (std::vector<std::string>{"Accounting", "Warehouse"}));
    EXPECT_EQ(m_pView->GetSelectedCount(), 2);
}

struct CaretCase {
    const char* what;
    std::vector<std::vector<std::string>> deleted; // clicked in order, the later ones with Ctrl
    std::vector<std::string> caret;                // the caret afterwards
    std::vector<std::string> afterDown;            // and one Down arrow later
};

// GoogleTest finds this by argument-dependent lookup and prints the description for a failing case
// instead of the struct's raw bytes.
void PrintTo(const CaretCase& c, std::ostream* os) {
    *os << c.what;
}

class CaretAfterDelete : public TreeEditTest, public ::testing::WithParamInterface<CaretCase> {};

TEST_P(CaretAfterDelete, GoesToTheNextEntryElseThePreviousElseTheParent) {
    const CaretCase& c = GetParam();
    OpenLogged(ManyLicences());
    Login(1);
    // The members must be in sight to be clicked, and the Down arrow enters an open branch: from
    // Warehouse it goes to " Stock", not to Branch 101.
    for (const char* pszLicence : {"Sales", "Accounting", "Warehouse", "Branch 101"})
        m_pView->GetTreeCtrl().Expand(Item({pszLicence}), TVE_EXPAND);
    for (size_t i = 0; i < c.deleted.size(); ++i)
        Click(Item(c.deleted[i]), i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    // The answer must be in place before the key, since the question comes up while the key is
    // being handled.
    m_session.m_answer = [](const MessageBoxShown&) { return IDYES; };
    Type(Qt::Key_Delete);
    // One question covers the whole selection, also in the case that deletes two users.
    ASSERT_EQ(TakeBoxes().size(), 1u) << "the question";
    for (const std::vector<std::string>& path : c.deleted)
        EXPECT_EQ(Item(path), nullptr);

    EXPECT_EQ(m_pView->GetTreeCtrl().GetSelectedItem(), Item(c.caret));
    EXPECT_TRUE(m_pView->HasSelectedLook(Item(c.caret)));
    EXPECT_EQ(m_pView->GetSelectedCount(), 1);
    // Shows that the arrow keys continue from the new caret and not from the place of the deleted
    // entry.
    Type(Qt::Key_Down);
    EXPECT_EQ(m_pView->GetTreeCtrl().GetSelectedItem(), Item(c.afterDown));
}

// Sales holds " Ledger", alice and carol in rows 0 to 2. With alice gone, carol moves up to row 1
// and takes the caret; with carol gone, row 2 is empty and the caret falls back to alice. Test
// names may hold only letters, digits and underscores, so the cases are named Case0 to Case4 and
// the descriptions are printed separately.
INSTANTIATE_TEST_SUITE_P(
    Places, CaretAfterDelete,
    ::testing::Values(
        CaretCase{
            "a licence in the middle: the next licence", {{"Accounting"}}, {"Warehouse"}, {"Warehouse", " Stock"}},
        CaretCase{
            "the first of two users: the user after it", {{"Sales", "alice"}}, {"Sales", "carol"}, {"Accounting"}},
        CaretCase{"the last member: the one before it", {{"Sales", "carol"}}, {"Sales", "alice"}, {"Accounting"}},
        CaretCase{"the last two members: the one before them",
                  {{"Accounting", "alice"}, {"Accounting", "bob"}},
                  {"Accounting", " Stock"},
                  {"Warehouse"}},
        CaretCase{"the only member: the licence", {{"Branch 101", "bob"}}, {"Branch 101"}, {"Branch 102"}}),
    [](const auto& row) { return "Case" + std::to_string(row.index); });

TEST_F(TreeKeyboardTest, EscapeCancelsADragAndNothingIsDropped) {
    OpenLogged();
    Login(1);
    BeginDrag(Item({"Sales", "carol"}));
    MoveTo(Item({"Warehouse"}));
    // Proves that the drag was live over a target that accepts it; otherwise the checks after
    // Escape would pass for a drag that never began.
    ASSERT_EQ(m_pView->GetTreeCtrl().GetDropHilightItem(), Item({"Warehouse"}));
    ASSERT_NE(DragCursor(), 0u);

    PressKey(Qt::Key_Escape);
    m_session.Pump();
    EXPECT_FALSE(m_pView->IsDragging());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(m_pView->GetTreeCtrl().GetDropHilightItem(), nullptr);
    EXPECT_EQ(DragCursor(), 0u);

    // The button still comes up after Escape. That release must change nothing: no hint, no
    // message box and the file as it was.
    DropOn(Item({"Warehouse"}));
    EXPECT_TRUE(m_hintLog.m_hints.empty());
    EXPECT_TRUE(TakeBoxes().empty());
    EXPECT_EQ(FileAfterClose().text, kAcmeFile);
}

TEST_F(TreeKeyboardTest, ADragNearTheBottomEdgeScrollsToEntriesOutOfSightAndRestingOnOneOpensIt) {
    OpenLogged(ManyLicences());
    Login(1);
    QAbstractScrollArea* pArea = Area(m_pView);
    QWidget* pViewport = pArea->viewport();
    const HTREEITEM hLast = Item({"Branch 160"});
    CRect rect;
    // Refills rect on each call, so after a successful wait rect holds the label's place at that
    // moment. An item partly cut off at an edge does not count as visible.
    auto visible = [&]() {
        return m_pView->GetTreeCtrl().GetItemRect(hLast, &rect, TRUE) && rect.top >= 0 &&
               rect.bottom <= pViewport->height();
    };

    m_pView->GetTreeCtrl().Expand(Item({"Sales"}), TVE_EXPAND);
    BeginDrag(Item({"Sales", "carol"}));
    ASSERT_FALSE(visible()) << "the window is large enough to show everything";
    // The pointer stays put two pixels above the edge, so the scrolling has to come from the timer
    // and not from further mouse moves.
    QTest::mouseMove(pViewport, QPoint(pViewport->width() / 2, pViewport->height() - 2));
    EXPECT_TRUE(WaitFor(visible));

    // Resting on the collapsed licence for a moment opens it.
    const QPoint onLast((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    QTest::mouseMove(pViewport, onLast);
    EXPECT_EQ(m_pView->GetTreeCtrl().GetDropHilightItem(), hLast);
    EXPECT_TRUE(
        WaitFor([&]() { return (m_pView->GetTreeCtrl().GetItemState(hLast, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; }));

    // Read again because opening the item adds a row and the tree may have scrolled since.
    ASSERT_TRUE(m_pView->GetTreeCtrl().GetItemRect(hLast, &rect, TRUE));
    QTest::mouseRelease(pViewport, Qt::LeftButton, Qt::NoModifier,
                        QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
    m_session.Pump();
    EXPECT_EQ(TreeText(m_pView->GetTreeCtrl(), hLast), "Branch 160{bob,carol}");
    const std::string file = FileAfterClose().text;
    // The text up to the second licence is the Sales entry, infobases before the semicolon and
    // users after it. Carol is gone from it, so a drag with no key held moves the user.
    EXPECT_EQ(file.substr(0, file.find(" Accounting")), "Sales{Ledger;alice}");
    EXPECT_NE(file.find("Branch 160{;bob,carol}"), std::string::npos) << file;
}

} // namespace

namespace {

TEST_F(TreeKeyboardTest, TheDropTargetIsFramedAndNotPaintedLikeTheSelection) {
    OpenLogged();
    Login(1);
    m_pView->GetTreeCtrl().Expand(Item({"Accounting"}), TVE_EXPAND);
    Click(Item({"Accounting", "alice"}));
    // Bob's row keeps the selected look during the drag and serves as the reference for what a
    // selected row looks like.
    Click(Item({"Accounting", "bob"}), Qt::ControlModifier);
    BeginDrag(Item({"Accounting", "bob"}));
    MoveTo(Item({"Warehouse"}));
    ASSERT_EQ(m_pView->GetTreeCtrl().GetDropHilightItem(), Item({"Warehouse"}));

    QWidget* pViewport = Area(m_pView)->viewport();
    const QImage image = pViewport->grab().toImage();
    const QColor highlight = pViewport->palette().color(QPalette::Active, QPalette::Highlight);
    // Allows small differences from blending: 7 off in each channel sums to 21 and matches, 8 off
    // in each sums to 24 and does not.
    auto isHighlight = [&](const QColor& c) {
        return std::abs(c.red() - highlight.red()) + std::abs(c.green() - highlight.green()) +
                   std::abs(c.blue() - highlight.blue()) <
               24;
    };
    // FALSE asks for the whole row, not just the label. CRect's right and bottom lie one past the
    // end, so the width and height are passed to QRect, whose right() is the last pixel inside.
    auto rowRect = [&](const std::vector<std::string>& path) {
        CRect rect;
        EXPECT_TRUE(m_pView->GetTreeCtrl().GetItemRect(Item(path), &rect, FALSE));
        return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    };
    // A point of the row right of its label: the row's background.
    auto background = [&](const QRect& r) { return image.pixelColor(r.right() - 8, r.center().y()); };
    const QRect target = rowRect({"Warehouse"});
    EXPECT_TRUE(isHighlight(background(rowRect({"Accounting", "bob"}))));
    EXPECT_FALSE(isHighlight(background(target))) << "the target is not painted as selected";
    // Counts along the line one pixel below the row's top edge. A quarter of the width is enough,
    // so a frame around part of the row passes too, but a few stray pixels do not.
    int nFramePixels = 0;
    for (int x = target.left(); x <= target.right(); ++x)
        nFramePixels += isHighlight(image.pixelColor(x, target.top() + 1)) ? 1 : 0;
    EXPECT_GT(nFramePixels, target.width() / 4) << "its frame";

    // Ends the drag, so the test does not finish with the mouse still captured.
    PressKey(Qt::Key_Escape);
    m_session.Pump();
}

} // namespace
