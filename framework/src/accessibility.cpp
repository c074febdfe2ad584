// What screen readers see of the framework's widgets where Qt's own accessible interfaces fall short: the
// tree's rows as a hierarchy with the selected look the program paints, tabs that report the focus only
// while the tab strip has it, toolbars without their hidden helper buttons, and pop-up menus as part of the
// application while they are open.
#include "accessibility.h"

#include <QAccessibleApplication>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolBar>
#include <vector>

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

class TreeAccessible : public QAccessibleWidget {
public:
    // The tree's direct children are only the top-level rows, those under the model's root. Deeper
    // rows are reached through the row interfaces, which the tree widget hands out through
    // AccessibleItem.
    explicit TreeAccessible(AfxTreeWidget* tree) : QAccessibleWidget(tree, QAccessible::Tree) {}
    AfxTreeWidget* Tree() const { return static_cast<AfxTreeWidget*>(widget()); }

    int childCount() const override { return int(Tree()->Model()->Root()->children.size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<AfxTreeNode*>& rows = Tree()->Model()->Root()->children;
        return index >= 0 && size_t(index) < rows.size() ? Tree()->AccessibleItem(rows[size_t(index)]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* row = dynamic_cast<const AfxTreeItemAccessible*>(child);
        // A nested row belongs to its parent row's interface, so it is not a child here. Without
        // this test its position among its siblings would be taken for a top-level index.
        if (!row || !row->isValid() || Tree()->ParentItem(row->Item()))
            return -1;
        return AfxRowOf(row->Item());
    }
    // The caret row is returned directly, whatever its depth, and only while the tree has the
    // keyboard focus.
    QAccessibleInterface* focusChild() const override {
        AfxTreeNode* caret = Tree()->Caret();
        return caret && Tree()->hasFocus() ? Tree()->AccessibleItem(caret) : nullptr;
    }
    // Takes screen coordinates and answers with the top-level ancestor of the row under the point.
    // The client then asks that row's childAt, which goes one level further down.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = Tree()->viewport()->mapFromGlobal(QPoint(x, y));
        AfxTreeNode* item = Tree()->ItemAt(local);
        if (!item)
            return nullptr;
        // The row under the point, reached through its ancestors as a client walks the hierarchy.
        while (Tree()->ParentItem(item))
            item = Tree()->ParentItem(item);
        return Tree()->AccessibleItem(item);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiSelectable = true;
        return s;
    }
    // A tree placed over a tab strip's display area is named by the current tab, as a person reads it.
    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        if (t != QAccessible::Name || !text.isEmpty() || !Tree()->parentWidget())
            return text;
        // geometry() is relative to each widget's parent, so the two rectangles share coordinates
        // when the strip's parent is a sibling of the tree. The first strip whose parent encloses
        // the tree gives the name.
        for (QTabBar* bar : Tree()->parentWidget()->findChildren<QTabBar*>())
            if (bar->currentIndex() >= 0 && bar->parentWidget() &&
                bar->parentWidget()->geometry().contains(Tree()->geometry()))
                return StripMnemonic(bar->tabText(bar->currentIndex()));
        return text;
    }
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

// Qt asks with the object's class name and then with those of its base classes, so a subclass is
// caught under the Qt name tested here. Returning null leaves the object to Qt's other factories.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (object == qApp && className == QLatin1String("QApplication"))
        return new ApplicationAccessible;
    // The name alone also matches ordinary tree views; the dynamic cast picks out the framework's
    // tree, and the others fall through to null.
    if (className == QLatin1String("QTreeView"))
        if (auto* tree = dynamic_cast<AfxTreeWidget*>(object))
            return new TreeAccessible(tree);
    if (className == QLatin1String("QTabBar"))
        return new TabBarAccessible(static_cast<QTabBar*>(object));
    if (className == QLatin1String("QToolBar"))
        return new ToolBarAccessible(static_cast<QToolBar*>(object));
    // This is a private Qt class, so it is matched by name and handled as a plain QWidget with the
    // separator role.
    if (className == QLatin1String("QToolBarSeparator"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Separator);
    return nullptr;
}

} // namespace

// ---- A row of the tree ------------------------------------------------------------------------------------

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
    if (!isValid())
        return nullptr;
    // A row without a parent row reports the tree itself, which matches TreeAccessible listing
    // just the top-level rows.
    if (AfxTreeNode* p = m_tree->ParentItem(m_item))
        return m_tree->AccessibleItem(p);
    return QAccessible::queryAccessibleInterface(m_tree.data());
}

QAccessibleInterface* AfxTreeItemAccessible::child(int index) const {
    if (!isValid() || index < 0 || size_t(index) >= m_item->children.size())
        return nullptr;
    return m_tree->AccessibleItem(m_item->children[size_t(index)]);
}

int AfxTreeItemAccessible::childCount() const {
    return isValid() ? int(m_item->children.size()) : 0;
}

int AfxTreeItemAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* row = dynamic_cast<const AfxTreeItemAccessible*>(child);
    // Only direct children count; for a deeper descendant AfxRowOf would give its position under
    // another row.
    if (!isValid() || !row || !row->isValid() || row->m_item->parent != m_item)
        return -1;
    return AfxRowOf(row->m_item);
}

QAccessibleInterface* AfxTreeItemAccessible::childAt(int x, int y) const {
    if (!isValid())
        return nullptr;
    // For rows A > B > C with the point on C, asking A climbs from C to B and returns B. If the
    // point is on A itself or outside its branch, the climb runs out of parents and the result is
    // null.
    AfxTreeNode* item = m_tree->ItemAt(m_tree->viewport()->mapFromGlobal(QPoint(x, y)));
    // The child of this row on the way down to the row under the point.
    while (item && item->parent != m_item)
        item = m_tree->ParentItem(item);
    return item ? m_tree->AccessibleItem(item) : nullptr;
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
    // Selection comes from the item's own TVIS_SELECTED bit, not from Qt's selection model.
    s.selected = (m_item->state & TVIS_SELECTED) != 0;
    // The same two conditions as TreeAccessible::focusChild, so the row named there also reports
    // itself focused.
    s.focused = m_item == m_tree->Caret() && m_tree->hasFocus();
    // A row without children gets none of the three flags, so it is not announced as collapsed.
    if (!m_item->children.empty()) {
        s.expandable = true;
        s.expanded = m_tree->IsExpanded(m_item);
        s.collapsed = !s.expanded;
    }
    // One collapsed ancestor at any level is enough to hide the row, even if its direct parent is
    // expanded.
    for (AfxTreeNode* p = m_tree->ParentItem(m_item); p; p = m_tree->ParentItem(p))
        if (!m_tree->IsExpanded(p))
            s.invisible = true;
    // Offscreen is kept for rows whose ancestors are all expanded but which are scrolled out of
    // the viewport.
    if (!s.invisible && !m_tree->viewport()->rect().intersects(m_tree->RowRect(m_item)))
        s.offscreen = true;
    return s;
}

void* AfxTreeItemAccessible::interface_cast(QAccessible::InterfaceType t) {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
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

void AfxInstallAccessibility() {
    static bool s_installed = false;
    if (s_installed)
        return;
    s_installed = true;
    // Has to happen before interfaces are requested, because Qt caches the interface it first
    // creates for an object.
    QAccessible::installFactory(&Factory);
}
