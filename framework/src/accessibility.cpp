// What screen readers see of the framework's widgets where Qt's own accessible interfaces fall short: the
// tree as Qt's tree views show themselves (a one-column table of the rows on show) with the selected look the
// program paints, child frames as panes of the main window, notice bars as notifications, tabs that report the focus
// only while the tab strip has it, toolbars without their hidden helper buttons, and pop-up menus as part of the
// application while they are open.
#include "accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleApplication>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolBar>
#include <algorithm>
#include <vector>

#include "afxaccess.h"
#include "tree_widget.h"

namespace {

// The first step drops each "&" that no other "&" follows: "&File" gives "File" and "R&&D" gives
// "R&D". The second step halves the pairs left by longer runs: "&&&x" becomes "&&x" and then "&x".
QString StripMnemonic(QString text) {
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text.replace(QLatin1String("&&"), QLatin1String("&"));
}

// Pop-up menus are top-level windows that Qt leaves out of the application's children.
std::vector<QWidget*> OpenPopupMenus() {
    std::vector<QWidget*> menus;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(w) && w->isVisible())
            menus.push_back(w);
    return menus;
}

// Appends the open pop-up menus after Qt's own children. With two windows and one open menu the
// count is 3 and index 2 is the menu. The menu list is rebuilt on each call, so an index holds
// only until a menu opens or closes.
class ApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(OpenPopupMenus().size()); }
    QAccessibleInterface* child(int index) const override {
        const int nWindows = QAccessibleApplication::childCount();
        // Negative indexes also go to Qt's implementation, so the subtraction below cannot go
        // negative.
        if (index < nWindows)
            return QAccessibleApplication::child(index);
        const std::vector<QWidget*> menus = OpenPopupMenus();
        const size_t i = size_t(index - nWindows);
        return i < menus.size() ? QAccessible::queryAccessibleInterface(menus[i]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const int i = QAccessibleApplication::indexOfChild(child);
        // Qt's own answer wins, and a null child leaves here before the loop below reads its
        // object.
        if (i >= 0 || !child)
            return i;
        const std::vector<QWidget*> menus = OpenPopupMenus();
        for (size_t k = 0; k < menus.size(); ++k)
            if (menus[k] == child->object())
                return QAccessibleApplication::childCount() + int(k);
        return -1;
    }
};

// ---- The tree ---------------------------------------------------------------------------------------------

// The tree's name, when it has none of its own: the current tab of a tab strip whose display area it covers.
QTabBar* NamingTabBar(const AfxTreeWidget* tree) {
    if (!tree->parentWidget())
        return nullptr;
    for (QTabBar* bar : tree->parentWidget()->findChildren<QTabBar*>())
        if (bar->parentWidget() && bar->parentWidget()->geometry().contains(tree->geometry()))
            return bar;
    return nullptr;
}

// The header of the tree's one column. Qt's tree views count their header among their children even while it
// is hidden, and the row indexes of their events count it too: the tree keeps it so.
class TreeHeaderAccessible : public QAccessibleInterface {
public:
    explicit TreeHeaderAccessible(AfxTreeWidget* tree) : m_tree(tree) {}

    bool isValid() const override { return m_tree; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_tree ? m_tree->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_tree.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return m_tree && t == QAccessible::Name
                   ? m_tree->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString()
                   : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!m_tree || !m_tree->header()->isVisible())
            return QRect();
        const QHeaderView* header = m_tree->header();
        return QRect(header->mapToGlobal(QPoint(header->sectionViewportPosition(0), 0)),
                     QSize(header->sectionSize(0), header->height()));
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (m_tree) {
            s.invisible = !m_tree->header()->isVisible();
            s.disabled = !m_tree->header()->isEnabled();
        }
        return s;
    }

private:
    QPointer<AfxTreeWidget> m_tree;
};

