/*
 * Puts the tree control's calls onto an AfxTreeWidget and its model of nodes. An item handle is
 * the node's own pointer cast to HTREEITEM, so no table maps one to the other. A typical method
 * finds the widget with TreeOf, turns handles into nodes with ItemOf, lets the widget or its model
 * do the work and casts a resulting node back with H. A control with no tree widget behind it
 * answers with a failure value such as null, FALSE or an empty list.
 */
#include "ctreectrl.h"

#include <QPointer>
#include <algorithm>
#include <vector>

#include "afx_bridge.h"
#include "tree_widget.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {
AfxTreeWidget* TreeOf(const CWnd* w) {
    // A change of the file makes many calls on one tree in a row: the last tree found is kept by its handle
    // (a handle is never given to another window) and a pointer that goes null with the widget.
    static HWND s_hLast = nullptr;
    static QPointer<AfxTreeWidget> s_last;
    // A null handle must not match, since s_hLast starts as null too. If the widget has been
    // destroyed, s_last is null and the lookup below runs again.
    if (w->m_hWnd && w->m_hWnd == s_hLast && s_last)
        return s_last.data();
    // The cast gives null when the window's widget is of another class. That null is stored as
    // well, and the test of s_last above makes the next call look again.
    auto* t = dynamic_cast<AfxTreeWidget*>(w->GetWidget());
    s_hLast = w->m_hWnd;
    s_last = t;
    return t;
}
// Null and TVI_ROOT both become null, "no item". A method that accepts the root as a parent
// therefore uses the widget's ParentOf or the model's Root() and does not stop at this null.
AfxTreeNode* ItemOf(HTREEITEM h) {
    return (h && h != TVI_ROOT) ? AfxTreeWidget::Item(h) : nullptr;
}
HTREEITEM H(AfxTreeNode* i) {
    return reinterpret_cast<HTREEITEM>(i);
}
} // namespace

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!pParentWnd)
        return FALSE;
    auto* w = new AfxTreeWidget(AfxChildContainer(pParentWnd), dwStyle);
    // The widget is tied to this object before it is placed, because MoveWindow works through the
    // window this object stands for.
    AttachNewWidget(w, pParentWnd, nID, "SysTreeView32", dwStyle);
    MoveWindow(&rect, FALSE);
    // Qt keeps a child hidden when it is added to a parent already on the screen, so WS_VISIBLE
    // has to be carried out by an explicit show().
    if (dwStyle & WS_VISIBLE)
        w->show();
    return TRUE;
}

// The clean-up of labels waits until drawing is turned on again, so a long run of changes made
// with redraw off pays for it once, at the end.
void CTreeCtrl::SetRedraw(BOOL bRedraw) {
    CWnd::SetRedraw(bRedraw);
    if (AfxTreeWidget* t = TreeOf(this); t && bRedraw)
        t->Model()->DropUnusedLabels();
}

// Inserts an item together with its children in one call to the widget. With no tree or no pItem
// it returns null and leaves phChildren as it was, unlike InsertItems, which fills its results
// with null.
HTREEITEM CTreeCtrl::InsertItemWithChildren(const TVINSERTSTRUCT* pItem, const TVINSERTSTRUCT* pChildren, int nChildren,
                                            HTREEITEM* phChildren, const HTREEITEM* phLikes) {
    AfxTreeWidget* t = TreeOf(this);
    return t && pItem ? t->InsertWithChildren(*pItem, pChildren, nChildren, phChildren, phLikes) : nullptr;
}

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* lpInsertStruct) {
    AfxTreeWidget* t = TreeOf(this);
    return t && lpInsertStruct ? t->Insert(*lpInsertStruct) : nullptr;
}

// hLike names an existing item for the widget to take as a model. Null or TVI_ROOT reaches it as a
// null node, meaning there is none.
HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* lpInsertStruct, HTREEITEM hLike) {
    AfxTreeWidget* t = TreeOf(this);
    return t && lpInsertStruct ? t->Insert(*lpInsertStruct, ItemOf(hLike)) : nullptr;
}

