// The widget behind CTreeCtrl: a tree view over the control's own item model, whose mouse and keyboard
// handling is the tree control's own, so that the caret, the selected look and the notifications follow the
// tree control's rules.
#pragma once

#include <QAccessible>
#include <QHash>
#include <QPoint>
#include <QTreeView>
#include <string_view>
#include <vector>

#include "ctreectrl.h"
#include "tree_find.h"
#include "tree_model.h"

class CImageList;

class AfxTreeWidget : public QTreeView {
public:
    explicit AfxTreeWidget(QWidget* parent, DWORD dwStyle);
    ~AfxTreeWidget() override;

    // The accessible interface of a row, made when a client first asks for it and kept while the row lives.
    QAccessibleInterface* AccessibleItem(AfxTreeNode* item);
    // The rows on show (under expanded parents), in display order, and the place of a row among them (-1 for a
    // row that does not show); counted again after a change when they are next asked for.
    const std::vector<AfxTreeNode*>& VisibleRows() const;
    int VisibleRowOf(const AfxTreeNode* item) const;
    // The row a screen reader reads as focused: the caret, or without one the first row, where Down goes.
    AfxTreeNode* FocusRow() const { return m_caret ? m_caret : FirstItem(); }

    static AfxTreeNode* Item(HTREEITEM h) { return reinterpret_cast<AfxTreeNode*>(h); }
    AfxTreeModel* Model() const { return m_model; }
    AfxTreeFind& Finder() { return m_find; }
    // The node for a parent handle: null or TVI_ROOT stand for the top level.
    AfxTreeNode* ParentOf(HTREEITEM h) const { return (h == TVI_ROOT || !h) ? m_model->Root() : Item(h); }
    // The parent of an item, null for one at the top level.
    AfxTreeNode* ParentItem(const AfxTreeNode* item) const {
        return item->parent == m_model->Root() ? nullptr : item->parent;
    }
    AfxTreeNode* FirstItem() const;
    const std::string& TextOf(const AfxTreeNode* item) const { return m_model->LabelOf(item).text; }

    // With like (may be null), an item that shows the same text and images lends the new one its label.
    HTREEITEM Insert(const TVINSERTSTRUCT& is, const AfxTreeNode* like = nullptr);
    // Items under one parent, in the order and places inserting them one by one would give, with one
    // notification of the views when the parent had no children (else one by one).
    // An item of likes (may be null) that shows the same text and images as the new one lends it its label,
    // which is then not looked up.
    void InsertBatch(const TVINSERTSTRUCT* items, int nCount, HTREEITEM* handles, const HTREEITEM* likes = nullptr);
    AfxTreeNode* FindSortedChild(AfxTreeNode* parent, std::string_view text) const;
    // A new text for the item; an item inserted at its sorted place moves to the sorted place of the new text.
    void SetText(AfxTreeNode* item, std::string_view text);
    // Copies of the children of one item, without their own children, as the children of another that has
    // none, in the same order, with one notification; false (nothing done) when the target has children.
    bool CopyChildren(const AfxTreeNode* from, AfxTreeNode* to);
    // Moves the item among its siblings after hInsertAfter (a sibling, TVI_FIRST, or TVI_SORT: the sorted place of
    // its text); false when it is none of them.
    bool MoveAfter(AfxTreeNode* item, HTREEITEM hInsertAfter);
    void Delete(AfxTreeNode* item);
    void DeleteAll();
    // An item with its children, one notification for the item (children placed as one by one, unselected).
    // likes (may be null, as may its entries) lend the children their labels as in InsertBatch.
    HTREEITEM InsertWithChildren(const TVINSERTSTRUCT& is, const TVINSERTSTRUCT* children, int nCount,
                                 HTREEITEM* handles, const HTREEITEM* likes = nullptr);
    // Moves the caret with the notifications; false when the parent refused the change.
    bool MoveCaret(AfxTreeNode* item, UINT action);
    AfxTreeNode* Caret() const { return m_caret; }
    void SetSelectedLook(AfxTreeNode* item, bool on);
    void SetDropTarget(AfxTreeNode* item);
    AfxTreeNode* DropTarget() const { return m_drop; }
    void SetExpanded(AfxTreeNode* item, UINT code);
    // The item's state (TVIS_*) within mask, as FillItem gives it.
    UINT ItemState(const AfxTreeNode* item, UINT mask) const;
    bool IsExpanded(const AfxTreeNode* item) const { return isExpanded(m_model->IndexOf(item)); }
    // Scrolls as WM_VSCROLL asks (SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_TOP, SB_BOTTOM); the caret
    // stays where it is.
    void ScrollBy(UINT code);
    QRect RowRect(const AfxTreeNode* item) const { return visualRect(m_model->IndexOf(item)); }
    QRect LabelRect(const AfxTreeNode* item) const;
    AfxTreeNode* ItemAt(const QPoint& pt) const { return m_model->NodeOf(indexAt(pt)); }
    AfxTreeNode* HitTest(const QPoint& pt, UINT* flags) const;
    void ScrollToItem(const AfxTreeNode* item) { scrollTo(m_model->IndexOf(item)); }
    void ScrollToTop(const AfxTreeNode* item) { scrollTo(m_model->IndexOf(item), PositionAtTop); }
    void SetImages(CImageList* list);
    // Whether the item shows the selected look. The drop target keeps its look and gets a frame on top of it.
    bool IsHighlighted(const AfxTreeNode* item) const { return (item->state & TVIS_SELECTED) != 0; }
    CImageList* Images() const { return m_images; }
    void FillItem(AfxTreeNode* item, TVITEM& out) const;
    static bool IsWithin(const AfxTreeNode* item, const AfxTreeNode* ancestor);
    AfxTreeNode* NextVisible(const AfxTreeNode* item) const {
        return m_model->NodeOf(indexBelow(m_model->IndexOf(item)));
    }
    AfxTreeNode* PrevVisible(const AfxTreeNode* item) const {
        return m_model->NodeOf(indexAbove(m_model->IndexOf(item)));
    }

