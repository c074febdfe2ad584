#include "tree_widget.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "accessibility.h"
#include "afx_bridge.h"
#include "cimagelist.h"
#include "text_order.h"
#include "tree_delegate.h"

namespace {

// Scroll requests sent to the tree (WM_VSCROLL), as the tree control takes them.
bool TreeProc(QWidget* w, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    auto* tree = dynamic_cast<AfxTreeWidget*>(w);
    if (!tree || message != WM_VSCROLL)
        return false;
    // The low word of wParam is the scroll code. Codes that ScrollBy has no case for scroll
    // nothing, yet the message still counts as handled.
    tree->ScrollBy(LOWORD(wParam));
    result = 0;
    return true;
}

// The first place among the children whose text sorts after this label's: equal texts keep their insertion
// order. Entries mostly come in order already, so the last child is asked first.
size_t SortedPlace(const AfxTreeLabels& labels, const AfxTreeNode* parent, const AfxTreeLabels::Label& label) {
    const std::vector<uint32_t>& children = parent->childLabels;
    const auto order = [&](uint32_t child) {
        return AfxTreeLabels::Compare(label, labels[child & ~kLabelHasChildren]);
    };
    size_t pos = children.size();
    if (!children.empty() && order(children.back()) < 0)
        pos = size_t(std::upper_bound(children.begin(), children.end(), 0,
                                      [&](int, uint32_t child) { return order(child) < 0; }) -
                     children.begin());
    // The neighbours of a sorted place are in order (they are, while every sibling came in sorted).
    Q_ASSERT_X(pos == 0 || order(children[pos - 1]) >= 0, "SortedPlace", "the sibling before sorts after the item");
    Q_ASSERT_X(pos == children.size() || order(children[pos]) < 0, "SortedPlace",
               "the sibling after sorts before the item");
    return pos;
}

// The sorted place for a new label of the child at row `row`, counted among its siblings without it (they stay
// in order without it).
size_t SortedPlaceOf(const AfxTreeLabels& labels, const AfxTreeNode* parent, size_t row,
                     const AfxTreeLabels::Label& label) {
    const std::vector<uint32_t>& children = parent->childLabels;
    const auto after = [&](int, uint32_t child) {
        return AfxTreeLabels::Compare(label, labels[child & ~kLabelHasChildren]) < 0;
    };
    const auto before = std::upper_bound(children.begin(), children.begin() + ptrdiff_t(row), 0, after);
    if (before != children.begin() + ptrdiff_t(row))
        return size_t(before - children.begin());
    return size_t(std::upper_bound(children.begin() + ptrdiff_t(row) + 1, children.end(), 0, after) -
                  children.begin()) -
           1;
}

// After a rebuild, how long the tree's own focus is told before its focused row's.
constexpr int kRowFocusDelayMs = 300;

} // namespace

AfxTreeWidget::AfxTreeWidget(QWidget* parent, DWORD dwStyle)
    : QTreeView(parent), m_model(new AfxTreeModel(this)), m_find(*m_model), m_style(dwStyle) {
    // Connected before the view's own handlers: the first row on show is noted while the rows are as it saw them.
    const auto changing = [this]() {
        KeepTopRow();
        ++m_rowsChanging;
    };
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, changing);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeMoved, this, changing);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, changing](const QModelIndex& under, int first, int last) {
                changing();
                TopRowGoes(under, first, last);
            });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this]() {
        // A tree emptied is built anew: nothing on show stays.
        m_topRow = nullptr;
        m_topRowKept = false;
        ++m_rowsChanging;
    });
    setModel(m_model);
    // After the view's own handlers.
    const auto changed = [this]() { --m_rowsChanging; };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(m_model, &QAbstractItemModel::modelReset, this, changed);
    header()->hide();
    // The selected look is the items' own state (SetSelectedLook), never Qt's selection.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setSortingEnabled(false);
    setUniformRowHeights(true);
    setRootIsDecorated((dwStyle & TVS_LINESATROOT) != 0);
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    setItemDelegate(new AfxTreeDelegate(this));
    static bool s_registered = (AfxRegisterClassProc("SysTreeView32", &TreeProc), true);
    (void)s_registered;
    connect(this, &QTreeView::expanded, [this](const QModelIndex& index) {
        if (AfxTreeNode* node = m_model->NodeOf(index))
            node->state |= TVIS_EXPANDED;
        NotifyExpanded(index);
    });
    connect(this, &QTreeView::collapsed, [this](const QModelIndex& index) {
        if (AfxTreeNode* node = m_model->NodeOf(index))
            node->state &= ~TVIS_EXPANDED;
        NotifyExpanded(index);
    });
    // The rows on show are counted again after any change of the rows.
    const auto recount = [this]() { m_visibleRowsCounted = false; };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, recount);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, recount);
    connect(m_model, &QAbstractItemModel::modelReset, this, recount);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, recount);
}

AfxTreeWidget::~AfxTreeWidget() {
    // The accessible objects refer to nodes, so they go before the model does.
    ForgetAccessible(nullptr);
    delete m_model; // while the view can still take note of it
}

void AfxTreeWidget::doItemsLayout() {
    if (!updatesEnabled()) {
        scheduleDelayedItemsLayout();
        return;
    }
    QTreeView::doItemsLayout();
    PlaceTopRow();
}

