// Another program commits to the open file: the document's frames show a notice, nothing rebuilds by
// itself, and Reload (F5 or the notice's button) rebuilds the tree keeping the mode, the open branches and
// the selection.
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "cframewnd.h"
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