    // While the tree does not redraw (a whole tree is being built) it lays out nothing: the layout waits, so
    // that the items inserted meanwhile cost the view nothing, and is done once when the tree is asked for a
    // place or paints again.
    void doItemsLayout() override;
    // Every scroll to a row starts from the place the kept first row gives (see KeepTopRow); a scroll that the
    // toolkit asks for while the rows are changing (to a row that became its current one) is left out.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    // The row a new item takes under its parent for an insert's hInsertAfter (TVI_SORT marks the item sorted).
    size_t InsertPlace(const AfxTreeNode* parent, AfxTreeNode* item, HTREEITEM hInsertAfter) const;
    // An item marked expanded opens once it has children.
    void ExpandAsMarked(AfxTreeNode* parent);
    LRESULT Notify(UINT code, NMHDR* hdr);
    bool OnExpandButton(const AfxTreeNode* item, const QPoint& pos) const;
    // Drops the accessible interfaces of the item and the rows under it (all of them without an item).
    void ForgetAccessible(AfxTreeNode* item);
    // Tells a screen reader that the row changed its selected look, or that it holds the focus now.
    void NotifySelected(AfxTreeNode* item);
    void NotifyFocus(AfxTreeNode* item);
    void NotifyExpanded(const QModelIndex& index);
    // The first row on show stays where it stood while rows come, go or move above it: noted before the first
    // change of a run of changes, put back in its place once they are laid out (or, when they change nothing on
    // show, at the next turn of the event loop). A noted row that goes gives its place to the row after it.
    void KeepTopRow();
    void TopRowGoes(const QModelIndex& parent, int first, int last);
    void SettleTopRow();
    void PlaceTopRow();
    AfxTreeNode* m_topRow = nullptr;
    int m_topRowY = 0;
    bool m_topRowKept = false;
    int m_rowsChanging = 0;
    QHash<AfxTreeNode*, QAccessible::Id> m_accessible;
    mutable std::vector<AfxTreeNode*> m_visibleRows;
    mutable QHash<const AfxTreeNode*, int> m_visibleRowOf;
    mutable bool m_visibleRowsCounted = false;
    bool m_refocusPending = false;
    bool m_rowFocusPending = false;

    AfxTreeModel* m_model;
    AfxTreeFind m_find;
    DWORD m_style;
    AfxTreeNode* m_caret = nullptr;
    AfxTreeNode* m_drop = nullptr;
    AfxTreeNode* m_pressItem = nullptr;
    QPoint m_pressPos;
    bool m_dragArmed = false;
    bool m_dragStarted = false;
    bool m_caretOnRelease = false; // the press was on the selection: the caret moves on the release
    CImageList* m_images = nullptr;
};
