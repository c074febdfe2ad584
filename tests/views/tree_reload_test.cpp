// Another program commits to the open file: the document's frames show a notice, nothing rebuilds by
// itself, and Reload (F5 or the notice's button) rebuilds the tree keeping the mode, the open branches and
// the selection.
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "cframewnd.h"
#include "mainfrm.h"
#include "resource.h"
#include "rmapi.h"
#include "tree_view_fixture.h"

namespace {

// lcftool, another program, with the level-1 password on its standard input; its exit status.
int RunLcftool(const std::string& args) {
    const std::string command = std::string(TOLVANE_BIN_DIR) + "/lcftool " + args + " >/dev/null 2>&1";
    return test_env::RunWithInputLine(command, kAdminPassword);
}

class TreeReloadTest : public TreeViewTest {
protected:
    // The tree control, to open and close branches as the keyboard would.
    CTreeCtrl& TreeCtrl() const { return const_cast<CTreeCtrl&>(m_pView->GetTreeCtrl()); }
    CMDIChildWnd* Frame() const { return DYNAMIC_DOWNCAST(CMDIChildWnd, m_pView->GetParentFrame()); }

    // After the check interval the user taps Shift in the tree; the program idles.
    void IdleAfterASecond() {
        usleep(1100 * 1000);
        auto* pArea = qobject_cast<QAbstractScrollArea*>(TreeCtrl().GetWidget());
        QTest::keyClick(pArea->viewport(), Qt::Key_Shift);
        m_session.Pump();
    }

    QPushButton* NoticeButton() const {
        for (QPushButton* pButton : Frame()->GetWidget()->findChildren<QPushButton*>())
            if (pButton->isVisible() && pButton->parentWidget()->objectName() == "AfxNoticeBar")
                return pButton;
        return nullptr;
    }

    std::string Quoted(const std::string& text) const { return "'" + text + "'"; }

    // Where the keyboard is, as a screen reader names it: "role name".
    static std::string Focused() {
        QWidget* pFocus = QApplication::focusWidget();
        QAccessibleInterface* pIface = pFocus ? QAccessible::queryAccessibleInterface(pFocus) : nullptr;
        return pIface ? std::to_string(pIface->role()) + " " + pIface->text(QAccessible::Name).toStdString() : "none";
    }
    // A key pressed where the keyboard is.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* pFocus = QApplication::focusWidget();
        ASSERT_NE(pFocus, nullptr);
        QTest::keyClick(pFocus, key, modifiers);
        m_session.Pump();
    }
    std::string m_path;
};

