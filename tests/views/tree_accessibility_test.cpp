// What a screen reader reads of the tree view and the shell, through Qt's accessible interfaces: the tree as a
// plain Qt tree widget with the same rows reads, with the selected look, the expanded state and the focus
// told as they change; the context menu while it is open, menu items named without their shortcut, and
// toolbars without unnamed empty controls; no window between the main window and the tree, and menus that a
// late Alt press does not close.
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <functional>

#include "afxaccess.h"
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

// A plain Qt tree widget holding the rows our tree holds, each named as our tree names it, with the same rows
// expanded.
void Mirror(const CTreeCtrl& tree, HTREEITEM hParent, QTreeWidget& widget, QTreeWidgetItem* pParent) {
    for (HTREEITEM h = hParent ? tree.GetChildItem(hParent) : tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h)) {
        const QString text = QString::fromUtf8(tree.GetItemText(h).GetString()).trimmed();
        auto* pItem = pParent ? new QTreeWidgetItem(pParent, QStringList{text}) : new QTreeWidgetItem(&widget, {text});
        Mirror(tree, h, widget, pItem);
        pItem->setExpanded((tree.GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED) != 0);
    }
}

// What a screen reader reads of a tree: its role and table, then per child its role, name, children, the
// row it stands for and whether it is expandable and expanded.
std::vector<std::string> Shape(QAccessibleInterface* pTree) {
    std::vector<std::string> shape;
    QAccessibleTableInterface* pTable = pTree->tableInterface();
    shape.push_back(
        "role " + std::to_string(pTree->role()) + " children " + std::to_string(pTree->childCount()) +
        (pTable ? " rows " + std::to_string(pTable->rowCount()) + " columns " + std::to_string(pTable->columnCount())
                : " no table"));
    for (int i = 0; i < pTree->childCount(); ++i) {
        QAccessibleInterface* pChild = pTree->child(i);
        if (!pChild) {
            shape.push_back(std::to_string(i) + " none");
            continue;
        }
        const QAccessible::State state = pChild->state();
        std::string line =
            std::to_string(i) + " role " + std::to_string(pChild->role()) + " '" +
            (pChild->role() == QAccessible::TreeItem ? pChild->text(QAccessible::Name).toStdString() : std::string()) +
            "' children " + std::to_string(pChild->childCount()) + " index " +
            std::to_string(pTree->indexOfChild(pChild)) + (state.expandable ? " expandable" : "") +
            (state.expandable && state.expanded ? " expanded" : "") + (state.invisible ? " invisible" : "");
        if (QAccessibleTableCellInterface* pCell = pChild->tableCellInterface()) {
            line += " cell " + std::to_string(pCell->rowIndex()) + "," + std::to_string(pCell->columnIndex());
            QAccessibleInterface* pAt = pTable ? pTable->cellAt(pCell->rowIndex(), pCell->columnIndex()) : nullptr;
            if (!pAt || pAt->text(QAccessible::Name) != pChild->text(QAccessible::Name))
                line += " not at its place";
            if (pCell->table() != pTree)
                line += " of another table";
        }
        shape.push_back(line);
    }
    return shape;
}

// The accessibility events sent while a test runs, as a screen reader would take them.
struct HeardEvent {
    QAccessible::Event type;
    QAccessible::Role role;
    std::string name;
    bool bExpandedChanged;
    bool bExpanded;
    bool bValid;
};
std::vector<HeardEvent> s_heard;

void Hear(QAccessibleEvent* pEvent) {
    QAccessibleInterface* pIface = pEvent->accessibleInterface();
    HeardEvent heard{pEvent->type(),
                     pIface ? pIface->role() : QAccessible::NoRole,
                     pIface ? pIface->text(QAccessible::Name).toStdString() : std::string(),
                     false,
                     false,
                     pIface && pIface->isValid()};
    if (pEvent->type() == QAccessible::StateChanged)
        heard.bExpandedChanged = static_cast<QAccessibleStateChangeEvent*>(pEvent)->changedStates().expanded;
    if (pIface && pIface->isValid())
        heard.bExpanded = pIface->state().expanded;
    s_heard.push_back(heard);
}

