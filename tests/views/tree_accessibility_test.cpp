// What a screen reader reads of the tree view and the shell, through Qt's accessible interfaces: the rows as
// a hierarchy with their selected look, one focus at a time, the context menu while it is open, menu items
// named without their shortcut, and toolbars without unnamed empty controls.
#include <QAccessible>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>

#include "mainfrm.h"
#include "resource.h"
#include "tree_edit_fixture.h"
#include "tree_gestures.h"

namespace {

QAccessibleInterface* Accessible(QObject* pObject) {
    return QAccessible::queryAccessibleInterface(pObject);
}

QAccessibleInterface* Accessible(CWnd& wnd) {
    return Accessible(wnd.GetWidget());
}

// Every interface under the root, depth first.
void Walk(QAccessibleInterface* pRoot, const std::function<void(QAccessibleInterface*)>& visit) {
    if (!pRoot)
        return;
    visit(pRoot);
    for (int i = 0; i < pRoot->childCount(); ++i)
        Walk(pRoot->child(i), visit);
}

// The row of the tree's accessible hierarchy at this path of names below the control-file row.
QAccessibleInterface* Row(QAccessibleInterface* pTree, const std::vector<std::string>& path) {
    QAccessibleInterface* pRow = pTree->child(0);
    for (const std::string& name : path) {
        QAccessibleInterface* pFound = nullptr;
        for (int i = 0; pRow && i < pRow->childCount() && !pFound; ++i)
            if (pRow->child(i)->text(QAccessible::Name).toStdString() == name)
                pFound = pRow->child(i);
        pRow = pFound;
    }
    return pRow;
}

int Level(QAccessibleInterface* pRow) {
    int nLevel = 0;
    for (QAccessibleInterface* p = pRow; p && p->role() == QAccessible::TreeItem; p = p->parent())
        ++nLevel;
    return nLevel;
}

using TreeAccessibilityTest = TreeEditTest;

TEST_F(TreeAccessibilityTest, RowsReportTheirLevelParentPositionAndSelectedLook) {
    Open();
    QAccessibleInterface* pTree = Accessible(m_pView->GetTreeCtrl());
    ASSERT_NE(pTree, nullptr);
    EXPECT_EQ(pTree->role(), QAccessible::Tree);
    ASSERT_EQ(pTree->childCount(), 1);

    struct RowCase {
        std::vector<std::string> path;
        int nLevel;
        int nIndex; // among the parent's children
        int nChildren;
    };
    // Infobases are read without the space that sorts them first.
    for (const RowCase& c : {RowCase{{}, 1, 0, 3}, RowCase{{"Accounting"}, 2, 1, 4},
                             RowCase{{"Accounting", "Stock"}, 3, 1, 0}, RowCase{{"Accounting", "bob"}, 3, 3, 0}}) {
        QAccessibleInterface* pRow = Row(pTree, c.path);
        ASSERT_NE(pRow, nullptr) << testing::PrintToString(c.path);
        EXPECT_EQ(pRow->role(), QAccessible::TreeItem);
        EXPECT_EQ(Level(pRow), c.nLevel) << testing::PrintToString(c.path);
        EXPECT_EQ(pRow->parent()->indexOfChild(pRow), c.nIndex) << testing::PrintToString(c.path);
        EXPECT_EQ(pRow->childCount(), c.nChildren) << testing::PrintToString(c.path);
    }
    EXPECT_EQ(Row(pTree, {"Accounting", "bob"})->parent(), Row(pTree, {"Accounting"}));
    EXPECT_EQ(Row(pTree, {})->parent(), pTree);

    // A selection of two licences: both report themselves selected, the caret row alone has the focus.
    Click(Item({"Accounting"}));
    Click(Item({"Warehouse"}), Qt::ShiftModifier);
    std::vector<std::string> selected, focused;
    Walk(Accessible(*m_session.MainFrame()), [&](QAccessibleInterface* p) {
        if (p->state().selected && p->role() == QAccessible::TreeItem)
            selected.push_back(p->text(QAccessible::Name).toStdString());
        // (The active child window reports itself focused as well, as windows do.)
        if (p->state().focused && p->role() != QAccessible::Window)
            focused.push_back(p->text(QAccessible::Name).toStdString() + "/" + std::to_string(p->role()));
    });
    EXPECT_EQ(selected, (std::vector<std::string>{"Accounting", "Warehouse"}));
    // The tree has the focus and, within it, the caret row; the tab strip's current tab does not claim it.
    // The tree is named by the mode it shows, the caption of the current tab.
    EXPECT_EQ(pTree->text(QAccessible::Name).toStdString(), "Licences");
    EXPECT_EQ(focused, (std::vector<std::string>{"Licences/" + std::to_string(QAccessible::Tree),
                                                 "Warehouse/" + std::to_string(QAccessible::TreeItem)}));
    EXPECT_EQ(pTree->focusChild(), Row(pTree, {"Warehouse"}));

    // Deleted rows are gone from the hierarchy as well.
    ChooseMode(m_pView, 2);
    EXPECT_EQ(Row(pTree, {"Accounting"}), nullptr);
    EXPECT_EQ(Row(pTree, {"alice", "Sales", "Ledger"})->role(), QAccessible::TreeItem);
}

TEST_F(TreeAccessibilityTest, TheContextMenuIsPartOfTheApplicationWhileItIsOpenAndItsItemsAreNamedByTheirText) {
    Open();
    QAccessibleInterface* pApp = Accessible(qApp);
    const int nWindows = pApp->childCount();
    std::vector<std::string> names, keys;
    bool bSeen = false;
    QTimer::singleShot(100, [&]() {
        QWidget* pPopup = QApplication::activePopupWidget();
        ASSERT_NE(pPopup, nullptr);
        EXPECT_EQ(pApp->childCount(), nWindows + 1);
        QAccessibleInterface* pMenu = pApp->child(nWindows);
        ASSERT_NE(pMenu, nullptr);
        EXPECT_EQ(pMenu->role(), QAccessible::PopupMenu);
        EXPECT_EQ(pMenu->parent(), pApp);
        EXPECT_EQ(pApp->indexOfChild(pMenu), nWindows);
        for (int i = 0; i < pMenu->childCount(); ++i)
            if (pMenu->child(i)->role() == QAccessible::MenuItem) {
                names.push_back(pMenu->child(i)->text(QAccessible::Name).toStdString());
                keys.push_back(pMenu->child(i)->text(QAccessible::Accelerator).toStdString());
            }
        bSeen = true;
        pPopup->close();
    });
    QWidget* pViewport = TreeViewport(m_pView->GetTreeCtrl());
    CRect rect;
    ASSERT_TRUE(m_pView->GetTreeCtrl().GetItemRect(Item({"Sales"}), &rect, TRUE));
    QTest::mouseClick(pViewport, Qt::RightButton, Qt::NoModifier, QPoint(rect.left + 2, rect.top + 2));
    m_session.Pump();
    ASSERT_TRUE(bSeen);
    EXPECT_EQ(names, (std::vector<std::string>{"Edit Licence...", "Add Infobases...", "Add User...", "Copy", "Paste",
                                               "Delete"}));
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(keys.begin() + 3, keys.end()),
              (std::vector<std::string>{"Ctrl+C", "Ctrl+V", "Del"}));
    EXPECT_EQ(pApp->childCount(), nWindows);
}

