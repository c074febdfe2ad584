#include "ctreectrl.h"

#include <algorithm>
#include <vector>

#include "afx_bridge.h"
#include "tree_widget.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {
AfxTreeWidget* TreeOf(const CWnd* w) {
    return dynamic_cast<AfxTreeWidget*>(w->GetWidget());
}
AfxTreeItem* ItemOf(HTREEITEM h) {
    return (h && h != TVI_ROOT) ? AfxTreeWidget::Item(h) : nullptr;
}
HTREEITEM H(QTreeWidgetItem* i) {
    return AfxTreeWidget::Handle(i);
}
} // namespace

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!pParentWnd)
        return FALSE;
    auto* w = new AfxTreeWidget(AfxChildContainer(pParentWnd), dwStyle);
    AttachNewWidget(w, pParentWnd, nID, "SysTreeView32", dwStyle);
    MoveWindow(&rect, FALSE);
    if (dwStyle & WS_VISIBLE)
        w->show();
    return TRUE;
}

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* lpInsertStruct) {
    AfxTreeWidget* t = TreeOf(this);
    return t && lpInsertStruct ? t->Insert(*lpInsertStruct) : nullptr;
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, const char* lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    TVINSERTSTRUCT is{};
    is.hParent = hParent;
    is.hInsertAfter = hInsertAfter;
    is.item.mask = nMask;
    is.item.pszText = const_cast<char*>(lpszItem);
    is.item.iImage = nImage;
    is.item.iSelectedImage = nSelectedImage;
    is.item.state = nState;
    is.item.stateMask = nStateMask;
    is.item.lParam = lParam;
    return InsertItem(&is);
}

HTREEITEM CTreeCtrl::InsertItem(const char* lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(const char* lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                      hInsertAfter);
}

void CTreeCtrl::InsertItems(const TVINSERTSTRUCT* pItems, int nCount, HTREEITEM* phItems) {
    AfxTreeWidget* t = TreeOf(this);
    if (t && pItems && phItems)
        t->InsertBatch(pItems, nCount, phItems);
    else if (phItems)
        std::fill(phItems, phItems + std::max(nCount, 0), nullptr);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) {
    AfxTreeWidget* t = TreeOf(this);
    if (!t)
        return FALSE;
    if (!hItem || hItem == TVI_ROOT)
        return DeleteAllItems();
    t->Delete(ItemOf(hItem));
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
    AfxTreeWidget* t = TreeOf(this);
    if (!t)
        return FALSE;
    t->DeleteAll();
    return TRUE;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
    AfxTreeWidget* t = TreeOf(this);
    if (!t)
        return nullptr;
    QTreeWidgetItem* i = ItemOf(hItem);
    switch (nCode) {
    case TVGN_ROOT:
        return H(t->topLevelItem(0));
    case TVGN_CARET:
        return H(t->Caret());
    case TVGN_DROPHILITE:
        return H(t->DropTarget());
    case TVGN_FIRSTVISIBLE:
        return H(t->itemAt(0, 0) ? t->itemAt(0, 0) : t->topLevelItem(0));
    case TVGN_CHILD: {
        QTreeWidgetItem* p = i ? i : t->invisibleRootItem();
        return p->childCount() ? H(p->child(0)) : nullptr;
    }
    case TVGN_PARENT:
        return i ? H(i->parent()) : nullptr;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        if (!i)
            return nullptr;
        QTreeWidgetItem* p = i->parent() ? i->parent() : t->invisibleRootItem();
        int k = t->RowOf(i) + (nCode == TVGN_NEXT ? 1 : -1);
        return k >= 0 && k < p->childCount() ? H(p->child(k)) : nullptr;
    }
    case TVGN_NEXTVISIBLE:
        return i ? H(t->itemBelow(i)) : nullptr;
    case TVGN_PREVIOUSVISIBLE:
        return i ? H(t->itemAbove(i)) : nullptr;
    default:
        return nullptr;
    }
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const {
    return GetNextItem(hItem, TVGN_CHILD);
}
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const {
    return GetNextItem(hItem, TVGN_NEXT);
}
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const {
    return GetNextItem(hItem, TVGN_PARENT);
}
HTREEITEM CTreeCtrl::GetRootItem() const {
    return GetNextItem(nullptr, TVGN_ROOT);
}
HTREEITEM CTreeCtrl::GetFirstVisibleItem() const {
    return GetNextItem(nullptr, TVGN_FIRSTVISIBLE);
}
HTREEITEM CTreeCtrl::GetSelectedItem() const {
    return GetNextItem(nullptr, TVGN_CARET);
}
HTREEITEM CTreeCtrl::GetDropHilightItem() const {
    return GetNextItem(nullptr, TVGN_DROPHILITE);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
    QTreeWidgetItem* i = ItemOf(hItem);
    return i && i->childCount() > 0;
}

