#include "tree_widget.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "accessibility.h"
#include "afx_bridge.h"
#include "cimagelist.h"

namespace {

// The next code point of UTF-8 text; a byte that starts no valid sequence stands for U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    const size_t n = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 0;
    if (n == 0 || i + n >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t u = c & (0x3F >> n);
    for (size_t k = 1; k <= n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        u = (u << 6) | (byte(i + k) & 0x3F);
    }
    i += n + 1;
    return u;
}

// A code point case-folded; ASCII, the common case, without the table.
char32_t Fold(char32_t c) {
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    return QChar::toCaseFolded(c);
}

// The text as the sorted order sees it: its code points, case-folded.
std::u32string FoldKey(std::string_view s) {
    std::u32string key;
    key.reserve(s.size());
    for (size_t i = 0; i < s.size();)
        key.push_back(Fold(NextCodePoint(s, i)));
    return key;
}

// Case-insensitive order of code points: no locale rules, so a leading space always sorts first. The text
// is folded only as far as it takes to find the first difference.
int FoldCompare(std::string_view a, std::u32string_view key) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < key.size()) {
        const char32_t ca = Fold(NextCodePoint(a, i));
        const char32_t cb = key[j++];
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < key.size())
        return -1;
    return 0;
}

// Draws the drop target's frame over the row: the drop target is told apart from the selected look, so a
// drag of several selected entries shows where they will land.
class DropFrameDelegate : public QStyledItemDelegate {
public:
    explicit DropFrameDelegate(AfxTreeWidget* tree) : QStyledItemDelegate(tree), m_tree(tree) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        AfxTreeItem* drop = m_tree->DropTarget();
        if (!drop || m_tree->itemFromIndex(index) != drop)
            return;
        const bool selected = (drop->state & TVIS_SELECTED) != 0;
        QPen pen(option.palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Highlight));
        pen.setWidth(2);
        pen.setStyle(Qt::DashLine);
        painter->save();
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        painter->restore();
    }

private:
    AfxTreeWidget* m_tree;
};

// Scroll requests sent to the tree (WM_VSCROLL), as the tree control takes them.
bool TreeProc(QWidget* w, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    auto* tree = dynamic_cast<AfxTreeWidget*>(w);
    if (!tree || message != WM_VSCROLL)
        return false;
    tree->ScrollBy(LOWORD(wParam));
    result = 0;
    return true;
}

} // namespace

void AfxFoldText(std::string_view text, std::u32string& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) { // the common case without the table look-up
            out.push_back(c >= 'A' && c <= 'Z' ? char32_t(c + ('a' - 'A')) : char32_t(c));
            ++i;
        } else {
            out.push_back(QChar::toCaseFolded(NextCodePoint(text, i)));
        }
    }
}

int AfxCompareTextNoCase(const char* a, const char* b) {
    return FoldCompare(a ? a : "", FoldKey(b ? b : ""));
}

QVariant AfxTreeItem::data(int column, int role) const {
    if (column == 0) {
        const auto* tree = static_cast<const AfxTreeWidget*>(treeWidget());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return QString::fromUtf8(label.data(), qsizetype(label.size()));
        case Qt::DecorationRole:
            if (tree && tree->Images())
                return tree->Images()->Icon(image);
            return QVariant();
        case Qt::BackgroundRole:
            // Painted on the item itself rather than kept in Qt's selection model: that model holds a range
            // per selected row and walks them all whenever a row comes or goes, which makes a large
            // selection slow.
            if (tree && tree->IsHighlighted(this))
                return tree->palette().brush(QPalette::Active, QPalette::Highlight);
            return QVariant();
        case Qt::ForegroundRole:
            if (tree && tree->IsHighlighted(this))
                return tree->palette().brush(QPalette::Active, QPalette::HighlightedText);
            return QVariant();
        case Qt::FontRole:
            if (tree && (state & TVIS_BOLD)) {
                QFont f = tree->font();
                f.setBold(true);
                return f;
            }
            return QVariant();
        default:
            break;
        }
    }
    return QTreeWidgetItem::data(column, role);
}

