// Where the keyboard focus stands in the forms as a person who uses only the keyboard (and a screen reader)
// meets them: each form opens with a control focused, the tree has the focus when its file opens, a click on
// a view-by tab leaves the focus in the tree, and Tab stops only at controls that have a name and show the
// focus, never at a form itself.
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>

#include "command_fixture.h"
#include "form_steps.h"
#include "globalview.h"
#include "licenseview.h"
#include "mainfrm.h"
#include "resource.h"
#include "tree_gestures.h"

namespace {

// A form's own widget (the scrolling window of the form) or a child frame: places that have no name and show
// no focus.
bool IsFormOrFrame(const QWidget* w) {
    return qobject_cast<const QMdiSubWindow*>(w) ||
           (qobject_cast<const QAbstractScrollArea*>(w) && w->inherits("QScrollArea"));
}

} // namespace

class FormFocusTest : public CommandTest {
protected:
    // The stops of one round of Tab from the focus as it stands, each as "name (role)", until the focus comes
    // back to where it started (at most 20 stops).
    std::vector<std::string> TabRound() {
        std::vector<std::string> stops;
        QWidget* pStart = QApplication::focusWidget();
        EXPECT_NE(pStart, nullptr);
        if (!pStart)
            return stops;
        for (int k = 0; k < 20; ++k) {
            QWidget* pFocus = QApplication::focusWidget();
            if (!pFocus)
                break;
            QAccessibleInterface* pIface = QAccessible::queryAccessibleInterface(pFocus);
            const std::string name = pIface ? pIface->text(QAccessible::Name).toStdString() : std::string();
            stops.push_back(name + (IsFormOrFrame(pFocus) ? " (form)" : ""));
            QTest::keyClick(pFocus, Qt::Key_Tab);
            m_session.Pump();
            if (QApplication::focusWidget() == pStart)
                break;
        }
        return stops;
    }
    void Login(int nLevel) {
        ASSERT_EQ(m_pDoc->LcfLogin(nLevel, nLevel == LCFACCESS_ADMIN ? kAdminPassword : kUsersPassword), 0);
        m_pDoc->UpdateAllViews(nullptr, LCFHINT_LOGIN, nullptr);
        m_session.Pump();
    }
};

TEST_F(FormFocusTest, AnOpenedFileHasTheFocusInItsTreeWithNoRowSelectedAndTheFirstDownSelectsTheFile) {
    EXPECT_EQ(FocusedID(), IDC_TREE);
    CTreeCtrl& tree = m_pView->GetTreeCtrl();
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(tree.GetItemState(tree.GetRootItem(), TVIS_SELECTED) & TVIS_SELECTED, 0u);
    for (HTREEITEM h = tree.GetChildItem(tree.GetRootItem()); h; h = tree.GetNextSiblingItem(h))
        EXPECT_EQ(tree.GetItemState(h, TVIS_SELECTED) & TVIS_SELECTED, 0u) << tree.GetItemText(h).str();
    QTest::keyClick(TreeViewport(tree), Qt::Key_Down);
    m_session.Pump();
    EXPECT_EQ(tree.GetSelectedItem(), tree.GetRootItem());

    // A click on a view-by tab changes the mode and leaves the focus in the tree.
    auto* pBar = m_pView->GetWidget()->findChild<QTabBar*>();
    ASSERT_NE(pBar, nullptr);
    QTest::mouseClick(pBar, Qt::LeftButton, Qt::NoModifier, pBar->tabRect(2).center());
    m_session.Pump();
    EXPECT_EQ(m_pView->GetViewBy(), 2);
    EXPECT_EQ(FocusedID(), IDC_TREE);
}