HTREEITEM CTreeCtrl::FindSortedChild(HTREEITEM hItem, const char* lpszText) const {
    AfxTreeWidget* t = TreeOf(this);
    if (!t)
        return nullptr;
    QTreeWidgetItem* parent = (!hItem || hItem == TVI_ROOT) ? t->invisibleRootItem() : ItemOf(hItem);
    return H(t->FindSortedChild(parent, lpszText ? lpszText : ""));
}

HTREEITEM CTreeCtrl::FindChildItem(HTREEITEM hItem, int nImage, DWORD_PTR dwData, HTREEITEM hAfter) const {
    AfxTreeWidget* t = TreeOf(this);
    if (!t)
        return nullptr;
    QTreeWidgetItem* parent = (!hItem || hItem == TVI_ROOT) ? t->invisibleRootItem() : ItemOf(hItem);
    const int n = parent->childCount();
    int k = 0;
    if (QTreeWidgetItem* after = ItemOf(hAfter)) {
        if ((after->parent() ? after->parent() : t->invisibleRootItem()) != parent)
            return nullptr; // hAfter is not a child here
        k = t->RowOf(after) + 1;
    }
    for (; k < n; ++k) {
        auto* child = static_cast<AfxTreeItem*>(parent->child(k));
        if (child->image == nImage && DWORD_PTR(child->param) == dwData)
            return H(child);
    }
    return nullptr;
}

UINT CTreeCtrl::GetCount() const {
    AfxTreeWidget* t = TreeOf(this);
    if (!t)
        return 0;
    UINT n = 0;
    for (QTreeWidgetItemIterator it(t); *it; ++it)
        ++n;
    return n;
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) {
    AfxTreeWidget* t = TreeOf(this);
    return t && t->MoveCaret(ItemOf(hItem), TVC_UNKNOWN);
}

BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode) {
    if (nCode == TVGN_CARET)
        return SelectItem(hItem);
    if (nCode == TVGN_DROPHILITE)
        return SelectDropTarget(hItem);
    if (nCode == TVGN_FIRSTVISIBLE)
        return EnsureVisible(hItem);
    return FALSE;
}

BOOL CTreeCtrl::SelectDropTarget(HTREEITEM hItem) {
    AfxTreeWidget* t = TreeOf(this);
    if (!t)
        return FALSE;
    t->SetDropTarget(ItemOf(hItem));
    return TRUE;
}