class TreeAccessibilityTest : public TreeEditTest {
protected:
    void SetUp() override {
        TreeEditTest::SetUp();
        s_heard.clear();
    }
    void TearDown() override {
        AfxSetAccessibilityEventHook(nullptr);
        TreeEditTest::TearDown();
    }
    // From now on the events are heard, as a screen reader hears them.
    void Listen() {
        s_heard.clear();
        AfxSetAccessibilityEventHook(&Hear);
    }
    std::vector<std::string> Heard(QAccessible::Event type) const {
        std::vector<std::string> heard;
        for (const HeardEvent& e : s_heard)
            if (e.type == type)
                heard.push_back(e.name + (e.bValid ? "" : " (gone)") +
                                (type == QAccessible::Focus && e.role != QAccessible::TreeItem ? " (not a row)" : ""));
        return heard;
    }
    QAccessibleInterface* OurTree() { return Accessible(m_pView->GetTreeCtrl()); }
    std::string CaretText() {
        HTREEITEM h = m_pView->GetTreeCtrl().GetSelectedItem();
        return h ? QString::fromUtf8(m_pView->GetTreeCtrl().GetItemText(h).GetString()).trimmed().toStdString() : "";
    }
    std::vector<std::string> SelectedRows() {
        std::vector<std::string> names;
        QAccessibleInterface* pTree = OurTree();
        for (int i = 0; i < pTree->childCount(); ++i)
            if (pTree->child(i)->state().selected)
                names.push_back(pTree->child(i)->text(QAccessible::Name).toStdString());
        return names;
    }
};

TEST_F(TreeAccessibilityTest, TheContextMenuIsPartOfTheApplicationWhileItIsOpenAndItsItemsAreNamedByTheirText) {
    Open();
    QAccessibleInterface* pApp = Accessible(qApp);
    const int nWindows = pApp->childCount();
    std::vector<std::string> names, keys;
    bool bSeen = false;
    // The menu is looked at once it is open, however long the right-click takes to open it.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        QWidget* pPopup = QApplication::activePopupWidget();
        if (!pPopup)
            return;
        poll.stop();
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
    poll.start();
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

TEST_F(TreeAccessibilityTest, TheTreeReadsAsAQtTreeWidgetWithTheSameRowsDrivenTheSameWay) {
    Open();
    m_pView->GetTreeCtrl().SetFocus();
    QTreeWidget reference;
    reference.setHeaderHidden(true);
    Mirror(m_pView->GetTreeCtrl(), nullptr, reference, nullptr);
    reference.resize(m_pView->GetTreeCtrl().GetWidget()->size());
    reference.doItemsLayout();
    QAccessibleInterface* pReference = Accessible(&reference);
    QAccessibleInterface* pOurs = OurTree();
    ASSERT_NE(pOurs, nullptr);
    EXPECT_EQ(Shape(pOurs), Shape(pReference));
    ASSERT_EQ(pOurs->role(), QAccessible::Tree);

    // The same keys in both, one after the other: the rows that show and their states stay alike, and the
    // caret stands where the reference's current row stands.
    struct Step {
        Qt::Key key;
        const char* caret;
    };
    for (const Step& step :
         {Step{Qt::Key_Down, "acme.lcf"}, Step{Qt::Key_Down, "Sales"}, Step{Qt::Key_Right, "Sales"},
          Step{Qt::Key_Down, "Ledger"}, Step{Qt::Key_Down, "alice"}, Step{Qt::Key_Left, "Sales"},
          Step{Qt::Key_Left, "Sales"}, Step{Qt::Key_Down, "Accounting"}, Step{Qt::Key_Plus, "Accounting"},
          Step{Qt::Key_Up, "Sales"}, Step{Qt::Key_Up, "acme.lcf"}, Step{Qt::Key_Asterisk, "acme.lcf"},
          Step{Qt::Key_Down, "Sales"}, Step{Qt::Key_Minus, "Sales"}, Step{Qt::Key_End, "bob"}}) {
        Type(step.key);
        QTest::keyClick(&reference, step.key);
        EXPECT_EQ(CaretText(), step.caret) << step.key;
        ASSERT_NE(reference.currentItem(), nullptr) << step.key;
        EXPECT_EQ(reference.currentItem()->text(0).toStdString(), step.caret) << step.key;
        EXPECT_EQ(Shape(pOurs), Shape(pReference)) << "after key " << step.key << " onto " << step.caret;
    }

    // After a change of mode the rows are those of the new mode, read alike again.
    ChooseMode(m_pView, 2);
    reference.clear();
    Mirror(m_pView->GetTreeCtrl(), nullptr, reference, nullptr);
    reference.doItemsLayout();
    EXPECT_EQ(Shape(OurTree()), Shape(pReference));
    EXPECT_EQ(OurTree()->childCount(), 5); // the header, the control file and three users
}

TEST_F(TreeAccessibilityTest, RowsAreSelectedAsTheyLookAndTheTreeTakesSeveral) {
    Open();
    EXPECT_TRUE(OurTree()->state().multiSelectable);
    Click(Item({"Sales"}));
    Type(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<std::string>{"Sales", "Accounting"}));
    Type(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<std::string>{"Sales", "Accounting", "Warehouse"}));
    EXPECT_EQ(OurTree()->tableInterface()->selectedRows(), (QList<int>{1, 2, 3}));
    Click(Item({"Accounting"}), Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<std::string>{"Sales", "Warehouse"}));
    EXPECT_EQ(OurTree()->tableInterface()->selectedRowCount(), 2);
    Click(Item({"Warehouse"}));
    EXPECT_EQ(SelectedRows(), (std::vector<std::string>{"Warehouse"}));
}

