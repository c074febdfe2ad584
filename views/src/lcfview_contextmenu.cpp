// The context menus of the tree: one pop-up of menu 142 per item kind, shown at the item's label for a
// right-click, the context-menu key or Shift+F10. Its commands take the ordinary way through the main frame
// to the active view and its document.
#include "cmenu.h"
#include "cwinapp.h"
#include "lcfview.h"
#include "resource.h"

void CLCFView::OnRclickTree(NMHDR*, LRESULT* pResult) {
    *pResult = 1;
    CPoint point;
    GetCursorPos(&point);
    m_tree.ScreenToClient(&point);
    HTREEITEM hItem = m_tree.HitTest(point);
    if (!hItem)
        return;
    if (!HasSelectedLook(hItem)) {
        m_tree.SelectItem(hItem);
        if (!HasSelectedLook(hItem))
            return; // the selection rules kept it out
    }
    ShowContextMenu(hItem);
}

void CLCFView::OnEditContextMenu() {
    // The menu of the caret item, when it is part of the selection (a caret left on an item that a Ctrl-click
    // could not add would offer commands that act on other items).
    HTREEITEM hItem = m_tree.GetSelectedItem();
    if (!hItem || !HasSelectedLook(hItem))
        return;
    m_tree.EnsureVisible(hItem);
    ShowContextMenu(hItem);
}

void CLCFView::ShowContextMenu(HTREEITEM hItem) {
    CRect rectLabel;
    if (!m_tree.GetItemRect(hItem, &rectLabel, TRUE))
        return;
    CPoint point(rectLabel.right, rectLabel.top);
    m_tree.ClientToScreen(&point);
    CMenu menu;
    if (!menu.LoadMenu(IDR_TREE_CONTEXT))
        return;
    CMenu* pPopup = menu.GetSubMenu(TreeItemKind(hItem));
    if (!pPopup)
        return;
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, AfxGetMainWnd());
}