BOOL CTreeCtrl::GetItem(TVITEM* pItem) const {
    AfxTreeWidget* t = TreeOf(this);
    AfxTreeItem* i = pItem ? ItemOf(pItem->hItem) : nullptr;
    if (!t || !i)
        return FALSE;
    TVITEM full;
    t->FillItem(i, full);
    if (pItem->mask & TVIF_STATE)
        pItem->state = full.state & pItem->stateMask;
    if (pItem->mask & TVIF_PARAM)
        pItem->lParam = full.lParam;
    if (pItem->mask & TVIF_IMAGE)
        pItem->iImage = full.iImage;
    if (pItem->mask & TVIF_SELECTEDIMAGE)
        pItem->iSelectedImage = full.iSelectedImage;
    if (pItem->mask & TVIF_CHILDREN)
        pItem->cChildren = full.cChildren;
    if ((pItem->mask & TVIF_TEXT) && pItem->pszText && pItem->cchTextMax > 0) {
        CString s(i->label);
        int n = std::min(s.GetLength(), pItem->cchTextMax - 1);
        while (n > 0 && n < s.GetLength() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            --n;
        std::copy(s.GetString(), s.GetString() + n, pItem->pszText);
        pItem->pszText[n] = 0;
    }
    return TRUE;
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
    AfxTreeItem* i = ItemOf(hItem);
    return i ? CString(i->label) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, const char* lpszItem) {
    AfxTreeItem* i = ItemOf(hItem);
    if (!i)
        return FALSE;
    i->label = lpszItem ? lpszItem : "";
    i->Changed();
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
    AfxTreeItem* i = ItemOf(hItem);
    return i ? DWORD_PTR(i->param) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
    AfxTreeItem* i = ItemOf(hItem);
    if (!i)
        return FALSE;
    i->param = LPARAM(dwData);
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
    AfxTreeItem* i = ItemOf(hItem);
    if (!i)
        return FALSE;
    nImage = i->image;
    nSelectedImage = i->selectedImage;
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
    AfxTreeWidget* t = TreeOf(this);
    AfxTreeItem* i = ItemOf(hItem);
    if (!t || !i)
        return 0;
    TVITEM full;
    t->FillItem(i, full);
    return full.state & nStateMask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
    AfxTreeWidget* t = TreeOf(this);
    AfxTreeItem* i = ItemOf(hItem);
    if (!t || !i)
        return FALSE;
    if (nStateMask & TVIS_SELECTED)
        t->SetSelectedLook(i, (nState & TVIS_SELECTED) != 0);
    if (nStateMask & TVIS_EXPANDED)
        t->SetExpanded(i, (nState & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE);
    if (nStateMask & TVIS_DROPHILITED) {
        if (nState & TVIS_DROPHILITED)
            t->SetDropTarget(i);
        else if (t->DropTarget() == i)
            t->SetDropTarget(nullptr);
    }
    if (nStateMask & TVIS_BOLD) {
        i->state = (i->state & ~TVIS_BOLD) | (nState & TVIS_BOLD);
        i->Changed();
    }
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) {
    AfxTreeWidget* t = TreeOf(this);
    AfxTreeItem* i = ItemOf(hItem);
    if (!t || !i)
        return FALSE;
    t->SetExpanded(i, nCode);
    return TRUE;
}

HTREEITEM CTreeCtrl::FindItem(const char* pszPart, int nImage, HTREEITEM hFrom, BOOL bBackward, int* pnIndex,
                              int* pnCount) const {
    if (pnIndex)
        *pnIndex = 0;
    if (pnCount)
        *pnCount = 0;
    AfxTreeWidget* t = TreeOf(this);
    if (!t || !pszPart || !*pszPart)
        return nullptr;
    std::u32string part;
    AfxFoldText(pszPart, part);
    // An ASCII text is looked for in ASCII labels byte by byte; any other byte takes the full folding (some
    // letters outside ASCII fold to ASCII ones, as the Kelvin sign to "k").
    const bool bAsciiPart = std::all_of(part.begin(), part.end(), [](char32_t c) { return c < 0x80; });
    const std::string asciiPart(part.begin(), part.end());
    // One buffer for every item's folded text: a search over a large tree allocates nothing per item.
    std::u32string folded;
    std::string lowered;
    auto matches = [&](QTreeWidgetItem* item) {
        if (item->type() != QTreeWidgetItem::UserType)
            return false;
        const AfxTreeItem* treeItem = static_cast<AfxTreeItem*>(item);
        if (nImage >= 0 && treeItem->image != nImage)
            return false;
        const std::string& label = treeItem->label;
        if (bAsciiPart) {
            lowered.resize(label.size());
            unsigned char high = 0;
            for (size_t i = 0; i < label.size(); ++i) {
                const unsigned char c = static_cast<unsigned char>(label[i]);
                high |= c;
                lowered[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            }
            if (!(high & 0x80))
                return lowered.find(asciiPart) != std::string::npos;
        }
        AfxFoldText(label, folded);
        return folded.find(part) != std::u32string::npos;
    };
    QTreeWidgetItem* from = ItemOf(hFrom);
    // One pass in tree order: the first and last matches, and the nearest ones on either side of hFrom.
    QTreeWidgetItem *first = nullptr, *last = nullptr, *before = nullptr, *after = nullptr;
    int count = 0, lastIndex = 0, beforeIndex = 0, afterIndex = 0;
    bool passedFrom = false;
    // Depth first by child index: each step is constant time.
    std::vector<std::pair<QTreeWidgetItem*, int>> stack = {{t->invisibleRootItem(), 0}};
    while (!stack.empty()) {
        auto& [parent, next] = stack.back();
        if (next >= parent->childCount()) {
            stack.pop_back();
            continue;
        }
        QTreeWidgetItem* item = parent->child(next++);
        if (item->childCount() > 0)
            stack.emplace_back(item, 0);
        if (item == from) {
            passedFrom = true;
            continue;
        }
        if (!matches(item))
            continue;
        ++count;
        if (!first)
            first = item;
        last = item;
        lastIndex = count;
        if (!passedFrom) {
            before = item;
            beforeIndex = count;
        } else if (!after) {
            after = item;
            afterIndex = count;
        }
    }
    // hFrom itself counts when it matches: its place lies between before and after.
    if (from && matches(from)) {
        ++count;
        if (after)
            ++afterIndex;
        if (lastIndex > beforeIndex)
            ++lastIndex;
        if (!first) // the only match: going on finds it again
            first = last = from, lastIndex = 1;
    }
    QTreeWidgetItem* found = nullptr;
    int index = 0;
    if (!bBackward) {
        found = after ? after : first;
        index = after ? afterIndex : 1;
    } else {
        found = before ? before : last;
        index = before ? beforeIndex : lastIndex;
    }
    if (!found)
        return nullptr;
    if (pnIndex)
        *pnIndex = index;
    if (pnCount)
        *pnCount = count;
    return H(found);
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) {
    AfxTreeWidget* t = TreeOf(this);
    AfxTreeItem* i = ItemOf(hItem);
    if (!t || !i)
        return FALSE;
    for (QTreeWidgetItem* p = i->parent(); p; p = p->parent())
        p->setExpanded(true);
    t->scrollToItem(i);
    return TRUE;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
    AfxTreeWidget* t = TreeOf(this);
    AfxTreeItem* i = ItemOf(hItem);
    if (!t || !i)
        return FALSE;
    QRect r = bTextOnly ? t->LabelRect(i) : t->visualItemRect(i);
    if (!bTextOnly)
        r = QRect(0, r.top(), t->viewport()->width(), r.height());
    if (r.isEmpty())
        return FALSE;
    *lpRect = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    AfxTreeWidget* t = TreeOf(this);
    if (!t)
        return nullptr;
    return H(t->HitTest(QPoint(pt.x, pt.y), pFlags));
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
    AfxTreeWidget* t = TreeOf(this);
    if (!t || nImageListType != TVSIL_NORMAL)
        return nullptr;
    CImageList* old = t->Images();
    t->SetImages(pImageList);
    return old;
}

CImageList* CTreeCtrl::GetImageList(int nImageListType) const {
    AfxTreeWidget* t = TreeOf(this);
    return t && nImageListType == TVSIL_NORMAL ? t->Images() : nullptr;
}
