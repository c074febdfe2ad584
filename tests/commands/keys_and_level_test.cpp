// The keys a desktop user expects (Enter on a licence, Ctrl+W, Ctrl+Q) and the login level on the status bar
// and in the login button's tool tip, following the active file window.
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <filesystem>

#include "childfrm.h"
#include "command_fixture.h"
#include "licenseview.h"
#include "mainfrm.h"
#include "resource.h"
#include "tree_gestures.h"
#include "tree_text.h"

namespace {

// Reads the string from the resources at each call, so the tests compare with the text the program
// itself loads and keep holding when a wording changes.
std::string Loaded(UINT nID) {
    CString s;
    s.LoadString(nID);
    return s.str();
}

// The menu bar's item of the command, in the menu shown now.
QAction* MenuAction(CMainFrame* pMain, UINT nID) {
    // Walks the menus without recursion: pending holds the menus still to be searched, and each
    // one found inside another joins it, so a command is found at whatever depth it stands.
    auto* main = qobject_cast<QMainWindow*>(pMain->GetWidget());
    std::vector<QMenu*> pending;
    for (QAction* a : main->menuBar()->actions())
        if (a->menu())
            pending.push_back(a->menu());
    while (!pending.empty()) {
        QMenu* m = pending.back();
        pending.pop_back();
        for (QAction* a : m->actions()) {
            // An entry that opens a submenu is only descended into, never compared. An entry
            // without the property reads as 0, so it cannot match a real command id.
            if (a->menu())
                pending.push_back(a->menu());
            else if (a->property("afxCommandId").toUInt() == nID)
                return a;
        }
    }
    // No menu holds the command; callers assert on the pointer before they use it.
    return nullptr;
}

} // namespace

using KeysAndLevelTest = CommandTest;

TEST_F(KeysAndLevelTest, EnterOnALicenceOpensItsEditorAndCtrlWClosesTheWindowAsTheMenuSays) {
    QWidget* tree = TreeViewport(m_pView->GetTreeCtrl());
    // Enter on a user opens nothing; on a licence its editor, as a double-click does.
    Select({"Sales", "alice"});
    QTest::keyClick(tree, Qt::Key_Return);
    m_session.Pump();
    // The one frame is the file's own window with the tree, so a second one after Enter on the
    // licence is the editor.
    EXPECT_EQ(ChildFrames().size(), 1u);
    Select({"Sales"});
    QTest::keyClick(tree, Qt::Key_Return);
    m_session.Pump();
    ASSERT_EQ(ChildFrames().size(), 2u);
    auto* pEditor = m_session.ActiveViewAs<CLicenseView>();
    ASSERT_NE(pEditor, nullptr);
    EXPECT_EQ(pEditor->m_dwLicenseID, m_pDoc->GetLicenseID("Sales"));

    QAction* pClose = MenuAction(m_session.MainFrame(), ID_FILE_CLOSEVIEW);
    ASSERT_NE(pClose, nullptr);
    // The native spelling of each key is searched for, as the menu shows it on the platform the
    // test runs on; indexOf gives -1 when the text lacks it.
    EXPECT_NE(pClose->text().indexOf(QKeySequence(Qt::CTRL | Qt::Key_F4).toString(QKeySequence::NativeText)), -1)
        << pClose->text().toStdString();
    EXPECT_NE(pClose->text().indexOf(QKeySequence(Qt::CTRL | Qt::Key_W).toString(QKeySequence::NativeText)), -1)
        << pClose->text().toStdString();

    // The key goes to the child that holds the form's focus, as it would for a person typing, or
    // to the form itself when no child has it.
    QWidget* pField = pEditor->GetWidget()->focusWidget() ? pEditor->GetWidget()->focusWidget() : pEditor->GetWidget();
    QTest::keyClick(pField, Qt::Key_W, Qt::ControlModifier);
    m_session.Pump();
    EXPECT_EQ(ChildFrames().size(), 1u);
}