void AfxTreeWidget::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (m_rowsChanging)
        return;
    SettleTopRow();
    QTreeView::scrollTo(index, hint);
}

void AfxTreeWidget::KeepTopRow() {
    if (m_topRowKept || m_rowsChanging || !updatesEnabled())
        return;
    const QModelIndex top = indexAt(QPoint(0, 0)); // lays out first what waits to be laid out
    m_topRow = m_model->NodeOf(top);
    m_topRowY = top.isValid() ? visualRect(top).top() : 0;
    m_topRowKept = true;
    QTimer::singleShot(0, this, [this]() { SettleTopRow(); });
}

void AfxTreeWidget::TopRowGoes(const QModelIndex& parentIndex, int first, int last) {
    if (!m_topRow)
        return;
    AfxTreeNode* root = m_model->Root();
    AfxTreeNode* parent = parentIndex.isValid() ? m_model->NodeOf(parentIndex) : root;
    const AfxTreeNode* child = m_topRow;
    while (child && child->parent != parent)
        child = child->parent;
    if (!child || AfxRowOf(child) < first || AfxRowOf(child) > last)
        return;
    // The row after those that go takes its place, else the last row on show before them.
    AfxTreeNode* next = size_t(last) + 1 < parent->children.size() ? parent->children[size_t(last) + 1] : nullptr;
    for (AfxTreeNode* up = parent; !next && up != root; up = up->parent) {
        const size_t row = size_t(AfxRowOf(up)) + 1;
        next = row < up->parent->children.size() ? up->parent->children[row] : nullptr;
    }
    if (!next && first > 0) {
        next = parent->children[size_t(first) - 1];
        while (!next->children.empty() && IsExpanded(next))
            next = next->children.back();
    } else if (!next && parent != root) {
        next = parent;
    }
    m_topRow = next;
}

void AfxTreeWidget::SettleTopRow() {
    if (!m_topRowKept || m_rowsChanging || !updatesEnabled())
        return;
    executeDelayedItemsLayout(); // which puts the row back when it lays out
    PlaceTopRow();
}

void AfxTreeWidget::PlaceTopRow() {
    if (!m_topRowKept || m_rowsChanging)
        return;
    m_topRowKept = false;
    const AfxTreeNode* top = std::exchange(m_topRow, nullptr);
    if (!top)
        return;
    for (const AfxTreeNode* p = top->parent; p && p != m_model->Root(); p = p->parent)
        if (!IsExpanded(p))
            return;
    const QModelIndex index = m_model->IndexOf(top);
    const int dy = visualRect(index).top() - m_topRowY;
    if (dy == 0)
        return;
    const int step = verticalScrollMode() == QAbstractItemView::ScrollPerItem ? std::max(1, rowHeight(index)) : 1;
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy / step);
}

AfxTreeNode* AfxTreeWidget::FirstItem() const {
    const AfxTreeNode* root = m_model->Root();
    return root->children.empty() ? nullptr : root->children.front();
}

// Makes the accessible object of an item when it is first asked for and keeps its id in
// m_accessible, so later calls give the same object. QAccessible owns the registered object until
// ForgetAccessible deletes it. Null and the hidden root give null.
QAccessibleInterface* AfxTreeWidget::AccessibleItem(AfxTreeNode* item) {
    if (!item || item == m_model->Root())
        return nullptr;
    auto it = m_accessible.find(item);
    if (it == m_accessible.end())
        it = m_accessible.insert(item, QAccessible::registerAccessibleInterface(new AfxTreeItemAccessible(this, item)));
    return QAccessible::accessibleInterface(it.value());
}

// Drops the accessible objects of the item and of everything below it, or of the whole tree for
// null. It finds them by following parent pointers, so it must run while the nodes are still
// linked.
void AfxTreeWidget::ForgetAccessible(AfxTreeNode* item) {
    if (m_accessible.isEmpty())
        return;
    if (!item) {
        for (QAccessible::Id id : std::as_const(m_accessible))
            QAccessible::deleteAccessibleInterface(id);
        m_accessible.clear();
        return;
    }
    for (auto it = m_accessible.begin(); it != m_accessible.end();)
        if (IsWithin(it.key(), item)) {
            QAccessible::deleteAccessibleInterface(it.value());
            // erase gives the next entry, so the iterator is stepped on only in the other branch.
            it = m_accessible.erase(it);
        } else {
            ++it;
        }
}

const std::vector<AfxTreeNode*>& AfxTreeWidget::VisibleRows() const {
    if (m_visibleRowsCounted)
        return m_visibleRows;
    m_visibleRows.clear();
    m_visibleRowOf.clear();
    // Depth first, each parent before its children, into the children of expanded rows only.
    const std::vector<AfxTreeNode*>& top = m_model->Root()->children;
    std::vector<AfxTreeNode*> pending(top.rbegin(), top.rend());
    while (!pending.empty()) {
        AfxTreeNode* item = pending.back();
        pending.pop_back();
        m_visibleRowOf.insert(item, int(m_visibleRows.size()));
        m_visibleRows.push_back(item);
        if (!item->children.empty() && IsExpanded(item))
            pending.insert(pending.end(), item->children.rbegin(), item->children.rend());
    }
    m_visibleRowsCounted = true;
    return m_visibleRows;
}

