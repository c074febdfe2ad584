/*
 * Runs the program for the command tests. SetUp starts it on a newly made control file, registers
 * a recorder as an extra view of the document and installs a hook that answers modal dialogs from
 * a queue, which AnswerDialogs must fill before the command that opens them. The tree, toolbar and
 * frame helpers pump the session after acting, so their effects are visible on return.
 * UsersInFileAfterClose ends the session first and then reads the file through the store's own
 * interface.
 */
#include "command_fixture.h"

#include <algorithm>

#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>

#include "childfrm.h"
#include "mainfrm.h"
#include "rmapi.h"
#include "tree_gestures.h"
#include "tree_text.h"

void CommandTest::SetUp() {
    m_path = MakeAcmeControlFile(m_session.m_env.dir.path());
    ASSERT_FALSE(m_path.empty());
    ASSERT_TRUE(m_session.Start({m_path}));
    m_pView = m_session.ActiveViewAs<CLCFView>();
    ASSERT_NE(m_pView, nullptr);
    m_pDoc = m_pView->GetDocument();
    m_pDoc->AddView(&m_recorder);
    // The lambda reads m_steps when a dialog appears, so steps queued later in the test are found.
    m_previousHook = AfxSetModalDialogHook([this](CDialog& dlg) {
        ++m_nDialogsShown;
        if (m_steps.empty()) {
            ADD_FAILURE() << "an unexpected dialog (template " << dlg.m_nIDTemplate << ")";
            return;
        }
        // The step leaves the queue before it runs, so a dialog opened from within step A is
        // answered by step B.
        auto step = m_steps.front();
        m_steps.erase(m_steps.begin());
        step(dlg);
    });
}

void CommandTest::TearDown() {
    // The hook captures this fixture, so the previous one goes back before the object is
    // destroyed.
    AfxSetModalDialogHook(m_previousHook);
    EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " expected dialog(s) never shown";
}

void CommandTest::Select(const std::vector<std::string>& path, Qt::KeyboardModifiers modifiers) {
    HTREEITEM hItem = FindTreeItem(m_pView->GetTreeCtrl(), path);
    ASSERT_NE(hItem, nullptr);
    QTest::mouseClick(TreeViewport(m_pView->GetTreeCtrl()), Qt::LeftButton, modifiers,
                      LabelCentre(m_pView->GetTreeCtrl(), hItem));
    m_session.Pump();
}

QAction* CommandTest::ToolbarAction(UINT nID) {
    // An action without the property reads as 0, so nID must be a real, nonzero command id.
    for (QToolBar* pBar : m_session.MainFrame()->GetWidget()->findChildren<QToolBar*>())
        for (QAction* pAction : pBar->actions())
            if (pAction->property("afxCommandId").toUInt() == nID)
                return pAction;
    ADD_FAILURE() << "no toolbar button for command " << nID;
    return nullptr;
}

bool CommandTest::ButtonEnabled(UINT nID) {
    m_session.m_app.RunIdle();
    QAction* pAction = ToolbarAction(nID);
    return pAction && pAction->isEnabled();
}

void CommandTest::Press(UINT nID) {
    // QAction::trigger does nothing on a disabled action, so the idle pass first brings the
    // enabled states up to date.
    m_session.m_app.RunIdle();
    if (QAction* pAction = ToolbarAction(nID))
        pAction->trigger();
    m_session.Pump();
}

void CommandTest::Activate(CFrameWnd* pFrame) {
    m_session.MainFrame()->MDIActivate(pFrame);
    m_session.Pump();
}

std::vector<CChildFrame*> CommandTest::ChildFrames() const {
    std::vector<CChildFrame*> frames;
    // The recorder is a view of the document too; the cast leaves out views without a CChildFrame
    // around them.
    for (POSITION pos = m_pDoc->GetFirstViewPosition(); pos;)
        if (auto* pFrame = dynamic_cast<CChildFrame*>(m_pDoc->GetNextView(pos)->GetParentFrame()))
            frames.push_back(pFrame);
    return frames;
}

void CommandTest::AnswerDialogs(std::vector<std::function<void(CDialog&)>> steps) {
    m_steps = std::move(steps);
}

namespace {
int CollectName(long lContext, const char* pszName) {
    // The vector's address travels in the long context, which needs a long as wide as a pointer.
    reinterpret_cast<std::vector<std::string>*>(lContext)->push_back(pszName);
    return 1;
}
} // namespace

std::vector<std::string> CommandTest::UsersInFileAfterClose(const char* pszLicense) {
    m_session.End();
    std::vector<std::string> users;
    EXPECT_EQ(RM_Initialize(RM_INTERFACE_VERSION), 0);
    HLCF hLCF = 0;
    EXPECT_EQ(RM_OpenLCFA(m_path.c_str(), &hLCF), 0) << RM_GetErrorA();
    EXPECT_EQ(RM_IterateLicenseUsersA(hLCF, pszLicense, "*", "", 0, 1, CollectName, reinterpret_cast<long>(&users)), 0)
        << RM_GetErrorA();
    RM_CloseLCF(hLCF);
    RM_Terminate();
    // Sorted, so that expected lists can be written alphabetically whatever order the store
    // delivers.
    std::sort(users.begin(), users.end());
    return users;
}

void Type(CDialog& dlg, int nID, const std::string& text) {
    CWnd* pWnd = dlg.GetDlgItem(nID);
    auto* pEdit = pWnd ? qobject_cast<QLineEdit*>(pWnd->GetWidget()) : nullptr;
    ASSERT_NE(pEdit, nullptr) << "edit " << nID;
    // Selecting all makes the first typed character replace the old text; with an empty text no
    // key follows and the old text stays.
    QTest::keyClick(pEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pEdit, QString::fromStdString(text));
}

void Click(CDialog& dlg, int nID) {
    CWnd* pWnd = dlg.GetDlgItem(nID);
    ASSERT_NE(pWnd, nullptr) << "button " << nID;
    QTest::mouseClick(pWnd->GetWidget(), Qt::LeftButton);
}

std::string ItemText(CDialog& dlg, int nID) {
    CString text;
    dlg.GetDlgItemText(nID, text);
    return text.str();
}