TEST_F(TreeAccessibilityTest, OpeningOrClosingARowByKeyTellsThatItsExpandedStateChanged) {
    Open();
    m_pView->GetTreeCtrl().SetFocus();
    Click(Item({"Sales"}));
    struct KeyCase {
        Qt::Key key;
        std::vector<std::string> changed; // "row expanded" or "row collapsed", as a reader then finds it
    };
    for (const KeyCase& c : {KeyCase{Qt::Key_Right, {"Sales expanded"}}, KeyCase{Qt::Key_Left, {"Sales collapsed"}},
                             KeyCase{Qt::Key_Plus, {"Sales expanded"}}, KeyCase{Qt::Key_Minus, {"Sales collapsed"}},
                             KeyCase{Qt::Key_Minus, {}}, KeyCase{Qt::Key_Up, {}},
                             KeyCase{Qt::Key_Asterisk, {"Sales expanded", "Accounting expanded", "Warehouse expanded"}},
                             KeyCase{Qt::Key_Left, {"acme.lcf collapsed"}}}) {
        Listen();
        Type(c.key);
        std::vector<std::string> changed;
        for (const HeardEvent& e : s_heard)
            if (e.type == QAccessible::StateChanged && e.bExpandedChanged)
                changed.push_back(e.name + (e.bExpanded ? " expanded" : " collapsed"));
        std::sort(changed.begin(), changed.end());
        std::vector<std::string> expected = c.changed;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(changed, expected) << "key " << c.key;
    }
}

TEST_F(TreeAccessibilityTest, TheFocusEventNamesTheCaretRowAndAModeSwitchRenamesTheTree) {
    Open();
    m_pView->GetTreeCtrl().GetWidget()->clearFocus();
    Listen();
    m_pView->GetTreeCtrl().SetFocus();
    QTest::qWait(500);
    m_session.Pump();
    ASSERT_TRUE(m_pView->GetTreeCtrl().GetWidget()->hasFocus());
    // Before any caret the tree taking the focus tells of no row (its focus child is where Down goes): the
    // first Down then moves the reader's focus to the file's row, which it speaks.
    EXPECT_EQ(OurTree()->focusChild(), OurTree()->child(1));
    EXPECT_EQ(Heard(QAccessible::Focus), std::vector<std::string>{});
    Listen();
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_End, Qt::Key_Home})
        Type(key);
    EXPECT_EQ(Heard(QAccessible::Focus),
              (std::vector<std::string>{"acme.lcf", "Sales", "Ledger", "Warehouse", "acme.lcf"}));
    EXPECT_EQ(OurTree()->focusChild()->text(QAccessible::Name).toStdString(), "acme.lcf");
    EXPECT_TRUE(OurTree()->focusChild()->state().focused);

    // Ctrl+PgDn switches to the infobases: the tree is renamed with them and the focus is on a row that lives.
    Type(Qt::Key_Down);
    Listen();
    Type(Qt::Key_PageDown, Qt::ControlModifier);
    QTest::qWait(500);
    m_session.Pump();
    EXPECT_EQ(m_pView->GetViewBy(), 1);
    EXPECT_EQ(OurTree()->text(QAccessible::Name).toStdString(), "Infobases");
    EXPECT_EQ(Heard(QAccessible::NameChanged), (std::vector<std::string>{"Infobases"}));
    // The tree, so that its new name is read, then the row within it.
    EXPECT_EQ(Heard(QAccessible::Focus), (std::vector<std::string>{"Infobases (not a row)", "acme.lcf"}));
    EXPECT_EQ(OurTree()->focusChild(), OurTree()->child(1));
    Listen();
    Type(Qt::Key_PageUp, Qt::ControlModifier);
    QTest::qWait(500);
    m_session.Pump();
    EXPECT_EQ(Heard(QAccessible::NameChanged), (std::vector<std::string>{"Licences"}));
    EXPECT_EQ(Heard(QAccessible::Focus), (std::vector<std::string>{"Licences (not a row)", "acme.lcf"}));
}

} // namespace