int AfxTreeWidget::VisibleRowOf(const AfxTreeNode* item) const {
    VisibleRows();
    return m_visibleRowOf.value(item, -1);
}

void AfxTreeWidget::NotifySelected(AfxTreeNode* item) {
    if (!item || !AfxAccessibilityListening())
        return;
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent ev(AccessibleItem(item), changed);
    AfxSendAccessibilityEvent(&ev);
}

void AfxTreeWidget::NotifyFocus(AfxTreeNode* item) {
    if (!item || !hasFocus() || !AfxAccessibilityListening())
        return;
    QAccessibleEvent ev(AccessibleItem(item), QAccessible::Focus);
    AfxSendAccessibilityEvent(&ev);
}

void AfxTreeWidget::NotifyExpanded(const QModelIndex& index) {
    m_visibleRowsCounted = false;
    AfxTreeNode* item = m_model->NodeOf(index);
    // A row without children opens without showing anything ("*" opens every row below): it tells nothing.
    if (!item || item->children.empty() || !AfxAccessibilityListening())
        return;
    QAccessible::State changed;
    changed.expanded = true;
    QAccessibleStateChangeEvent ev(AccessibleItem(item), changed);
    AfxSendAccessibilityEvent(&ev);
}

void AfxTreeWidget::focusInEvent(QFocusEvent* e) {
    QTreeView::focusInEvent(e);
    // The toolkit tells of the tree's own focus after this handler: the caret's row is told a moment after
    // that, so that a screen reader reads the tree by its name and then the row, and keeps the row. Before
    // any caret no row is told: the first Down puts the caret on the first row, and a reader only speaks a
    // row that the focus moves to, not one it was already told of.
    if (m_rowFocusPending)
        return;
    m_rowFocusPending = true;
    QTimer::singleShot(kRowFocusDelayMs, this, [this]() {
        m_rowFocusPending = false;
        NotifyFocus(m_caret);
    });
}

void AfxTreeWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The tree view's own focus event is left out: the caret's move sends one for its row (MoveCaret).
    if (previous.isValid())
        viewport()->update(visualRect(previous));
    if (current.isValid())
        viewport()->update(visualRect(current));
    QAbstractItemView::currentChanged(current, previous);
}

// Gives back the parent's answer. hdr may be the head of a larger structure such as NMTREEVIEW.
// The parent's handler can change the tree or close the window meanwhile, so callers must read
// members again afterwards.
LRESULT AfxTreeWidget::Notify(UINT code, NMHDR* hdr) {
    return AfxNotifyParent(AfxHandleOf(this), code, hdr);
}

// An item counts as within itself. A null item or a null ancestor gives false.
bool AfxTreeWidget::IsWithin(const AfxTreeNode* item, const AfxTreeNode* ancestor) {
    for (const AfxTreeNode* p = item; p; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

void AfxTreeWidget::SetImages(CImageList* list) {
    m_images = list;
    int cx = 16, cy = 16;
    if (list)
        list->GetImageSize(&cx, &cy);
    setIconSize(QSize(cx, cy));
    m_model->SetImages(list);
    viewport()->update(); // the items take their icons from the list as they are painted
}

// An item can carry TVIS_EXPANDED while it has no children, for SetExpanded marks leaves too. Once
// children have gone in, this opens the view to match the mark. The root has no row to open.
void AfxTreeWidget::ExpandAsMarked(AfxTreeNode* parent) {
    if (parent == m_model->Root())
        return;
    if ((parent->state & TVIS_EXPANDED) && !IsExpanded(parent))
        setExpanded(m_model->IndexOf(parent), true);
}

namespace {
// The nodes in the sorted order of their labels, stable. Two keys are told apart by their first eight bytes (as
// one number) when those differ, and only else by the whole keys.
void StableSortByLabel(const AfxTreeLabels& labels, std::vector<AfxTreeNode*>& nodes) {
    struct Entry {
        uint64_t head;
        const AfxTreeLabels::Label* label;
        uint32_t id;
        AfxTreeNode* node;
    };
    std::vector<Entry> entries;
    entries.reserve(nodes.size());
    for (AfxTreeNode* node : nodes) {
        const AfxTreeLabels::Label& label = labels[node->label];
        entries.push_back({label.orderHead, &label, node->label, node});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.head != b.head)
            return a.head < b.head;
        return a.id != b.id && AfxTreeLabels::Compare(*a.label, *b.label) < 0;
    });
    for (size_t k = 0; k < entries.size(); ++k)
        nodes[k] = entries[k].node;
}
} // namespace