// The tree as Qt's tree view shows itself: a table of one column whose children are the header and then the
// rows on show, in display order, each a cell without children.
class TreeAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TreeAccessible(AfxTreeWidget* tree)
        : QAccessibleWidget(tree, QAccessible::Tree),
          m_header(QAccessible::registerAccessibleInterface(new TreeHeaderAccessible(tree))) {
        // A tree named by a tab strip's current tab is renamed with it.
        if (QTabBar* bar = NamingTabBar(tree))
            QObject::connect(bar, &QTabBar::currentChanged, tree, [tree]() {
                if (!tree->accessibleName().isEmpty() || !AfxAccessibilityListening())
                    return;
                QAccessibleEvent ev(tree, QAccessible::NameChanged);
                AfxSendAccessibilityEvent(&ev);
            });
    }
    ~TreeAccessible() override { QAccessible::deleteAccessibleInterface(m_header); }
    AfxTreeWidget* Tree() const { return static_cast<AfxTreeWidget*>(widget()); }

    int childCount() const override { return 1 + int(Tree()->VisibleRows().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index == 0)
            return QAccessible::accessibleInterface(m_header);
        return cellAt(index - 1, 0);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        if (child == QAccessible::accessibleInterface(m_header))
            return 0;
        const auto* row = dynamic_cast<const AfxTreeItemAccessible*>(child);
        if (!row || !row->isValid() || row->table() != this)
            return -1;
        const int nRow = Tree()->VisibleRowOf(row->Item());
        return nRow < 0 ? -1 : nRow + 1;
    }
    QAccessibleInterface* focusChild() const override {
        return Tree()->hasFocus() ? Tree()->AccessibleItem(Tree()->FocusRow()) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        return Tree()->AccessibleItem(Tree()->ItemAt(Tree()->viewport()->mapFromGlobal(QPoint(x, y))));
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiSelectable = true;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        if (t != QAccessible::Name || !text.isEmpty())
            return text;
        if (QTabBar* bar = NamingTabBar(Tree()); bar && bar->currentIndex() >= 0)
            return StripMnemonic(bar->tabText(bar->currentIndex()));
        return text;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The table of rows.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        const std::vector<AfxTreeNode*>& rows = Tree()->VisibleRows();
        if (column != 0 || row < 0 || size_t(row) >= rows.size())
            return nullptr;
        return Tree()->AccessibleItem(rows[size_t(row)]);
    }
    int columnCount() const override { return 1; }
    int rowCount() const override { return int(Tree()->VisibleRows().size()); }
    QString columnDescription(int) const override { return text(QAccessible::Name); }
    QString rowDescription(int) const override { return QString(); }
    int selectedCellCount() const override { return int(SelectedRows().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (int row : SelectedRows())
            cells.push_back(cellAt(row, 0));
        return cells;
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(SelectedRows().size()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return SelectedRows(); }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override {
        QAccessibleInterface* cell = cellAt(row, 0);
        return cell && cell->state().selected;
    }
    // The selection is the program's own (Shift, Ctrl and the caret): a client does not change it.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    QList<int> SelectedRows() const {
        QList<int> rows;
        const std::vector<AfxTreeNode*>& shown = Tree()->VisibleRows();
        for (size_t k = 0; k < shown.size(); ++k)
            if (Tree()->IsHighlighted(shown[k]))
                rows.push_back(int(k));
        return rows;
    }

    QAccessible::Id m_header;
};

// ---- Tabs -------------------------------------------------------------------------------------------------