TEST_F(TreeReloadTest, ReloadTakesInAnotherProgramsCommitAndKeepsWhatWasOpenAndSelected) {
    Open();
    const std::string lcf = Quoted(m_pDoc->GetPathName().str());
    TreeCtrl().Expand(Item({"Sales"}), TVE_EXPAND);
    TreeCtrl().Expand(Item({"Warehouse"}), TVE_COLLAPSE);
    Click(Item({"Accounting", "bob"}));
    struct Case {
        const char* how;
        std::string change;
        std::string shown; // a branch of the tree afterwards
    } cases[] = {
        {"F5", "attach " + lcf + " --licence Sales --user dave", "0:Sales{1: Ledger,2:alice,2:carol,2:dave}"},
        {"the notice's button", "detach " + lcf + " --licence Sales --user alice", "0:Sales{1: Ledger,2:carol,2:dave}"},
    };
    QWidget* pViewWidget = m_pView->GetWidget();
    auto* pViewArea = qobject_cast<QAbstractScrollArea*>(pViewWidget);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string before = Tree();
        const QSize viewSize = pViewWidget->size(), frameSize = Frame()->GetWidget()->size();
        ASSERT_EQ(RunLcftool(c.change), 0);
        IdleAfterASecond();
        ASSERT_TRUE(Frame()->IsNoticeBarShown());
        EXPECT_EQ(Tree(), before) << "nothing rebuilds by itself";
        // The bar's room comes from a taller frame: the view keeps its size and needs no scroll bars.
        EXPECT_EQ(pViewWidget->size(), viewSize);
        EXPECT_GT(Frame()->GetWidget()->height(), frameSize.height());
        if (pViewArea) {
            EXPECT_FALSE(pViewArea->verticalScrollBar()->isVisible());
            EXPECT_FALSE(pViewArea->horizontalScrollBar()->isVisible());
        }
        ASSERT_NE(NoticeButton(), nullptr);
        EXPECT_EQ(NoticeButton()->accessibleName().toStdString(), "Reload");

        if (std::string(c.how) == "F5") {
            auto* pArea = qobject_cast<QAbstractScrollArea*>(TreeCtrl().GetWidget());
            QTest::keyClick(pArea->viewport(), Qt::Key_F5);
        } else {
            QTest::mouseClick(NoticeButton(), Qt::LeftButton);
        }
        m_session.Pump();
        EXPECT_FALSE(Frame()->IsNoticeBarShown());
        EXPECT_EQ(Frame()->GetWidget()->size(), frameSize) << "the frame gives the room back";
        EXPECT_EQ(pViewWidget->size(), viewSize);
        EXPECT_NE(Tree().find(c.shown), std::string::npos) << Tree();
        EXPECT_EQ(m_pView->GetViewBy(), 0);
        EXPECT_FALSE(TreeCtrl().GetItemState(Item({"Warehouse"}), TVIS_EXPANDED) & TVIS_EXPANDED);
        EXPECT_TRUE(TreeCtrl().GetItemState(Item({"Sales"}), TVIS_EXPANDED) & TVIS_EXPANDED);
        EXPECT_EQ(TreeCtrl().GetSelectedItem(), Item({"Accounting", "bob"}));
        EXPECT_EQ(m_pView->GetSelectedCount(), 1);
    }
}

TEST_F(TreeReloadTest, ATreeWindowSmallerThanItsFormShowsNoScrollBars) {
    Open();
    auto* pViewArea = qobject_cast<QAbstractScrollArea*>(m_pView->GetWidget());
    ASSERT_NE(pViewArea, nullptr);
    QWidget* pFrame = Frame()->GetWidget();
    for (const QSize size : {QSize(260, 180), QSize(pFrame->width() / 2, pFrame->height() - 40)}) {
        pFrame->resize(size);
        m_session.Pump();
        EXPECT_FALSE(pViewArea->verticalScrollBar()->isVisible()) << size.width() << "x" << size.height();
        EXPECT_FALSE(pViewArea->horizontalScrollBar()->isVisible()) << size.width() << "x" << size.height();
        // The tree takes what the window has.
        EXPECT_LE(TreeCtrl().GetWidget()->geometry().bottom(), pViewArea->viewport()->height());
    }
}

TEST_F(TreeReloadTest, WhileThisDocumentHoldsChangesNoOtherProgramCanCommit) {
    Open();
    const std::string lcf = Quoted(m_pDoc->GetPathName().str());
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
    unsigned long dwUser = 0;
    ASSERT_EQ(m_pDoc->LcfLicenseUserAdd(m_pDoc->GetLicenseID("Sales"), "erin", &dwUser), 0);
    EXPECT_EQ(RunLcftool("attach " + lcf + " --licence Sales --user dave"), 1) << "the file is busy";
    IdleAfterASecond();
    EXPECT_FALSE(Frame()->IsNoticeBarShown());
}