void AfxTreeWidget::InsertBatch(const TVINSERTSTRUCT* items, int nCount, HTREEITEM* handles, const HTREEITEM* likes) {
    if (nCount <= 0)
        return;
    AfxTreeNode* parent = ParentOf(items[0].hParent);
    // Into an empty parent, sorted or appended, nothing selected: else one by one.
    bool bBatch = parent->children.empty();
    for (int k = 0; bBatch && k < nCount; ++k) {
        const TVITEM& tv = items[k].item;
        const UINT state = (tv.mask & TVIF_STATE) ? (tv.state & tv.stateMask) : 0;
        bBatch = ParentOf(items[k].hParent) == parent &&
                 (items[k].hInsertAfter == TVI_SORT || items[k].hInsertAfter == TVI_LAST) && !(state & TVIS_SELECTED);
    }
    if (!bBatch) {
        for (int k = 0; k < nCount; ++k)
            handles[k] = Insert(items[k]);
        return;
    }
    // The places inserting them one by one would give, found on their labels' collation keys.
    const AfxTreeLabels& labels = m_model->Labels();
    const auto before = [&](const AfxTreeNode* a, const AfxTreeNode* b) {
        return a->label != b->label && AfxTreeLabels::Compare(labels[a->label], labels[b->label]) < 0;
    };
    std::vector<AfxTreeNode*> order;
    order.reserve(size_t(nCount));
    int nSorted = 0;
    for (int k = 0; k < nCount; ++k) {
        // The items lent their labels lie anywhere in the tree, and so do their labels: both are asked for
        // from memory a few items ahead.
        if (likes && k + 16 < nCount && likes[k + 16])
            __builtin_prefetch(Item(likes[k + 16]));
        if (likes && k + 8 < nCount && likes[k + 8])
            __builtin_prefetch(&labels[Item(likes[k + 8])->label]);
        const AfxTreeNode* like = likes && likes[k] ? Item(likes[k]) : nullptr;
        order.push_back(like ? m_model->NewNodeWithLabelOf(like, items[k].item) : m_model->NewNode(items[k].item));
        order.back()->sorted = items[k].hInsertAfter == TVI_SORT;
        handles[k] = reinterpret_cast<HTREEITEM>(order.back());
        nSorted += items[k].hInsertAfter == TVI_SORT;
    }
    if (nSorted == nCount) {
        // Each after the equal ones before it, as one by one: a stable sort (nothing to do when the store's
        // order is the tree's already), mostly on the first bytes of the collation keys, read once.
        if (!std::is_sorted(order.begin(), order.end(), before))
            StableSortByLabel(labels, order);
    } else if (nSorted > 0) {
        // Sorted and appended items together: each sorted one goes where it would go among those before it.
        std::vector<AfxTreeNode*> placed;
        placed.reserve(order.size());
        for (int k = 0; k < nCount; ++k) {
            AfxTreeNode* item = order[size_t(k)];
            auto pos = placed.end();
            if (items[k].hInsertAfter == TVI_SORT && !placed.empty() && before(item, placed.back()))
                pos = std::upper_bound(placed.begin(), placed.end(), item, before);
            placed.insert(pos, item);
        }
        order = std::move(placed);
    }
    m_model->InsertAll(parent, std::move(order));
    ExpandAsMarked(parent);
}

// Where a new item goes under its parent for hInsertAfter: first, at the sorted place of its text (the item is
// then marked sorted), after a sibling, or last (TVI_LAST, null, or an item that is not a child of parent).
size_t AfxTreeWidget::InsertPlace(const AfxTreeNode* parent, AfxTreeNode* item, HTREEITEM hInsertAfter) const {
    if (hInsertAfter == TVI_FIRST)
        return 0;
    if (hInsertAfter == TVI_SORT) {
        item->sorted = true;
        return SortedPlace(m_model->Labels(), parent, m_model->LabelOf(item));
    }
    if (hInsertAfter != TVI_LAST && hInsertAfter) {
        const AfxTreeNode* after = Item(hInsertAfter);
        if (after->parent == parent)
            return size_t(AfxRowOf(after)) + 1;
    }
    return parent->children.size();
}

HTREEITEM AfxTreeWidget::InsertWithChildren(const TVINSERTSTRUCT& is, const TVINSERTSTRUCT* children, int nCount,
                                            HTREEITEM* handles, const HTREEITEM* likes) {
    AfxTreeNode* parent = ParentOf(is.hParent);
    AfxTreeNode* item = m_model->NewNode(is.item);
    const size_t pos = InsertPlace(parent, item, is.hInsertAfter);
    // The children's places as inserting them one by one would give, found on their labels' collation keys.
    const AfxTreeLabels& labels = m_model->Labels();
    const auto before = [&](const AfxTreeNode* a, const AfxTreeNode* b) {
        return a->label != b->label && AfxTreeLabels::Compare(labels[a->label], labels[b->label]) < 0;
    };
    std::vector<AfxTreeNode*> order;
    order.reserve(size_t(std::max(nCount, 0)));
    for (int k = 0; k < nCount; ++k) {
        const AfxTreeNode* like = likes && likes[k] ? Item(likes[k]) : nullptr;
        AfxTreeNode* child =
            like ? m_model->NewNodeWithLabelOf(like, children[k].item) : m_model->NewNode(children[k].item);
        child->sorted = children[k].hInsertAfter == TVI_SORT;
        auto place = order.end();
        if (children[k].hInsertAfter == TVI_SORT && !order.empty() && before(child, order.back()))
            place = std::upper_bound(order.begin(), order.end(), child, before);
        else if (children[k].hInsertAfter == TVI_FIRST)
            place = order.begin();
        order.insert(place, child);
        if (handles)
            handles[k] = reinterpret_cast<HTREEITEM>(child);
    }
    m_model->InsertWithChildren(parent, int(pos), item, std::move(order));
    ExpandAsMarked(parent);
    ExpandAsMarked(item);
    return reinterpret_cast<HTREEITEM>(item);
}