void AfxTreeItem::setData(int column, int role, const QVariant& value) {
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        label = value.toString().toStdString();
        Changed();
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}

AfxTreeWidget::AfxTreeWidget(QWidget* parent, DWORD dwStyle) : QTreeWidget(parent), m_style(dwStyle) {
    setColumnCount(1);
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
    setItemDelegate(new DropFrameDelegate(this));
    static bool s_registered = (AfxRegisterClassProc("SysTreeView32", &TreeProc), true);
    (void)s_registered;
    connect(this, &QTreeWidget::itemExpanded, [](QTreeWidgetItem* i) {
        if (i->type() == QTreeWidgetItem::UserType)
            static_cast<AfxTreeItem*>(i)->state |= TVIS_EXPANDED;
    });
    connect(this, &QTreeWidget::itemCollapsed, [](QTreeWidgetItem* i) {
        if (i->type() == QTreeWidgetItem::UserType)
            static_cast<AfxTreeItem*>(i)->state &= ~TVIS_EXPANDED;
    });
}

AfxTreeWidget::~AfxTreeWidget() {
    ForgetAccessible(nullptr);
}

QAccessibleInterface* AfxTreeWidget::AccessibleItem(AfxTreeItem* item) {
    if (!item)
        return nullptr;
    auto it = m_accessible.find(item);
    if (it == m_accessible.end())
        it = m_accessible.insert(item, QAccessible::registerAccessibleInterface(new AfxTreeItemAccessible(this, item)));
    return QAccessible::accessibleInterface(it.value());
}

void AfxTreeWidget::ForgetAccessible(AfxTreeItem* item) {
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
            it = m_accessible.erase(it);
        } else {
            ++it;
        }
}

void AfxTreeWidget::NotifySelected(AfxTreeItem* item) {
    if (!item || !QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent ev(AccessibleItem(item), changed);
    QAccessible::updateAccessibility(&ev);
}

void AfxTreeWidget::NotifyFocus(AfxTreeItem* item) {
    if (!item || !hasFocus() || !QAccessible::isActive())
        return;
    QAccessibleEvent ev(AccessibleItem(item), QAccessible::Focus);
    QAccessible::updateAccessibility(&ev);
}

void AfxTreeWidget::focusInEvent(QFocusEvent* e) {
    QTreeWidget::focusInEvent(e);
    NotifyFocus(m_caret);
}

LRESULT AfxTreeWidget::Notify(UINT code, NMHDR* hdr) {
    return AfxNotifyParent(AfxHandleOf(this), code, hdr);
}

bool AfxTreeWidget::IsWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
    for (const QTreeWidgetItem* p = item; p; p = p->parent())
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
    viewport()->update(); // the items take their icons from the list as they are painted
}

void AfxTreeWidget::ApplyImage(AfxTreeItem* item) {
    item->Changed();
}

AfxTreeItem* AfxTreeWidget::MakeItem(const TVITEM& tv) {
    auto* item = new AfxTreeItem;
    if ((tv.mask & TVIF_TEXT) && tv.pszText)
        item->label = tv.pszText;
    if (tv.mask & TVIF_IMAGE)
        item->image = tv.iImage;
    item->selectedImage = (tv.mask & TVIF_SELECTEDIMAGE) ? tv.iSelectedImage : item->image;
    if (tv.mask & TVIF_PARAM)
        item->param = tv.lParam;
    const UINT state = (tv.mask & TVIF_STATE) ? (tv.state & tv.stateMask) : 0;
    item->state = state & (TVIS_BOLD | TVIS_EXPANDED | TVIS_CUT);
    return item;
}

void AfxTreeWidget::ExpandAsMarked(QTreeWidgetItem* parent) {
    if (parent == invisibleRootItem())
        return;
    auto* p = static_cast<AfxTreeItem*>(parent);
    if ((p->state & TVIS_EXPANDED) && !p->isExpanded())
        p->setExpanded(true);
}