// A screen reader takes the nearest window above the focus as the window the user is in, and reads its title
// whenever that window becomes active again (as it does while a pop-up menu opens): between the tree and the
// main window there is no other window, the child frame is a pane named by its title.
TEST_F(TreeAccessibilityTest, TheMainWindowIsTheOnlyWindowAboveTheTreeAndTheChildFrameIsAPaneNamedByItsTitle) {
    Open();
    std::vector<std::string> windows;
    std::string pane;
    for (QAccessibleInterface* p = OurTree()->parent(); p && p->role() != QAccessible::Application; p = p->parent()) {
        if (p->role() == QAccessible::Window || p->role() == QAccessible::Dialog)
            windows.push_back(p->text(QAccessible::Name).toStdString());
        if (p->role() == QAccessible::Pane)
            pane = p->text(QAccessible::Name).toStdString();
        if (p->role() == QAccessible::LayeredPane)
            ADD_FAILURE() << "a layered pane above the tree";
    }
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0], m_session.MainFrame()->GetWidget()->windowTitle().toStdString());
    EXPECT_EQ(pane, m_pDoc->GetTitle().GetString());
    // The area of the child frames lists them as its children, each with the area as its parent's parent.
    QAccessibleInterface* pArea = Accessible(m_session.MainFrame()->GetWidget()->findChild<QMdiArea*>());
    ASSERT_NE(pArea, nullptr);
    ASSERT_EQ(pArea->childCount(), 1);
    EXPECT_EQ(pArea->child(0)->text(QAccessible::Name).toStdString(), pane);
    EXPECT_EQ(pArea->indexOfChild(pArea->child(0)), 0);
}

// With a screen reader, Qt delivers a key press only after the reader has seen it, while a menu bar's
// mnemonic opens its menu as the letter arrives: the Alt press of Alt+letter can come after the menu opened.
TEST_F(TreeAccessibilityTest, AnAltPressDeliveredAfterTheMnemonicItCameWithDoesNotCloseTheMenu) {
    Open();
    QWidget* pMain = m_session.MainFrame()->GetWidget();
    pMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pMain));
    QWindow* pWindow = pMain->windowHandle();
    // The Alt press arrives and is looked at as a shortcut; its delivery is held back.
    QKeyEvent arrival(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
    arrival.setTimestamp(1);
    QApplication::sendEvent(pWindow, &arrival);
    // The letter arrives and opens the File menu at once.
    QTest::simulateEvent(pWindow, true, Qt::Key_F, Qt::AltModifier, QStringLiteral("f"), false);
    QTest::simulateEvent(pWindow, false, Qt::Key_F, Qt::AltModifier, QStringLiteral("f"), false);
    QWidget* pMenu = QApplication::activePopupWidget();
    ASSERT_NE(qobject_cast<QMenu*>(pMenu), nullptr);
    // The held Alt press comes now, without its time, as Qt hands it on: the menu stays open.
    QKeyEvent late(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(pWindow, &late);
    m_session.Pump();
    EXPECT_EQ(QApplication::activePopupWidget(), pMenu);
    // An Alt pressed while the menu is open still closes it.
    QTest::keyClick(pMenu->windowHandle(), Qt::Key_Alt);
    m_session.Pump();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