TEST_F(TreeAccessibilityTest, MenuShortcutsAreKeyBindingsAndTheAcceleratorsKeepTheirKeys) {
    OpenLogged();
    Login(1);
    auto* pMainWindow = qobject_cast<QMainWindow*>(m_session.MainFrame()->GetWidget());
    QMenu* pEdit = nullptr;
    for (QAction* a : pMainWindow->menuBar()->actions())
        if (a->menu() && a->text().remove('&') == "Edit")
            pEdit = a->menu();
    ASSERT_NE(pEdit, nullptr);
    QAccessibleInterface* pMenu = Accessible(pEdit);
    std::vector<std::string> names;
    for (int i = 0; i < pMenu->childCount(); ++i)
        if (pMenu->child(i)->role() == QAccessible::MenuItem)
            names.push_back(pMenu->child(i)->text(QAccessible::Name).toStdString() + "|" +
                            pMenu->child(i)->text(QAccessible::Accelerator).toStdString());
    EXPECT_NE(std::find(names.begin(), names.end(), "Copy|Ctrl+C"), names.end()) << testing::PrintToString(names);

    // Ctrl+C in the tree still goes through the frame's accelerators to the view's copy command.
    Click(Item({"Sales", "alice"}));
    Type(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(m_pView->GetClipboard().m_nCount, 1);
}

TEST_F(TreeAccessibilityTest, TheToolbarHasNoUnnamedEmptyControl) {
    Open();
    QToolBar* pBar = m_session.MainFrame()->GetWidget()->findChild<QToolBar*>();
    ASSERT_NE(pBar, nullptr);
    QAccessibleInterface* pToolBar = Accessible(pBar);
    ASSERT_GT(pToolBar->childCount(), 0);
    for (int i = 0; i < pToolBar->childCount(); ++i) {
        QAccessibleInterface* pChild = pToolBar->child(i);
        ASSERT_NE(pChild, nullptr);
        EXPECT_EQ(pToolBar->indexOfChild(pChild), i);
        if (pChild->role() == QAccessible::Separator)
            continue;
        EXPECT_FALSE(pChild->text(QAccessible::Name).isEmpty()) << i << " role " << pChild->role();
        EXPECT_FALSE(pChild->rect().isEmpty()) << i << " role " << pChild->role();
    }
}

} // namespace