void AfxTreeWidget::InsertBatch(const TVINSERTSTRUCT* items, int nCount, HTREEITEM* handles) {
    if (nCount <= 0)
        return;
    QTreeWidgetItem* parent = ParentOf(items[0].hParent);
    // Into an empty parent, sorted or appended, nothing selected: else one by one.
    bool bBatch = parent->childCount() == 0;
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
    // The places inserting them one by one would give, found on their fold keys, each made once.
    std::vector<QTreeWidgetItem*> order;
    std::vector<std::u32string> keys;
    order.reserve(size_t(nCount));
    keys.reserve(size_t(nCount));
    for (int k = 0; k < nCount; ++k) {
        AfxTreeItem* item = MakeItem(items[k].item);
        std::u32string key = FoldKey(item->label);
        size_t pos = order.size();
        if (items[k].hInsertAfter == TVI_SORT && !keys.empty() && keys.back() > key)
            pos = size_t(std::upper_bound(keys.begin(), keys.end(), key) - keys.begin());
        order.insert(order.begin() + long(pos), item);
        keys.insert(keys.begin() + long(pos), std::move(key));
        handles[k] = Handle(item);
    }
    parent->insertChildren(0, QList<QTreeWidgetItem*>(order.begin(), order.end()));
    ExpandAsMarked(parent);
}