class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Stands for a position in the strip, not for a particular tab: if tabs are moved or removed,
    // the same object describes whichever tab now has this index.
    TabAccessible(QTabBar* bar, int index) : m_bar(bar), m_index(index) {}

    // Turns false when the strip is destroyed, which clears the QPointer, or when the strip has
    // too few tabs for this index. It can become true again when tabs are added.
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    // A tab is not a QObject, so TabBarAccessible has to recognise its children by interface
    // pointer rather than by object.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_bar.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return QString();
        if (t == QAccessible::Name) {
            return StripMnemonic(m_bar->tabText(m_index));
        }
        if (t == QAccessible::Description)
            return m_bar->tabToolTip(m_index);
        return QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return QRect();
        const QRect r = m_bar->tabRect(m_index);
        // tabRect is in the strip's coordinates while accessibility clients expect screen
        // coordinates; only the corner is mapped, since the size stays the same.
        return QRect(m_bar->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        const bool current = m_bar->currentIndex() == m_index;
        s.selected = current;
        // The current tab has the focus only while the tab strip itself has it.
        s.focused = current && m_bar->hasFocus();
        s.disabled = !m_bar->isTabEnabled(m_index);
        s.invisible = !m_bar->isVisible() || !m_bar->isTabVisible(m_index);
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The cast is required: with two base classes the action part lies at a different address
        // from the object, and the void pointer carries no type to correct it later.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // Pressing a tab selects it; an interface whose index no longer exists ignores the action.
        if (name == pressAction() && isValid())
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> m_bar;
    int m_index;
};

// Creates the interfaces of its tabs on demand and keeps their ids in m_ids, where position i
// belongs to tab i. Qt's accessibility cache holds the interfaces themselves.
class TabBarAccessible : public QAccessibleWidget {
public:
    explicit TabBarAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TabBarAccessible() override {
        // Registered interfaces stay in Qt's cache until they are deleted by id, so the strip
        // removes those it created.
        for (QAccessible::Id id : m_ids)
            QAccessible::deleteAccessibleInterface(id);
    }
    QTabBar* Bar() const { return static_cast<QTabBar*>(widget()); }

    int childCount() const override { return Bar()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= Bar()->count())
            return nullptr;
        // Fills the gap up to the requested index, so that ids and tab positions stay aligned:
        // asking for tab 2 first creates tabs 0, 1 and 2. The list does not shrink when tabs go;
        // the bounds check above hides the extra entries, and they are used again if the tabs come
        // back.
        while (int(m_ids.size()) <= index)
            m_ids.push_back(QAccessible::registerAccessibleInterface(new TabAccessible(Bar(), int(m_ids.size()))));
        return QAccessible::accessibleInterface(m_ids[size_t(index)]);
    }
    // Searches only the interfaces handed out so far and creates none.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (size_t i = 0; i < m_ids.size(); ++i)
            if (QAccessible::accessibleInterface(m_ids[i]) == child)
                return int(i);
        return -1;
    }
    QAccessibleInterface* focusChild() const override {
        // With no current tab the index is -1, for which child returns null.
        return Bar()->hasFocus() ? child(Bar()->currentIndex()) : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        // The strip is named by its current tab, as Qt names it.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return child(Bar()->currentIndex()) ? child(Bar()->currentIndex())->text(t) : QString();
        return QAccessibleWidget::text(t);
    }

private:
    // Mutable because the const method child adds to it.
    mutable std::vector<QAccessible::Id> m_ids;
};

// ---- Toolbars ---------------------------------------------------------------------------------------------

// A toolbar lists the controls it shows; the hidden helpers (the overflow button while everything fits)
// stay out of it.
class ToolBarAccessible : public QAccessibleWidget {
public:
    explicit ToolBarAccessible(QToolBar* bar) : QAccessibleWidget(bar, QAccessible::ToolBar) {}