bool AfxTreeWidget::CopyChildren(const AfxTreeNode* from, AfxTreeNode* to) {
    if (!to->children.empty())
        return false;
    std::vector<AfxTreeNode*> copies;
    copies.reserve(from->children.size());
    for (const AfxTreeNode* child : from->children)
        copies.push_back(m_model->NewNodeLike(child));
    m_model->InsertAll(to, std::move(copies));
    ExpandAsMarked(to);
    return true;
}

HTREEITEM AfxTreeWidget::Insert(const TVINSERTSTRUCT& is, const AfxTreeNode* like) {
    AfxTreeNode* parent = ParentOf(is.hParent);
    const TVITEM& tv = is.item;
    AfxTreeNode* item = like ? m_model->NewNodeWithLabelOf(like, tv) : m_model->NewNode(tv);
    const UINT state = (tv.mask & TVIF_STATE) ? (tv.state & tv.stateMask) : 0;

    const size_t pos = InsertPlace(parent, item, is.hInsertAfter);
    m_model->InsertAt(parent, int(pos), item);
    ExpandAsMarked(parent);
    if (state & TVIS_SELECTED)
        SetSelectedLook(item, true);
    return reinterpret_cast<HTREEITEM>(item);
}

AfxTreeNode* AfxTreeWidget::FindSortedChild(AfxTreeNode* parent, std::string_view text) const {
    std::string key;
    AfxCollationKey(text, key);
    const AfxTreeLabels& labels = m_model->Labels();
    const std::vector<uint32_t>& children = parent->childLabels;
    const auto keyAt = [&](size_t k) -> const std::string& { return labels[children[k] & ~kLabelHasChildren].order; };
    size_t lo = 0, hi = children.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (keyAt(mid) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < children.size() && keyAt(lo) == key ? parent->children[lo] : nullptr;
}

void AfxTreeWidget::SetText(AfxTreeNode* item, std::string_view text) {
    m_model->SetText(item, text);
    if (item->sorted)
        m_model->MoveTo(
            item, int(SortedPlaceOf(m_model->Labels(), item->parent, size_t(AfxRowOf(item)), m_model->LabelOf(item))));
}

bool AfxTreeWidget::MoveAfter(AfxTreeNode* item, HTREEITEM hInsertAfter) {
    int to = 0;
    if (hInsertAfter == TVI_SORT) {
        to = int(SortedPlaceOf(m_model->Labels(), item->parent, size_t(AfxRowOf(item)), m_model->LabelOf(item)));
        item->sorted = true;
    } else if (hInsertAfter != TVI_FIRST) {
        const AfxTreeNode* after = hInsertAfter ? Item(hInsertAfter) : nullptr;
        if (!after || after->parent != item->parent)
            return false;
        if (after == item)
            return true;
        const int from = AfxRowOf(item), row = AfxRowOf(after);
        to = row < from ? row + 1 : row;
    }
    m_model->MoveTo(item, to);
    return true;
}

void AfxTreeWidget::Delete(AfxTreeNode* item) {
    // The caret and the highlight of a deleted item are simply gone; no notification follows.
    if (m_caret && IsWithin(m_caret, item))
        m_caret = nullptr;
    if (m_drop && IsWithin(m_drop, item))
        m_drop = nullptr;
    if (m_pressItem && IsWithin(m_pressItem, item)) {
        m_pressItem = nullptr;
        m_dragArmed = false;
        m_caretOnRelease = false;
    }
    // Qt's current row follows the caret: gone with it, it is not moved to a neighbour (which would scroll to
    // it and lay the rows out again for every item of a run of deletes).
    if (AfxTreeNode* current = m_model->NodeOf(currentIndex()); current && IsWithin(current, item))
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    ForgetAccessible(item);
    m_model->Remove(item);
}

void AfxTreeWidget::DeleteAll() {
    m_caret = m_drop = m_pressItem = nullptr;
    ForgetAccessible(nullptr);
    m_dragArmed = false;
    m_caretOnRelease = false;
    // A tree emptied while it does not redraw is being built again: it keeps its labels for the build.
    m_model->Clear(!updatesEnabled());
    // A tree emptied while it has the focus is mostly filled again at once (another mode, another file's
    // state): once that is done, a screen reader is told of the tree, by its name as it stands then, and a
    // moment later of the new row that holds the focus (a reader drops a focus that another follows at once).
    if (hasFocus() && !m_refocusPending) {
        m_refocusPending = true;
        QTimer::singleShot(0, this, [this]() {
            m_refocusPending = false;
            if (!hasFocus() || !AfxAccessibilityListening())
                return;
            QAccessibleEvent ev(this, QAccessible::Focus);
            AfxSendAccessibilityEvent(&ev);
            QTimer::singleShot(kRowFocusDelayMs, this, [this]() {
                if (!m_refocusPending)
                    NotifyFocus(FocusRow());
            });
        });
    }
}

// Changes the look of one item and leaves the others alone, so several items can show it at once.
// The caret is not touched.
void AfxTreeWidget::SetSelectedLook(AfxTreeNode* item, bool on) {
    if (!item)
        return;
    const bool was = (item->state & TVIS_SELECTED) != 0;
    if (on)
        item->state |= TVIS_SELECTED;
    else
        item->state &= ~TVIS_SELECTED;
    // Setting the look an item already has causes no repaint and no accessibility event.
    if (was != on) {
        m_model->Changed(item);
        NotifySelected(item);
    }
}

// Moves the view through the scroll bar's own actions, which stop at the ends of its range. The
// caret does not move.
void AfxTreeWidget::ScrollBy(UINT code) {
    QScrollBar* bar = verticalScrollBar();
    switch (code) {
    case SB_LINEUP:
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case SB_LINEDOWN:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case SB_PAGEUP:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case SB_PAGEDOWN:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case SB_TOP:
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        break;
    case SB_BOTTOM:
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        break;
    default:
        break;
    }
}

UINT AfxTreeWidget::ItemState(const AfxTreeNode* item, UINT mask) const {
    // Whether a branch is open is Qt's to say, and costs a look-up: asked only when wanted.
    UINT state = item->state | (item == m_caret ? TVIS_FOCUSED : 0) | (item == m_drop ? TVIS_DROPHILITED : 0);
    if ((mask & TVIS_EXPANDED) && IsExpanded(item))
        state |= TVIS_EXPANDED;
    return state & mask;
}

void AfxTreeWidget::FillItem(AfxTreeNode* item, TVITEM& out) const {
    // For a null item the result stays zeroed with an empty mask; MoveCaret relies on this when
    // there is no old or no new caret item.
    out = TVITEM{};
    if (!item)
        return;
    const AfxTreeLabels::Label& label = m_model->LabelOf(item);
    out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    out.hItem = reinterpret_cast<HTREEITEM>(item);
    // Focus and drop highlight are taken from m_caret and m_drop at the moment of the call, so a
    // structure filled earlier goes stale when either moves.
    out.state = item->state | (IsExpanded(item) ? TVIS_EXPANDED : 0) | (item == m_caret ? TVIS_FOCUSED : 0) |
                (item == m_drop ? TVIS_DROPHILITED : 0);
    out.stateMask = 0xFFFF;
    out.lParam = item->param;
    out.iImage = label.image;
    out.iSelectedImage = label.selectedImage;
    out.cChildren = item->children.empty() ? 0 : 1;
}

// Moves the caret, or takes it away for null. Returns false only if the parent refused; being on
// the item already counts as success and sends nothing.
bool AfxTreeWidget::MoveCaret(AfxTreeNode* item, UINT action) {
    if (item == m_caret)
        return true;
    NMTREEVIEW nm{};
    nm.action = action;
    FillItem(m_caret, nm.itemOld);
    FillItem(item, nm.itemNew);
    // A nonzero answer is a veto, and nothing has been changed yet at this point.
    if (Notify(TVN_SELCHANGING, &nm.hdr))
        return false;
    // Read only after the notification: if the handler deleted the caret item, Delete has set
    // m_caret to null and no freed node is touched here.
    AfxTreeNode* old = m_caret;
    if (old)
        SetSelectedLook(old, false); // the item losing the caret loses its selected look
    m_caret = item;
    if (item) {
        SetSelectedLook(item, true);
        // NoUpdate moves Qt's current index without giving Qt a selection of its own.
        selectionModel()->setCurrentIndex(m_model->IndexOf(item), QItemSelectionModel::NoUpdate);
        ScrollToItem(item);
    } else {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    // Filled again because the states have changed: the old item has lost its selected and focused
    // bits, the new one has gained them.
    FillItem(old, nm.itemOld);
    FillItem(item, nm.itemNew);
    Notify(TVN_SELCHANGED, &nm.hdr);
    // The handler may have moved the caret on or deleted the item. Comparing the pointers is
    // enough to tell, as Delete clears m_caret.
    if (item && m_caret == item)
        NotifyFocus(item);
    return true;
}

void AfxTreeWidget::SetDropTarget(AfxTreeNode* item) {
    if (item == m_drop)
        return;
    AfxTreeNode* old = m_drop;
    // Set before the rows are reported, since the delegate asks DropTarget which row gets the
    // frame.
    m_drop = item;
    if (old)
        m_model->Changed(old);
    if (m_drop)
        m_model->Changed(m_drop);
    viewport()->update(); // the frame moves with the target
}

void AfxTreeWidget::SetExpanded(AfxTreeNode* item, UINT code) {
    if (!item)
        return;
    bool expand = code == TVE_EXPAND || (code == TVE_TOGGLE && !IsExpanded(item));
    if (code == TVE_COLLAPSE)
        expand = false;
    // The bit is set here as well as in the signal handlers, because the view may have nothing to
    // open on an item without children; ExpandAsMarked uses the mark later.
    if (expand)
        item->state |= TVIS_EXPANDED;
    else
        item->state &= ~TVIS_EXPANDED;
    setExpanded(m_model->IndexOf(item), expand);
}

QRect AfxTreeWidget::LabelRect(const AfxTreeNode* item) const {
    QRect row = RowRect(item);
    if (row.isEmpty())
        return row;
    const AfxTreeLabels::Label& label = m_model->LabelOf(item);
    // With a row starting at 20 and icons 16 wide the label starts at 20 + 2 + 16 + 4 = 42;
    // without an icon, at 22.
    int left = row.left() + 2;
    if (m_images && !m_images->Icon(label.image).isNull())
        left += iconSize().width() + 4;
    const int width =
        fontMetrics().horizontalAdvance(QString::fromUtf8(label.text.data(), qsizetype(label.text.size()))) + 4;
    return QRect(left, row.top(), width, row.height());
}

// The button takes the one indentation step left of the row: for a row at 40 and a step of 20, x
// from 20 to 39. Only x is checked, so pos must already lie in the item's row. Items without
// children have no button.
bool AfxTreeWidget::OnExpandButton(const AfxTreeNode* item, const QPoint& pos) const {
    if (!item || item->children.empty())
        return false;
    QRect row = RowRect(item);
    return pos.x() < row.left() && pos.x() >= row.left() - indentation();
}

// Sets one flag for the point. Above and below are tested before left and right, so a point beyond
// a corner reports the vertical side.
AfxTreeNode* AfxTreeWidget::HitTest(const QPoint& pt, UINT* flags) const {
    UINT f = TVHT_NOWHERE;
    AfxTreeNode* item = nullptr;
    QRect vp = viewport()->rect();
    if (pt.y() < 0)
        f = TVHT_ABOVE;
    else if (pt.y() >= vp.height())
        f = TVHT_BELOW;
    else if (pt.x() < 0)
        f = TVHT_TOLEFT;
    else if (pt.x() >= vp.width())
        f = TVHT_TORIGHT;
    else if ((item = ItemAt(pt))) {
        QRect row = RowRect(item);
        QRect label = LabelRect(item);
        // Zones from left to right. With the row at 40 and a label at 62 that is 50 wide, x = 50
        // is the icon, 62 to 111 the label and 112 on the space to its right.
        if (pt.x() < row.left())
            f = OnExpandButton(item, pt) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
        else if (pt.x() < label.left())
            f = TVHT_ONITEMICON;
        else if (pt.x() <= label.right())
            f = TVHT_ONITEMLABEL;
        else
            f = TVHT_ONITEMRIGHT;
    }
    if (flags)
        *flags = f;
    return (f & (TVHT_ONITEM | TVHT_ONITEMINDENT | TVHT_ONITEMBUTTON | TVHT_ONITEMRIGHT)) ? item : nullptr;
}

void AfxTreeWidget::mousePressEvent(QMouseEvent* e) {
    QPoint pos = e->position().toPoint();
    AfxTreeNode* item = ItemAt(pos);
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    m_dragStarted = false;
    m_caretOnRelease = false;
    if (e->button() != Qt::LeftButton) {
        m_pressItem = nullptr;
        m_dragArmed = false;
        return;
    }
    if (OnExpandButton(item, pos)) {
        SetExpanded(item, TVE_TOGGLE);
        // With no pressed item mouseMoveEvent begins no drag, and the release moves no caret.
        m_pressItem = nullptr;
        return;
    }
    // Recorded before MoveCaret runs, so that a handler deleting the item clears it through
    // Delete.
    m_pressItem = item;
    m_pressPos = pos;
    m_dragArmed = item && !(m_style & TVS_DISABLEDRAGDROP);
    // The caret moves on the press; a press on the caret item changes nothing. A press on another item
    // that shows the selected look waits for the release: should it begin a drag, the selection is dragged
    // as it stands, and the caret does not move at all.
    m_caretOnRelease = item && item != m_caret && (item->state & TVIS_SELECTED);
    if (item && !m_caretOnRelease)
        MoveCaret(item, TVC_BYMOUSE);
}

void AfxTreeWidget::mouseMoveEvent(QMouseEvent* e) {
    if (!m_dragArmed || !m_pressItem || !(e->buttons() & Qt::LeftButton))
        return;
    QPoint pos = e->position().toPoint();
    // Horizontal and vertical travel are added: with a distance of 10, a move by 6 and 4 begins
    // the drag.
    if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Disarmed before the parent is told, so one press gives at most one TVN_BEGINDRAG.
    m_dragArmed = false;
    m_dragStarted = true;
    NMTREEVIEW nm{};
    nm.action = TVC_BYMOUSE;
    FillItem(m_pressItem, nm.itemNew);
    // The point of the press, not the present one, which may already be over another item.
    nm.ptDrag = POINT{m_pressPos.x(), m_pressPos.y()};
    Notify(TVN_BEGINDRAG, &nm.hdr);
}

void AfxTreeWidget::mouseReleaseEvent(QMouseEvent* e) {
    NMHDR hdr{};
    if (e->button() == Qt::LeftButton) {
        // The gesture's state is copied and cleared first, as the handlers called below may run
        // code that uses this tree again.
        bool dragged = m_dragStarted;
        AfxTreeNode* pressed = m_caretOnRelease ? m_pressItem : nullptr;
        m_dragArmed = false;
        m_dragStarted = false;
        m_caretOnRelease = false;
        m_pressItem = nullptr;
        // The caret moved on the press already (or moves now, for a press on the selection); the release
        // is the click.
        if (!dragged) {
            if (pressed)
                MoveCaret(pressed, TVC_BYMOUSE);
            if (!AfxHandleOf(this))
                return; // the parent may have gone
            Notify(NM_CLICK, &hdr);
        }
    } else if (e->button() == Qt::RightButton) {
        Notify(NM_RCLICK, &hdr);
    }
}

void AfxTreeWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    QPoint pos = e->position().toPoint();
    AfxTreeNode* item = ItemAt(pos);
    // The second press on the button toggles again, so two quick clicks open and close like two
    // slow ones.
    if (OnExpandButton(item, pos)) {
        SetExpanded(item, TVE_TOGGLE);
        return;
    }
    // The second press of a double-click acts as a press first.
    if (item)
        MoveCaret(item, TVC_BYMOUSE);
    NMHDR hdr{};
    // Only an answer of 0 leaves the toggling to the tree.
    if (Notify(NM_DBLCLK, &hdr) == 0 && item && !item->children.empty())
        SetExpanded(item, TVE_TOGGLE);
}

void AfxTreeWidget::keyPressEvent(QKeyEvent* e) {
    UINT vk = AfxVirtualKeyOf(e->key());
    // Tab and keys without a virtual key code go to Qt, and the parent gets no TVN_KEYDOWN for
    // them.
    if (vk == VK_TAB || vk == 0) {
        QTreeView::keyPressEvent(e);
        return;
    }
    NMTVKEYDOWN kd{};
    kd.wVKey = WORD(vk);
    Notify(TVN_KEYDOWN, &kd.hdr);
    if (!AfxHandleOf(this))
        return; // the parent may have gone
    // Read after the notification, whose handler may have moved the caret or deleted its item.
    AfxTreeNode* c = m_caret;
    AfxTreeNode* target = nullptr;
    if (e->modifiers() & Qt::ControlModifier) {
        // With Ctrl the keys scroll and leave the caret (and so the selection) where it is.
        switch (vk) {
        case VK_UP:
            ScrollBy(SB_LINEUP);
            return;
        case VK_DOWN:
            ScrollBy(SB_LINEDOWN);
            return;
        case VK_HOME:
            ScrollBy(SB_TOP);
            return;
        case VK_END:
            ScrollBy(SB_BOTTOM);
            return;
        case VK_LEFT:
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return;
        case VK_RIGHT:
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return;
        case VK_PRIOR:
        case VK_NEXT:
            return; // the parent's: they switch between its pages
        default:
            break;
        }
    }
    // The cases choose a target or act at once. A target left null, as for Up on the first row,
    // leaves the caret alone.
    switch (vk) {
    case VK_UP:
        target = c ? PrevVisible(c) : FirstItem();
        break;
    case VK_DOWN:
        target = c ? NextVisible(c) : FirstItem();
        break;
    case VK_HOME:
        target = FirstItem();
        break;
    case VK_END:
        // Walks the visible items to the last one, so the time grows with their number.
        for (AfxTreeNode* i = FirstItem(); i; i = NextVisible(i))
            target = i;
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        // Rows in a page: 200 high with rows of 20 gives 10. The inner max prevents a division by
        // zero, the outer one makes a very low view still move by one.
        int rows = std::max(1, viewport()->height() / std::max(1, RowRect(c ? c : FirstItem()).height()));
        target = c;
        for (int k = 0; target && k < rows; ++k) {
            AfxTreeNode* n = vk == VK_NEXT ? NextVisible(target) : PrevVisible(target);
            // Short of a full page the caret stops at the first or last visible item.
            if (!n)
                break;
            target = n;
        }
        break;
    }
    case VK_LEFT:
        // An open item is closed first; only a second Left goes to its parent. Right mirrors this:
        // open first, then step to the first child.
        if (c && IsExpanded(c) && !c->children.empty())
            SetExpanded(c, TVE_COLLAPSE);
        else if (c)
            target = ParentItem(c);
        break;
    case VK_RIGHT:
        if (c && !c->children.empty()) {
            if (!IsExpanded(c))
                SetExpanded(c, TVE_EXPAND);
            else
                target = c->children.front();
        }
        break;
    case VK_ADD:
        // Without a caret c is null, which SetExpanded ignores.
        SetExpanded(c, TVE_EXPAND);
        break;
    case VK_SUBTRACT:
        SetExpanded(c, TVE_COLLAPSE);
        break;
    case VK_MULTIPLY:
        if (c) {
            SetExpanded(c, TVE_EXPAND);
            // Every item below, depth first.
            std::vector<AfxTreeNode*> pending(c->children.begin(), c->children.end());
            while (!pending.empty()) {
                AfxTreeNode* item = pending.back();
                pending.pop_back();
                // Leaves get the mark too, so children added to them later show opened.
                SetExpanded(item, TVE_EXPAND);
                pending.insert(pending.end(), item->children.begin(), item->children.end());
            }
        }
        break;
    case VK_RETURN: {
        NMHDR hdr{};
        Notify(NM_RETURN, &hdr);
        break;
    }
    default:
        break;
    }
    if (target)
        MoveCaret(target, TVC_BYKEYBOARD);
}