TEST_F(FormFocusTest, TabStopsOnlyAtNamedControlsAndEachFormOpensWithItsFirstControlFocused) {
    // The tree view: the tree, named by its mode, and the tab strip, named by its current tab.
    EXPECT_EQ(TabRound(), (std::vector<std::string>{"Licences", "Licences"}));

    // The settings view opens with its list focused; after a level-1 login its button is a stop as well.
    Press(ID_GLOBAL_EDIT);
    auto* pSettings = m_session.ActiveViewAs<CLCFGlobalView>();
    ASSERT_NE(pSettings, nullptr);
    EXPECT_EQ(FocusedID(), IDC_LEVEL);
    const std::vector<std::string> settingsAlone = TabRound();
    Login(LCFACCESS_ADMIN);
    const std::vector<std::string> settingsLoggedIn = TabRound();
    // (A list is named by its label and the entry it shows.)
    EXPECT_EQ(settingsAlone, (std::vector<std::string>{"Access level: Level 2: users"}));
    EXPECT_EQ(settingsLoggedIn, (std::vector<std::string>{"Access level: Level 2: users", "Change Password..."}));

    // The licence editor at level 1: its fields, each named by its label, the tab strip and the read-only name;
    // Save only once there is something to save.
    Activate(m_pView->GetParentFrame());
    Select({"Sales"});
    Press(ID_LICENSE_EDIT);
    ASSERT_NE(m_session.ActiveViewAs<CLicenseView>(), nullptr);
    EXPECT_EQ(FocusedID(), IDC_LICENSE_TEXT1);
    EXPECT_EQ(TabRound(),
              (std::vector<std::string>{"Licensee:", "Contact:", "Address:", "Notes:", "Licence", "Name:"}));
}

TEST_F(FormFocusTest, WithoutALoginTheLicenceEditorsFieldsAreSkippedAndItOpensOnItsTabStrip) {
    Select({"Sales"});
    Press(ID_LICENSE_EDIT);
    ASSERT_NE(m_session.ActiveViewAs<CLicenseView>(), nullptr);
    EXPECT_EQ(FocusedID(), IDC_LICENSE_TABS);
    EXPECT_EQ(TabRound(), (std::vector<std::string>{"Licence"}));
}

TEST_F(FormFocusTest, AfterTheLoginDialogTheFocusIsBackInTheTree) {
    ASSERT_EQ(FocusedID(), IDC_TREE);
    AnswerDialogs({[&](CDialog& d) { Click(d, IDCANCEL); }});
    Press(ID_FILE_LOGIN);
    m_session.Pump();
    EXPECT_EQ(m_nDialogsShown, 1);
    EXPECT_EQ(FocusedID(), IDC_TREE);
}

// A login is told to screen readers by the level it brings: the status bar's announcer, a notification that
// takes no room, shows with the level pane's new text; opening the file tells nothing of it.
TEST_F(FormFocusTest, ALoginIsToldToScreenReadersByTheLevelItBrings) {
    QStatusBar* pBar = m_session.MainFrame()->GetWidget()->findChild<QStatusBar*>();
    ASSERT_NE(pBar, nullptr);
    auto announcer = [pBar]() { return pBar->findChild<QLabel*>("AfxAnnouncer"); };
    EXPECT_TRUE(!announcer() || announcer()->isHidden());
    CString strLevel;
    for (int nLevel : {LCFACCESS_ADMIN, LCFACCESS_USERS}) {
        Login(nLevel);
        AfxGetApp()->OnIdle(0); // the status bar follows at the next idle pass
        ASSERT_NE(announcer(), nullptr);
        EXPECT_TRUE(announcer()->isVisible());
        EXPECT_TRUE(announcer()->size().isEmpty());
        QAccessibleInterface* pIface = QAccessible::queryAccessibleInterface(announcer());
        ASSERT_NE(pIface, nullptr);
        EXPECT_EQ(pIface->role(), QAccessible::Notification);
        strLevel.LoadString(nLevel == LCFACCESS_ADMIN ? IDS_INDICATOR_LEVEL1 : IDS_INDICATOR_LEVEL2);
        EXPECT_EQ(pIface->text(QAccessible::Name).toStdString(), strLevel.GetString());
    }
}