    // The count, child and indexOfChild all work on a fresh Shown list, so indexes shift as soon
    // as a control is shown or hidden.
    int childCount() const override { return int(Shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<QWidget*> shown = Shown();
        return index >= 0 && size_t(index) < shown.size() ? QAccessible::queryAccessibleInterface(shown[size_t(index)])
                                                          : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<QWidget*> shown = Shown();
        for (size_t i = 0; i < shown.size(); ++i)
            if (child && shown[i] == child->object())
                return int(i);
        return -1;
    }

private:
    // Takes direct child widgets in child-list order and leaves out separate windows and menus.
    // isHidden looks at the control's own hidden state, so controls stay listed when only an
    // ancestor of the toolbar is hidden.
    std::vector<QWidget*> Shown() const {
        std::vector<QWidget*> shown;
        for (QObject* o : widget()->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && !qobject_cast<QMenu*>(w) && !w->isHidden())
                shown.push_back(w);
        return shown;
    }
};

// ---- Child frames -----------------------------------------------------------------------------------------

// A child frame is a pane of the main window named by its title, not a window of its own: screen readers take
// the nearest window above the focus as the one the user is in, and with a window between the main window and
// the tree every activation of the main window (a pop-up menu opening, a box closing) read out its title as a
// change of window before what really changed.
class ChildFrameAccessible : public QAccessibleWidget {
public:
    explicit ChildFrameAccessible(QMdiSubWindow* sub) : QAccessibleWidget(sub, QAccessible::Pane) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->windowTitle().remove(QLatin1String("[*]"));
        return QAccessibleWidget::text(t);
    }
};

// The area that holds the child frames only lays them out: it is no layer of its own to a screen reader (Qt
// reports it as a layered pane, read out each time the focus comes back from a menu).
class ChildFrameAreaAccessible : public QAccessibleWidget {
public:
    explicit ChildFrameAreaAccessible(QMdiArea* area) : QAccessibleWidget(area, QAccessible::Client) {}
    QMdiArea* Area() const { return static_cast<QMdiArea*>(widget()); }