HTREEITEM AfxTreeWidget::Insert(const TVINSERTSTRUCT& is) {
    QTreeWidgetItem* parent = ParentOf(is.hParent);
    const TVITEM& tv = is.item;
    AfxTreeItem* item = MakeItem(tv);
    const UINT state = (tv.mask & TVIF_STATE) ? (tv.state & tv.stateMask) : 0;

    int n = parent->childCount();
    int pos = n;
    if (is.hInsertAfter == TVI_FIRST) {
        pos = 0;
    } else if (is.hInsertAfter == TVI_SORT && n > 0) {
        // The first position whose text sorts after the new one: equal texts keep their insertion order. The
        // new text is folded once; entries mostly come in order already, so the last child is asked first.
        const std::u32string key = FoldKey(item->label);
        auto textAt = [parent](int k) -> const std::string& {
            return static_cast<AfxTreeItem*>(parent->child(k))->label;
        };
        if (FoldCompare(textAt(n - 1), key) > 0) {
            int lo = 0, hi = n - 1;
            while (lo < hi) {
                int mid = (lo + hi) / 2;
                if (FoldCompare(textAt(mid), key) <= 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            pos = lo;
        }
    } else if (is.hInsertAfter != TVI_LAST && is.hInsertAfter) {
        int after = parent->indexOfChild(Item(is.hInsertAfter));
        if (after >= 0)
            pos = after + 1;
    }
    parent->insertChild(pos, item);
    ExpandAsMarked(parent);
    if ((item->state & TVIS_EXPANDED) && item->childCount() > 0)
        item->setExpanded(true);
    if (state & TVIS_SELECTED)
        SetSelectedLook(item, true);
    return Handle(item);
}

AfxTreeItem* AfxTreeWidget::FindSortedChild(QTreeWidgetItem* parent, std::string_view text) const {
    const std::u32string key = FoldKey(text);
    auto textAt = [parent](int k) -> const std::string& { return static_cast<AfxTreeItem*>(parent->child(k))->label; };
    int lo = 0, hi = parent->childCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (FoldCompare(textAt(mid), key) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < parent->childCount() && FoldCompare(textAt(lo), key) == 0)
        return static_cast<AfxTreeItem*>(parent->child(lo));
    return nullptr;
}

void AfxTreeWidget::Delete(AfxTreeItem* item) {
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
    ForgetAccessible(item);
    delete item;
}

void AfxTreeWidget::DeleteAll() {
    m_caret = m_drop = m_pressItem = nullptr;
    ForgetAccessible(nullptr);
    m_dragArmed = false;
    m_caretOnRelease = false;
    clear();
}

void AfxTreeWidget::SetSelectedLook(AfxTreeItem* item, bool on) {
    if (!item)
        return;
    const bool was = (item->state & TVIS_SELECTED) != 0;
    if (on)
        item->state |= TVIS_SELECTED;
    else
        item->state &= ~TVIS_SELECTED;
    if (was != on) {
        ApplyLook(item);
        NotifySelected(item);
    }
}

void AfxTreeWidget::ApplyLook(AfxTreeItem* item) {
    item->Changed();
}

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

void AfxTreeWidget::FillItem(AfxTreeItem* item, TVITEM& out) const {
    out = TVITEM{};
    if (!item)
        return;
    out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    out.hItem = Handle(item);
    out.state = item->state | (item->isExpanded() ? TVIS_EXPANDED : 0) | (item == m_caret ? TVIS_FOCUSED : 0) |
                (item == m_drop ? TVIS_DROPHILITED : 0);
    out.stateMask = 0xFFFF;
    out.lParam = item->param;
    out.iImage = item->image;
    out.iSelectedImage = item->selectedImage;
    out.cChildren = item->childCount() > 0 ? 1 : 0;
}

bool AfxTreeWidget::MoveCaret(AfxTreeItem* item, UINT action) {
    if (item == m_caret)
        return true;
    NMTREEVIEW nm{};
    nm.action = action;
    FillItem(m_caret, nm.itemOld);
    FillItem(item, nm.itemNew);
    if (Notify(TVN_SELCHANGING, &nm.hdr))
        return false;
    AfxTreeItem* old = m_caret;
    if (old)
        SetSelectedLook(old, false); // the item losing the caret loses its selected look
    m_caret = item;
    if (item) {
        SetSelectedLook(item, true);
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        scrollToItem(item);
    } else {
        setCurrentIndex(QModelIndex());
    }
    FillItem(old, nm.itemOld);
    FillItem(item, nm.itemNew);
    Notify(TVN_SELCHANGED, &nm.hdr);
    if (item && m_caret == item)
        NotifyFocus(item);
    return true;
}

void AfxTreeWidget::SetDropTarget(AfxTreeItem* item) {
    if (item == m_drop)
        return;
    AfxTreeItem* old = m_drop;
    m_drop = item;
    if (old)
        ApplyLook(old);
    if (m_drop)
        ApplyLook(m_drop);
    viewport()->update(); // the frame moves with the target
}

void AfxTreeWidget::SetExpanded(AfxTreeItem* item, UINT code) {
    if (!item)
        return;
    bool expand = code == TVE_EXPAND || (code == TVE_TOGGLE && !item->isExpanded());
    if (code == TVE_COLLAPSE)
        expand = false;
    if (expand)
        item->state |= TVIS_EXPANDED;
    else
        item->state &= ~TVIS_EXPANDED;
    item->setExpanded(expand);
}

QRect AfxTreeWidget::LabelRect(AfxTreeItem* item) const {
    QRect row = visualItemRect(item);
    if (row.isEmpty())
        return row;
    int left = row.left() + 2;
    if (!item->icon(0).isNull())
        left += iconSize().width() + 4;
    int width = fontMetrics().horizontalAdvance(item->text(0)) + 4;
    return QRect(left, row.top(), width, row.height());
}

bool AfxTreeWidget::OnExpandButton(AfxTreeItem* item, const QPoint& pos) const {
    if (!item || item->childCount() == 0)
        return false;
    QRect row = visualItemRect(item);
    return pos.x() < row.left() && pos.x() >= row.left() - indentation();
}

AfxTreeItem* AfxTreeWidget::HitTest(const QPoint& pt, UINT* flags) const {
    UINT f = TVHT_NOWHERE;
    AfxTreeItem* item = nullptr;
    QRect vp = viewport()->rect();
    if (pt.y() < 0)
        f = TVHT_ABOVE;
    else if (pt.y() >= vp.height())
        f = TVHT_BELOW;
    else if (pt.x() < 0)
        f = TVHT_TOLEFT;
    else if (pt.x() >= vp.width())
        f = TVHT_TORIGHT;
    else if (QTreeWidgetItem* i = itemAt(pt)) {
        item = static_cast<AfxTreeItem*>(i);
        QRect row = visualItemRect(i);
        QRect label = LabelRect(item);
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
    auto* item = static_cast<AfxTreeItem*>(itemAt(pos));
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
        m_pressItem = nullptr;
        return;
    }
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
    if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragArmed = false;
    m_dragStarted = true;
    NMTREEVIEW nm{};
    nm.action = TVC_BYMOUSE;
    FillItem(m_pressItem, nm.itemNew);
    nm.ptDrag = POINT{m_pressPos.x(), m_pressPos.y()};
    Notify(TVN_BEGINDRAG, &nm.hdr);
}

void AfxTreeWidget::mouseReleaseEvent(QMouseEvent* e) {
    NMHDR hdr{};
    if (e->button() == Qt::LeftButton) {
        bool dragged = m_dragStarted;
        AfxTreeItem* pressed = m_caretOnRelease ? m_pressItem : nullptr;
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
    auto* item = static_cast<AfxTreeItem*>(itemAt(pos));
    if (OnExpandButton(item, pos)) {
        SetExpanded(item, TVE_TOGGLE);
        return;
    }
    // The second press of a double-click acts as a press first.
    if (item)
        MoveCaret(item, TVC_BYMOUSE);
    NMHDR hdr{};
    if (Notify(NM_DBLCLK, &hdr) == 0 && item && item->childCount() > 0)
        SetExpanded(item, TVE_TOGGLE);
}

QTreeWidgetItem* AfxTreeWidget::NextVisible(QTreeWidgetItem* item) const {
    return itemBelow(item);
}
QTreeWidgetItem* AfxTreeWidget::PrevVisible(QTreeWidgetItem* item) const {
    return itemAbove(item);
}

void AfxTreeWidget::keyPressEvent(QKeyEvent* e) {
    UINT vk = AfxVirtualKeyOf(e->key());
    if (vk == VK_TAB || vk == 0) {
        QTreeWidget::keyPressEvent(e);
        return;
    }
    NMTVKEYDOWN kd{};
    kd.wVKey = WORD(vk);
    Notify(TVN_KEYDOWN, &kd.hdr);
    if (!AfxHandleOf(this))
        return; // the parent may have gone
    AfxTreeItem* c = m_caret;
    QTreeWidgetItem* target = nullptr;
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
    switch (vk) {
    case VK_UP:
        target = c ? PrevVisible(c) : topLevelItem(0);
        break;
    case VK_DOWN:
        target = c ? NextVisible(c) : topLevelItem(0);
        break;
    case VK_HOME:
        target = topLevelItem(0);
        break;
    case VK_END:
        for (QTreeWidgetItem* i = topLevelItem(0); i; i = NextVisible(i))
            target = i;
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        int rows = std::max(1, viewport()->height() / std::max(1, visualItemRect(c ? c : topLevelItem(0)).height()));
        target = c;
        for (int k = 0; target && k < rows; ++k) {
            QTreeWidgetItem* n = vk == VK_NEXT ? NextVisible(target) : PrevVisible(target);
            if (!n)
                break;
            target = n;
        }
        break;
    }
    case VK_LEFT:
        if (c && c->isExpanded() && c->childCount() > 0)
            SetExpanded(c, TVE_COLLAPSE);
        else if (c)
            target = c->parent();
        break;
    case VK_RIGHT:
        if (c && c->childCount() > 0) {
            if (!c->isExpanded())
                SetExpanded(c, TVE_EXPAND);
            else
                target = c->child(0);
        }
        break;
    case VK_ADD:
        SetExpanded(c, TVE_EXPAND);
        break;
    case VK_SUBTRACT:
        SetExpanded(c, TVE_COLLAPSE);
        break;
    case VK_MULTIPLY:
        if (c) {
            SetExpanded(c, TVE_EXPAND);
            for (QTreeWidgetItemIterator it(c); *it && IsWithin(*it, c); ++it)
                SetExpanded(static_cast<AfxTreeItem*>(*it), TVE_EXPAND);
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
        MoveCaret(static_cast<AfxTreeItem*>(target), TVC_BYKEYBOARD);
}