TEST_F(TreeReloadTest, ReloadKeepsBranchesOpenAtEveryDepthAndAMultipleSelectionAndForgetsACopiedLicenceThatWent) {
    Open();
    const std::string lcf = Quoted(m_pDoc->GetPathName().str());
    ChooseMode(m_pView, 2);
    TreeCtrl().Expand(Item({"alice"}), TVE_EXPAND);
    TreeCtrl().Expand(Item({"alice", "Accounting"}), TVE_EXPAND);
    Click(Item({"bob"}));
    Click(Item({"carol"}), Qt::ShiftModifier);
    ASSERT_EQ(m_pView->GetSelectedCount(), 2);

    ASSERT_EQ(RunLcftool("attach " + lcf + " --licence Warehouse --user dave"), 0);
    auto* pArea = qobject_cast<QAbstractScrollArea*>(TreeCtrl().GetWidget());
    QTest::keyClick(pArea->viewport(), Qt::Key_F5);
    m_session.Pump();
    ASSERT_NE(Item({"dave"}), nullptr) << Tree();
    EXPECT_TRUE(TreeCtrl().GetItemState(Item({"alice"}), TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(TreeCtrl().GetItemState(Item({"alice", "Accounting"}), TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_FALSE(TreeCtrl().GetItemState(Item({"alice", "Sales"}), TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_FALSE(TreeCtrl().GetItemState(Item({"bob"}), TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ(m_pView->GetSelectedCount(), 2);
    EXPECT_EQ(m_pView->GetSelectionAnchor(), Item({"bob"}));
    EXPECT_EQ(TreeCtrl().GetSelectedItem(), Item({"carol"}));
    EXPECT_EQ(SelectedUnder(TreeCtrl().GetRootItem()), (std::vector<std::string>{"bob", "carol"}));

    // A licence on the view's clipboard that another program deleted is gone from the clipboard after the
    // reload, as the deletion of its items would have made it.
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0); // copying a licence takes level 1
    Click(Item({"bob", "Warehouse"}));
    Frame()->SendMessage(WM_COMMAND, ID_EDIT_COPY);
    m_session.Pump();
    ASSERT_EQ(m_pView->GetClipboard().m_nCount, 1);
    ASSERT_EQ(m_pView->GetClipboard().m_nType, LCFITEM_LICENSE);
    const std::string path = m_pDoc->GetPathName().str();
    const pid_t pid = fork();
    if (pid == 0) {
        HLCF h = 0;
        const bool bOk = RM_Initialize(RM_INTERFACE_VERSION) == 0 && RM_OpenLCFA(path.c_str(), &h) == 0 &&
                         RM_LCFLoginA(h, 1, kAdminPassword) == 0 && RM_RemoveLicenseA(h, "Warehouse") == 0 &&
                         RM_CommitLCF(h) == 0;
        _exit(bOk ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QTest::keyClick(pArea->viewport(), Qt::Key_F5);
    m_session.Pump();
    EXPECT_EQ(Item({"bob", "Warehouse"}), nullptr) << Tree();
    EXPECT_EQ(m_pView->GetClipboard().m_nCount, 0);
}

} // namespace

// The notice bar shows within a second of another program's save while nobody touches the program, and a
// screen reader is given it as a notification named by its text, with its button.
TEST_F(TreeReloadTest, TheNoticeBarShowsWithoutInputAsANotification) {
    Open();
    ASSERT_EQ(RunLcftool("attach " + Quoted(m_pDoc->GetPathName().str()) + " --licence Sales --user dave"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(Frame()->IsNoticeBarShown(), 10000);
    ASSERT_NE(NoticeButton(), nullptr);
    QAccessibleInterface* pBar = QAccessible::queryAccessibleInterface(NoticeButton()->parentWidget());
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->role(), QAccessible::Notification);
    CString strText;
    strText.LoadString(IDS_CHANGED_ELSEWHERE);
    EXPECT_EQ(pBar->text(QAccessible::Name).toStdString(), strText.GetString());
    bool bButton = false;
    for (int i = 0; i < pBar->childCount(); ++i)
        bButton = bButton || (pBar->child(i)->role() == QAccessible::Button &&
                              pBar->child(i)->text(QAccessible::Name) == QLatin1String("Reload"));
    EXPECT_TRUE(bButton);
}

// F6 and Shift+F6 go round the tree, the notice bar and the toolbar; in the toolbar the arrows go from
// button to button over the disabled ones, Enter presses, Esc goes back to the tree. A click or Tab never
// stops at a toolbar button.
TEST_F(TreeReloadTest, F6GoesRoundTheTreeTheNoticeBarAndTheToolbarAndTheArrowsGoAlongTheToolbar) {
    Open();
    QWidget* pTree = TreeCtrl().GetWidget();
    pTree->setFocus();
    m_session.Pump();
    const std::string tree = Focused();
    ASSERT_EQ(tree, std::to_string(QAccessible::Tree) + " Licences");
    const std::string button = std::to_string(QAccessible::Button) + " ";
    Press(Qt::Key_F6);
    EXPECT_EQ(Focused(), button + "Open");
    Press(Qt::Key_Right);
    EXPECT_EQ(Focused(), button + "Log In");
    Press(Qt::Key_Left);
    Press(Qt::Key_Left);
    EXPECT_EQ(Focused(), button + "What's This?") << "round from the first button to the last";
    Press(Qt::Key_Home);
    EXPECT_EQ(Focused(), button + "Open");
    Press(Qt::Key_Escape);
    EXPECT_EQ(Focused(), tree);

    ASSERT_EQ(RunLcftool("attach " + Quoted(m_pDoc->GetPathName().str()) + " --licence Sales --user dave"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(Frame()->IsNoticeBarShown(), 10000);
    std::vector<std::string> round;
    for (int i = 0; i < 3; ++i) {
        Press(Qt::Key_F6);
        round.push_back(Focused());
    }
    // The toolbar is entered where the keyboard last was in it.
    EXPECT_EQ(round, (std::vector<std::string>{button + "Reload", button + "Open", tree}));
    Press(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), button + "Open");
    Press(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), button + "Reload");
    Press(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), tree);

    // Enter on the toolbar's Settings button opens the file's settings in a window of their own.
    Press(Qt::Key_F6);
    Press(Qt::Key_F6);
    Press(Qt::Key_Home);
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    ASSERT_EQ(Focused(), button + "Settings");
    Press(Qt::Key_Return);
    EXPECT_NE(m_session.MainFrame()->MDIGetActive(), Frame());

    auto* pBar = m_session.MainFrame()->GetWidget()->findChild<QToolBar*>();
    ASSERT_NE(pBar, nullptr);
    for (QToolButton* pButton : pBar->findChildren<QToolButton*>())
        EXPECT_EQ(pButton->focusPolicy(), Qt::NoFocus) << pButton->text().toStdString();
}

// With two windows of the file each shows the bar, but only the active window's is the notification: a screen
// reader reads the news out once, not once per window; the other window's bar is read when the user goes there.
TEST_F(TreeReloadTest, WithTwoWindowsOnlyTheActiveWindowsNoticeBarIsANotification) {
    Open();
    CFrameWnd* pFirst = m_pView->GetParentFrame();
    AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_WINDOW_NEW, 0);
    m_session.Pump();
    std::vector<CMDIChildWnd*> frames;
    POSITION pos = m_pDoc->GetFirstViewPosition();
    while (pos)
        if (auto* pFrame = DYNAMIC_DOWNCAST(CMDIChildWnd, m_pDoc->GetNextView(pos)->GetParentFrame()))
            frames.push_back(pFrame);
    ASSERT_EQ(frames.size(), 2u);
    CMDIChildWnd* pActive = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd())->MDIGetActive();
    ASSERT_NE(pActive, nullptr);
    EXPECT_NE(pActive, pFirst); // the new window
    ASSERT_EQ(RunLcftool("attach " + Quoted(m_pDoc->GetPathName().str()) + " --licence Sales --user dave"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(frames[0]->IsNoticeBarShown() && frames[1]->IsNoticeBarShown(), 10000);
    auto roleOfBar = [](CMDIChildWnd* pFrame) {
        auto* pBar = pFrame->GetWidget()->findChild<QFrame*>("AfxNoticeBar");
        return pBar ? QAccessible::queryAccessibleInterface(pBar)->role() : QAccessible::NoRole;
    };
    for (CMDIChildWnd* pFrame : frames)
        EXPECT_EQ(roleOfBar(pFrame), pFrame == pActive ? QAccessible::Notification : QAccessible::Pane);
    // Going to the other window makes its bar the one of the active window.
    CMDIChildWnd* pOther = frames[0] == pActive ? frames[1] : frames[0];
    DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd())->MDIActivate(pOther);
    m_session.Pump();
    EXPECT_EQ(roleOfBar(pOther), QAccessible::Notification);
    EXPECT_EQ(roleOfBar(pActive), QAccessible::Pane);
}