// The overloads that take separate values end here, and this one packs them into a structure for
// the first overload. nMask says which values count, so callers may pass 0 for the rest.
HTREEITEM CTreeCtrl::InsertItem(UINT nMask, const char* lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    TVINSERTSTRUCT is{};
    is.hParent = hParent;
    is.hInsertAfter = hInsertAfter;
    is.item.mask = nMask;
    // The structure's text pointer is not const because the same structure also serves for reading
    // text back, hence the cast.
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

// Without a tree or without pItems every result is set to null, so the caller never reads handles
// left from before. A negative count is raised to 0 there, as the end of the range would otherwise
// lie before its start.
void CTreeCtrl::InsertItems(const TVINSERTSTRUCT* pItems, int nCount, HTREEITEM* phItems, const HTREEITEM* phLikes) {
    AfxTreeWidget* t = TreeOf(this);
    if (t && pItems && phItems)
        t->InsertBatch(pItems, nCount, phItems, phLikes);
    else if (phItems)
        std::fill(phItems, phItems + std::max(nCount, 0), nullptr);
}

// Returns how many children hTo has afterwards, which is its whole child list and not a count of
// the copies. Failure is -1, so that 0 can still mean success with nothing to copy. TVI_ROOT is
// refused for both handles, because ItemOf turns it into null.
int CTreeCtrl::CopyChildItems(HTREEITEM hFrom, HTREEITEM hTo) {
    AfxTreeWidget* t = TreeOf(this);
    AfxTreeNode* from = ItemOf(hFrom);
    AfxTreeNode* to = ItemOf(hTo);
    if (!t || !from || !to || !t->CopyChildren(from, to))
        return -1;
    return int(to->children.size());
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) {
    AfxTreeWidget* t = TreeOf(this);
    if (!t)
        return FALSE;
    // Null means the whole tree here, not "nothing". DeleteItem(GetChildItem(h)) on an item
    // without children would empty the control, so callers must test a looked-up handle first.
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

// The getters below all come through this switch. An unknown code, or a code that needs an item
// when hItem is null or TVI_ROOT, gives null.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
    AfxTreeWidget* t = TreeOf(this);
    if (!t)
        return nullptr;
    AfxTreeNode* i = ItemOf(hItem);
    switch (nCode) {
    case TVGN_ROOT:
        return H(t->FirstItem());
    case TVGN_CARET:
        return H(t->Caret());
    case TVGN_DROPHILITE:
        return H(t->DropTarget());
    case TVGN_FIRSTVISIBLE:
        // The item drawn at the viewport's top left corner is the first visible one. When nothing
        // is drawn there, the tree's first item is the answer.
        return H(t->ItemAt(QPoint(0, 0)) ? t->ItemAt(QPoint(0, 0)) : t->FirstItem());
    case TVGN_CHILD: {
        // With null or TVI_ROOT the search starts at the model's hidden root, so the result is the
        // first top-level item.
        const AfxTreeNode* p = i ? i : t->Model()->Root();
        return p->children.empty() ? nullptr : H(p->children.front());
    }
    case TVGN_PARENT:
        return i ? H(t->ParentItem(i)) : nullptr;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        if (!i)
            return nullptr;
        // The row is computed as a signed number so that the item before row 0 becomes -1 and
        // fails the k >= 0 test; in an unsigned type it would wrap to a huge value. Among three
        // siblings, the one after row 2 gives k = 3, which is not below the size, so the result is
        // null.
        const long k = long(AfxRowOf(i)) + (nCode == TVGN_NEXT ? 1 : -1);
        return k >= 0 && size_t(k) < i->parent->children.size() ? H(i->parent->children[size_t(k)]) : nullptr;
    }
    case TVGN_NEXTVISIBLE:
        return i ? H(t->NextVisible(i)) : nullptr;
    case TVGN_PREVIOUSVISIBLE:
        return i ? H(t->PrevVisible(i)) : nullptr;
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

// Answers from the node alone, without the widget. TVI_ROOT gives FALSE even when the tree has
// items, since ItemOf turns it into null.
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
    AfxTreeNode* i = ItemOf(hItem);
    return i && !i->children.empty();
}

HTREEITEM CTreeCtrl::FindSortedChild(HTREEITEM hItem, const char* lpszText) const {
    AfxTreeWidget* t = TreeOf(this);
    if (!t)
        return nullptr;
    // ParentOf takes the raw handle, so TVI_ROOT can stand for the top level here. A null text is
    // searched for as an empty one.
    return H(t->FindSortedChild(t->ParentOf(hItem), lpszText ? lpszText : ""));
}

// Finds the next child that has both this image and this data. Passing the last result as hAfter
// walks through all the matches: if it sat in row 4, the search goes on from row 5. A null hAfter
// starts at row 0.
HTREEITEM CTreeCtrl::FindChildItem(HTREEITEM hItem, int nImage, DWORD_PTR dwData, HTREEITEM hAfter) const {
    AfxTreeWidget* t = TreeOf(this);
    if (!t)
        return nullptr;
    const AfxTreeNode* parent = t->ParentOf(hItem);
    size_t k = 0;
    if (const AfxTreeNode* after = ItemOf(hAfter)) {
        if (after->parent != parent)
            return nullptr; // hAfter is not a child here
        k = size_t(AfxRowOf(after)) + 1;
    }
    const AfxTreeLabels& labels = t->Model()->Labels();
    for (; k < parent->children.size(); ++k) {
        AfxTreeNode* child = parent->children[k];
        // An entry of childLabels is an index into the label table with a flag bit,
        // kLabelHasChildren, mixed in. The flag must be masked off before indexing. The image is
        // held by the label, the data by the node itself.
        if (labels[parent->childLabels[k] & ~kLabelHasChildren].image == nImage && DWORD_PTR(child->param) == dwData)
            return H(child);
    }
    return nullptr;
}

// Lists the items that have at least one of the asked states, in the order of the tree from top to
// bottom, including items under collapsed parents. Only TVIS_EXPANDED and TVIS_SELECTED are looked
// at; other bits of the mask are ignored.
std::vector<HTREEITEM> CTreeCtrl::GetItemsWithState(UINT nStateMask) const {
    std::vector<HTREEITEM> found;
    AfxTreeWidget* t = TreeOf(this);
    if (!t)
        return found;
    // An item's expanded bit follows the view (it is set and cleared with every expand and collapse), so the
    // nodes answer without asking the view.
    std::vector<const AfxTreeNode*> pending;
    const AfxTreeNode* root = t->ParentOf(TVI_ROOT);
    // Children are pushed last to first so that the first is popped first. For A and B the stack
    // holds B, A; A is taken, its own children go above B, and B follows once they are done. An
    // explicit stack also keeps a deep tree from using up the call stack.
    for (auto it = root->children.rbegin(); it != root->children.rend(); ++it)
        pending.push_back(*it);
    while (!pending.empty()) {
        const AfxTreeNode* node = pending.back();
        pending.pop_back();
        if (node->state & nStateMask & (TVIS_EXPANDED | TVIS_SELECTED))
            found.push_back(H(const_cast<AfxTreeNode*>(node)));
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            pending.push_back(*it);
    }
    return found;
}

std::vector<CTreeCtrl::CChildItem> CTreeCtrl::GetChildItems(HTREEITEM hItem) const {
    std::vector<CChildItem> children;
    AfxTreeWidget* t = TreeOf(this);
    if (!t)
        return children;
    const AfxTreeNode* parent = t->ParentOf(hItem);
    const AfxTreeLabels& labels = t->Model()->Labels();
    children.reserve(parent->children.size());
    // children and childLabels run in parallel, so the same k must index both.
    for (size_t k = 0; k < parent->children.size(); ++k)
        children.push_back({H(parent->children[k]), labels[parent->childLabels[k] & ~kLabelHasChildren].image,
                            DWORD_PTR(parent->children[k]->param),
                            parent->children[k]->state & (TVIS_EXPANDED | TVIS_SELECTED)});
    return children;
}

UINT CTreeCtrl::GetCount() const {
    AfxTreeWidget* t = TreeOf(this);
    if (!t)
        return 0;
    return t->Model()->Count();
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem) {
    AfxTreeWidget* t = TreeOf(this);
    // TVC_UNKNOWN reports the change as coming from neither the mouse nor the keyboard.
    return t && t->MoveCaret(ItemOf(hItem), TVC_UNKNOWN);
}

// Null or TVI_ROOT reaches the widget as a null node, which takes the drop mark away.
BOOL CTreeCtrl::SelectDropTarget(HTREEITEM hItem) {
    AfxTreeWidget* t = TreeOf(this);
    if (!t)
        return FALSE;
    t->SetDropTarget(ItemOf(hItem));
    return TRUE;
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
    AfxTreeWidget* t = TreeOf(this);
    AfxTreeNode* i = ItemOf(hItem);
    return t && i ? CString(t->TextOf(i)) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, const char* lpszItem) {
    AfxTreeWidget* t = TreeOf(this);
    AfxTreeNode* i = ItemOf(hItem);
    if (!t || !i)
        return FALSE;
    t->SetText(i, lpszItem ? lpszItem : "");
    return TRUE;
}

BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM hItem) {
    AfxTreeWidget* t = TreeOf(this);
    AfxTreeNode* i = ItemOf(hItem);
    if (!t || !i)
        return FALSE;
    t->ScrollToTop(i);
    return TRUE;
}