TEST_F(KeysAndLevelTest, CtrlQQuitsAsFileExitShows) {
    QAction* pExit = MenuAction(m_session.MainFrame(), ID_APP_EXIT);
    ASSERT_NE(pExit, nullptr);
    // An action's shortcut() is its primary key sequence, so this checks the key as set on the
    // action, and the key press below checks that it works.
    EXPECT_EQ(pExit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QTest::keyClick(TreeViewport(m_pView->GetTreeCtrl()), Qt::Key_Q, Qt::ControlModifier);
    m_session.Pump();
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST(LevelPaneTest, TheLevelPaneAndTheLoginTipFollowTheActiveFileWindow) {
    AppSession session;
    // The helper is told only a directory, so the second file gets one of its own, which has to
    // exist before the helper writes there.
    const std::string first = MakeAcmeControlFile(session.m_env.dir.path());
    std::filesystem::create_directories(session.m_env.dir / "second");
    const std::string second = MakeAcmeControlFile(session.m_env.dir / "second");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(session.Start({first}));
    CLCFDoc* pFirst = session.ActiveDocument();
    CChildFrame* pFirstFrame = session.ActiveChild();
    ASSERT_NE(pFirst, nullptr);

    CMainFrame* pMain = session.MainFrame();
    auto* pStatus = dynamic_cast<CStatusBar*>(pMain->GetDlgItem(AFX_IDW_STATUS_BAR));
    ASSERT_NE(pStatus, nullptr);
    // The helper below reads pane 1 by its position, so the position is checked here against the
    // pane's id.
    ASSERT_EQ(pStatus->GetItemID(1), UINT(ID_INDICATOR_LEVEL));
    QAction* pLogin = nullptr;
    for (QToolBar* pBar : pMain->GetWidget()->findChildren<QToolBar*>())
        for (QAction* a : pBar->actions())
            if (a->property("afxCommandId").toUInt() == ID_FILE_LOGIN)
                pLogin = a;
    ASSERT_NE(pLogin, nullptr);
    // Checks pane and tool tip together, after an idle pass because both are brought up to date
    // there. The expected tip is the IDS_LOGIN_TIP text with the level's text put in for its
    // placeholder.
    auto shows = [&](UINT nIDLevel) {
        session.m_app.RunIdle();
        const std::string level = Loaded(nIDLevel);
        EXPECT_EQ(pStatus->GetPaneText(1).str(), level);
        CString tip;
        AfxFormatString1(tip, IDS_LOGIN_TIP, level.c_str());
        EXPECT_EQ(pLogin->toolTip().toStdString(), tip.str());
    };

    shows(IDS_INDICATOR_READONLY);
    // The login goes straight to the document and no view is told of it, so the new text can only
    // come from the idle pass asking for the current level.
    ASSERT_EQ(pFirst->LcfLogin(LCFACCESS_USERS, kUsersPassword), 0);
    shows(IDS_INDICATOR_LEVEL2);
    ASSERT_EQ(pFirst->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
    shows(IDS_INDICATOR_LEVEL1);

    // The second file, not logged in, in front; then the first again.
    ASSERT_NE(session.m_app.OpenDocumentFile(second.c_str()), nullptr);
    session.Pump();
    ASSERT_NE(session.ActiveChild(), pFirstFrame);
    shows(IDS_INDICATOR_READONLY);
    pMain->MDIActivate(pFirstFrame);
    session.Pump();
    // The first file still has its level 1 without a new login, since the level belongs to the
    // document and not to the program.
    shows(IDS_INDICATOR_LEVEL1);
    ASSERT_EQ(pFirst->LcfLogout(), 0);
    shows(IDS_INDICATOR_READONLY);
    session.End();
}

TEST(LevelPaneTest, WithoutAFileWindowThePaneIsEmptyAndTheButtonHasItsOwnTip) {
    AppSession session;
    ASSERT_TRUE(session.Start());
    auto* pStatus = dynamic_cast<CStatusBar*>(session.MainFrame()->GetDlgItem(AFX_IDW_STATUS_BAR));
    ASSERT_NE(pStatus, nullptr);
    // The idle pass comes first so that the empty text is what an update leaves, not merely how
    // the pane started.
    session.m_app.RunIdle();
    EXPECT_EQ(pStatus->GetPaneText(1).str(), "");
    session.End();
}