    int childCount() const override { return int(Area()->subWindowList().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QMdiSubWindow*> subs = Area()->subWindowList();
        return index >= 0 && index < subs.size() ? QAccessible::queryAccessibleInterface(subs[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? int(Area()->subWindowList().indexOf(qobject_cast<QMdiSubWindow*>(child->object()))) : -1;
    }
};

// ---- The notice bar --------------------------------------------------------------------------------------

// The bar a frame shows above its view to tell of something that happened elsewhere is a notification:
// screen readers read it out as it appears. So is the status bar's announcer of a pane's new text.
class NoticeBarAccessible : public QAccessibleWidget {
public:
    explicit NoticeBarAccessible(QWidget* bar) : QAccessibleWidget(bar, QAccessible::Notification) {}
};

// When a file has several windows each shows the bar, and the news would be read out once per window: only the
// active window's bar is the notification, the others' are plain panels of their windows (read on Tab).
class FrameNoticeBarAccessible : public QAccessibleWidget {
public:
    explicit FrameNoticeBarAccessible(QWidget* bar) : QAccessibleWidget(bar, QAccessible::Notification) {}

    QAccessible::Role role() const override {
        QMdiSubWindow* frame = nullptr;
        for (QWidget* w = widget()->parentWidget(); w && !frame; w = w->parentWidget())
            frame = qobject_cast<QMdiSubWindow*>(w);
        QMdiArea* area = frame ? frame->mdiArea() : nullptr;
        const bool bActive = !area || !area->currentSubWindow() || area->currentSubWindow() == frame;
        return bActive ? QAccessible::Notification : QAccessible::Pane;
    }
};

// A combo box that offers a fixed list, named by its label and the entry it shows ("Access level: Level 1"), so
// that a screen reader tells both at a Tab stop, with the entry's index as its value, so that an entry chosen
// with the arrows is told as a value change: Qt 6.4's bridge gives combo boxes no selection a screen reader could
// follow, and Qt's own interface leaves the entry out of what is read. The label is part of the name, so it is
// not given again as a relation. An editable combo box is read through its edit field, as Qt has it.
class ComboBoxAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ComboBoxAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    int childCount() const override { return int(Children().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<QWidget*> children = Children();
        return index >= 0 && size_t(index) < children.size()
                   ? QAccessible::queryAccessibleInterface(children[size_t(index)])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<QWidget*> children = Children();
        const auto it = std::find(children.begin(), children.end(), child ? child->object() : nullptr);
        return it == children.end() ? -1 : int(it - children.begin());
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return Combo()->currentText();
        if (t != QAccessible::Name || Combo()->isEditable())
            return QAccessibleWidget::text(t);
        const QString label = QAccessibleWidget::text(QAccessible::Name);
        const QString entry = Combo()->currentText();
        if (label.isEmpty() || entry.isEmpty())
            return label.isEmpty() ? entry : label;
        return label + QLatin1Char(' ') + entry;
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        if (Combo()->isEditable())
            return QAccessibleWidget::relations(match);
        return QAccessibleWidget::relations(QAccessible::Relation(match & ~QAccessible::Label));
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // While the list is open it is expanded; closed, nothing is said of it.
        if (Combo()->view() && Combo()->view()->isVisible())
            s.expandable = s.expanded = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return Combo()->isEditable() ? nullptr : static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << QAccessibleActionInterface::showMenuAction();
    }
    void doAction(const QString& name) override {
        if (name == QAccessibleActionInterface::showMenuAction())
            Combo()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

    QVariant currentValue() const override { return Combo()->currentIndex(); }
    void setCurrentValue(const QVariant& value) override { Combo()->setCurrentIndex(value.toInt()); }
    QVariant maximumValue() const override { return std::max(0, Combo()->count() - 1); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
    // The list, and the edit field of an editable combo box.
    std::vector<QWidget*> Children() const {
        std::vector<QWidget*> children;
        if (Combo()->view())
            children.push_back(Combo()->view());
        if (Combo()->lineEdit())
            children.push_back(Combo()->lineEdit());
        return children;
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (object == qApp && className == QLatin1String("QApplication"))
        return new ApplicationAccessible;
    if (className == QLatin1String("QTreeView"))
        if (auto* tree = dynamic_cast<AfxTreeWidget*>(object))
            return new TreeAccessible(tree);
    if (className == QLatin1String("QTabBar"))
        return new TabBarAccessible(static_cast<QTabBar*>(object));
    if (className == QLatin1String("QLabel") && object->objectName() == QLatin1String(kAfxAnnouncerName))
        return new NoticeBarAccessible(static_cast<QWidget*>(object));
    if (className == QLatin1String("QFrame") && object->objectName() == QLatin1String(kAfxNoticeBarName))
        return new FrameNoticeBarAccessible(static_cast<QWidget*>(object));
    if (className == QLatin1String("QMdiArea"))
        return new ChildFrameAreaAccessible(static_cast<QMdiArea*>(object));
    if (className == QLatin1String("QMdiSubWindow"))
        return new ChildFrameAccessible(static_cast<QMdiSubWindow*>(object));
    if (className == QLatin1String("QToolBar"))
        return new ToolBarAccessible(static_cast<QToolBar*>(object));
    if (className == QLatin1String("QComboBox"))
        return new ComboBoxAccessible(static_cast<QComboBox*>(object));
    if (className == QLatin1String("QToolBarSeparator"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Separator);
    return nullptr;
}

} // namespace

// ---- A row of the tree ------------------------------------------------------------------------------------

namespace {
AccessibilityEventHook s_eventHook = nullptr;
}

AccessibilityEventHook AfxSetAccessibilityEventHook(AccessibilityEventHook hook) {
    AccessibilityEventHook previous = s_eventHook;
    s_eventHook = hook;
    return previous;
}

bool AfxAccessibilityListening() {
    return s_eventHook || QAccessible::isActive();
}

namespace {

// Qt 6.4's bridge to the Linux accessibility bus passes on the changes of some states only (checked, enabled,
// focused, selected, active): the change of a row's expanded state is sent here the way the bridge sends the
// others, on the bridge's own connection, so that a screen reader says "expanded" or "collapsed".
void SendExpandedOverAtSpi(QAccessibleInterface* iface) {
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!iface || !iface->isValid() || !bus.isConnected())
        return;
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(iface));
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    QDBusArgument application;
    application.beginStructure();
    application << bus.baseService() << QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"));
    application.endStructure();
    signal.setArguments({QStringLiteral("expanded"), iface->state().expanded ? 1 : 0, 0,
                         QVariant::fromValue(QDBusVariant(QVariant(0))), QVariant::fromValue(application)});
    bus.send(signal);
}

} // namespace

void AfxSendAccessibilityEvent(QAccessibleEvent* pEvent) {
    if (s_eventHook)
        s_eventHook(pEvent);
    if (!QAccessible::isActive())
        return;
    QAccessible::updateAccessibility(pEvent);
    if (pEvent->type() == QAccessible::StateChanged &&
        static_cast<QAccessibleStateChangeEvent*>(pEvent)->changedStates().expanded)
        SendExpandedOverAtSpi(pEvent->accessibleInterface());
}

AfxTreeItemAccessible::AfxTreeItemAccessible(AfxTreeWidget* tree, AfxTreeNode* item) : m_tree(tree), m_item(item) {}

// The tree pointer clears itself when the widget is destroyed, but the item pointer is raw and
// does not. The interface must therefore not be used after its node has been deleted.
bool AfxTreeItemAccessible::isValid() const {
    return m_tree && m_item;
}
QObject* AfxTreeItemAccessible::object() const {
    return nullptr;
}
QWindow* AfxTreeItemAccessible::window() const {
    return m_tree ? m_tree->window()->windowHandle() : nullptr;
}

QAccessibleInterface* AfxTreeItemAccessible::parent() const {
    return m_tree ? QAccessible::queryAccessibleInterface(m_tree.data()) : nullptr;
}

QAccessibleInterface* AfxTreeItemAccessible::child(int) const {
    return nullptr;
}

int AfxTreeItemAccessible::childCount() const {
    return 0;
}

int AfxTreeItemAccessible::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

QAccessibleInterface* AfxTreeItemAccessible::childAt(int, int) const {
    return nullptr;
}

QAccessibleInterface* AfxTreeItemAccessible::focusChild() const {
    return nullptr;
}

QString AfxTreeItemAccessible::text(QAccessible::Text t) const {
    if (!isValid() || t != QAccessible::Name)
        return QString();
    // The leading space that sorts infobases first is not read out.
    const std::string& label = m_tree->TextOf(m_item);
    // Converts by explicit length, and trimmed() removes white space at both ends, not just the
    // leading space.
    return QString::fromUtf8(label.data(), qsizetype(label.size())).trimmed();
}

void AfxTreeItemAccessible::setText(QAccessible::Text, const QString&) {}

QRect AfxTreeItemAccessible::rect() const {
    if (!isValid())
        return QRect();
    const QRect r = m_tree->RowRect(m_item);
    // An empty row rectangle gives a null result rather than a zero-sized rectangle at a real
    // screen position.
    if (r.isEmpty())
        return QRect();
    return QRect(m_tree->viewport()->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::Role AfxTreeItemAccessible::role() const {
    return QAccessible::TreeItem;
}

QAccessible::State AfxTreeItemAccessible::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    s.selectable = true;
    s.focusable = true;
    s.selected = m_tree->IsHighlighted(m_item);
    s.focused = m_item == m_tree->FocusRow() && m_tree->hasFocus();
    if (!m_item->children.empty()) {
        s.expandable = true;
        s.expanded = m_tree->IsExpanded(m_item);
    }
    if (m_tree->VisibleRowOf(m_item) < 0)
        s.invisible = true;
    else if (!m_tree->viewport()->rect().intersects(m_tree->RowRect(m_item)))
        s.offscreen = true;
    return s;
}

void* AfxTreeItemAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    if (t == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

bool AfxTreeItemAccessible::isSelected() const {
    return isValid() && m_tree->IsHighlighted(m_item);
}
QList<QAccessibleInterface*> AfxTreeItemAccessible::columnHeaderCells() const {
    QAccessibleInterface* tree = parent();
    return tree ? QList<QAccessibleInterface*>{tree->child(0)} : QList<QAccessibleInterface*>{};
}
QList<QAccessibleInterface*> AfxTreeItemAccessible::rowHeaderCells() const {
    return {};
}
int AfxTreeItemAccessible::columnIndex() const {
    return 0;
}
int AfxTreeItemAccessible::rowIndex() const {
    return isValid() ? m_tree->VisibleRowOf(m_item) : -1;
}
int AfxTreeItemAccessible::columnExtent() const {
    return 1;
}
int AfxTreeItemAccessible::rowExtent() const {
    return 1;
}
QAccessibleInterface* AfxTreeItemAccessible::table() const {
    return parent();
}

QStringList AfxTreeItemAccessible::actionNames() const {
    QStringList names{QAccessibleActionInterface::pressAction()};
    // Toggling is offered only where there is something to expand or collapse.
    if (isValid() && !m_item->children.empty())
        names << QAccessibleActionInterface::toggleAction();
    return names;
}

// Pressing moves the caret with the code for a mouse selection, and toggling flips the expansion;
// other action names do nothing.
void AfxTreeItemAccessible::doAction(const QString& name) {
    if (!isValid())
        return;
    if (name == QAccessibleActionInterface::pressAction())
        m_tree->MoveCaret(m_item, TVC_BYMOUSE);
    else if (name == QAccessibleActionInterface::toggleAction())
        m_tree->SetExpanded(m_item, TVE_TOGGLE);
}

QStringList AfxTreeItemAccessible::keyBindingsForAction(const QString&) const {
    return {};
}

// ---- A frame filling its controls before it shows ---------------------------------------------------------

namespace {
QAccessible::UpdateHandler s_nextHandler = nullptr;
int s_hiddenFills = 0;

// Qt tells of every change of a control's text and caret, also of a control not yet on show. A screen reader
// handles those changes late, when the focus has already come to the new frame; it then finds the first field
// focused, takes it as the focus without a word, and the focus event that follows brings nothing new: the
// frame would open silent. A control that is not on show has nothing to tell yet; what it holds is read when
// it shows and takes the focus.
bool IsFillOfAHiddenControl(QAccessible::Event type) {
    switch (type) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    // A list filled before it shows: nothing for the bridge either (Qt has brought the list's own cache up to
    // date before any handler runs; passing it on once more would do that twice).
    case QAccessible::TableModelChanged:
        return true;
    default:
        return false;
    }
}

void LeaveOutHiddenControls(QAccessibleEvent* pEvent) {
    if (auto* w = qobject_cast<QWidget*>(pEvent->object());
        w && !w->isVisible() && IsFillOfAHiddenControl(pEvent->type()))
        return;
    // Anything else goes on as it would have: to the handler that was there before, else to Qt's bridge, which
    // is reached only through Qt's own way in with no handler installed.
    if (s_nextHandler) {
        s_nextHandler(pEvent);
        return;
    }
    QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(pEvent);
    QAccessible::installUpdateHandler(self);
}
} // namespace

AfxHiddenFill::AfxHiddenFill() {
    if (s_hiddenFills++ == 0)
        s_nextHandler = QAccessible::installUpdateHandler(&LeaveOutHiddenControls);
}

AfxHiddenFill::~AfxHiddenFill() {
    if (--s_hiddenFills == 0)
        QAccessible::installUpdateHandler(s_nextHandler);
}

void AfxInstallAccessibility() {
    static bool s_installed = false;
    if (s_installed)
        return;
    s_installed = true;
    // Has to happen before interfaces are requested, because Qt caches the interface it first
    // creates for an object.
    QAccessible::installFactory(&Factory);
}