BOOL CTreeCtrl::MoveItem(HTREEITEM hItem, HTREEITEM hInsertAfter) {
    AfxTreeWidget* t = TreeOf(this);
    AfxTreeNode* i = ItemOf(hItem);
    if (!t || !i)
        return FALSE;
    // hInsertAfter goes on unconverted: it may be a special value such as TVI_FIRST, which ItemOf
    // would wrongly cast to a node.
    return t->MoveAfter(i, hInsertAfter) ? TRUE : FALSE;
}

// 0 is returned for no item as well as for an item whose data is 0, so the two cannot be told
// apart here.
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
    AfxTreeNode* i = ItemOf(hItem);
    return i ? DWORD_PTR(i->param) : 0;
}

// Both outputs are written only on success; on FALSE they keep the caller's values.
BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
    AfxTreeWidget* t = TreeOf(this);
    AfxTreeNode* i = ItemOf(hItem);
    if (!t || !i)
        return FALSE;
    nImage = t->Model()->LabelOf(i).image;
    nSelectedImage = t->Model()->LabelOf(i).selectedImage;
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
    AfxTreeWidget* t = TreeOf(this);
    AfxTreeNode* i = ItemOf(hItem);
    return t && i ? t->ItemState(i, nStateMask) : 0;
}

// Each state in nStateMask is applied by its own step, as each is kept in a different way; states
// other than these four are ignored. TVIS_SELECTED changes only the look of the item and does not
// go through MoveCaret as SelectItem does.
BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
    AfxTreeWidget* t = TreeOf(this);
    AfxTreeNode* i = ItemOf(hItem);
    if (!t || !i)
        return FALSE;
    if (nStateMask & TVIS_SELECTED)
        t->SetSelectedLook(i, (nState & TVIS_SELECTED) != 0);
    if (nStateMask & TVIS_EXPANDED)
        t->SetExpanded(i, (nState & TVIS_EXPANDED) ? TVE_EXPAND : TVE_COLLAPSE);
    if (nStateMask & TVIS_DROPHILITED) {
        // There is a single drop target for the tree. Clearing the state on an item that is not
        // the target must leave the real target alone.
        if (nState & TVIS_DROPHILITED)
            t->SetDropTarget(i);
        else if (t->DropTarget() == i)
            t->SetDropTarget(nullptr);
    }
    if (nStateMask & TVIS_BOLD) {
        // Bold has no setter in the widget: the bit is replaced in the node, the others stay, and
        // the model has to be told of the change afterwards.
        i->state = (i->state & ~TVIS_BOLD) | (nState & TVIS_BOLD);
        t->Model()->Changed(i);
    }
    return TRUE;
}

// TRUE means that the item exists, not that its expansion changed.
BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) {
    AfxTreeWidget* t = TreeOf(this);
    AfxTreeNode* i = ItemOf(hItem);
    if (!t || !i)
        return FALSE;
    t->SetExpanded(i, nCode);
    return TRUE;
}

HTREEITEM CTreeCtrl::FindItem(const char* pszPart, int nImage, HTREEITEM hFrom, BOOL bBackward, int* pnIndex,
                              int* pnCount) const {
    // Both counters are cleared before the first early return, so a failed search leaves 0 in them
    // and not old values.
    if (pnIndex)
        *pnIndex = 0;
    if (pnCount)
        *pnCount = 0;
    AfxTreeWidget* t = TreeOf(this);
    if (!t || !pszPart || !*pszPart)
        return nullptr;
    const AfxTreeFind::Result found = t->Finder().Find(pszPart, nImage, ItemOf(hFrom), bBackward != FALSE);
    if (!found.item)
        return nullptr;
    if (pnIndex)
        *pnIndex = found.index;
    if (pnCount)
        *pnCount = found.count;
    return H(found.item);
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) {
    AfxTreeWidget* t = TreeOf(this);
    AfxTreeNode* i = ItemOf(hItem);
    if (!t || !i)
        return FALSE;
    // The ancestors are opened before scrolling, since a row inside a collapsed branch has no
    // place in the view to scroll to.
    for (AfxTreeNode* p = t->ParentItem(i); p; p = t->ParentItem(p))
        t->SetExpanded(p, TVE_EXPAND);
    t->ScrollToItem(i);
    return TRUE;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
    AfxTreeWidget* t = TreeOf(this);
    AfxTreeNode* i = ItemOf(hItem);
    if (!t || !i)
        return FALSE;
    QRect r = bTextOnly ? t->LabelRect(i) : t->RowRect(i);
    if (!bTextOnly)
        r = QRect(0, r.top(), t->viewport()->width(), r.height());
    // Tested after the widening to the full viewport, so a row without height still fails here and
    // lpRect stays untouched. The right and bottom edges are then computed from width and height,
    // because QRect::right() is one less: left 10 and width 50 must give 60, not 59.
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

// Hands back the list used before and does not delete it, so it stays with the caller. Null can
// mean that there was no earlier list or, for a type other than TVSIL_NORMAL, that nothing was
// set.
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
