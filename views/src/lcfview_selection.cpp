// The view's own multiple selection: several sibling items of one kind with the selected look, on top of
// the tree control's single caret. m_hFirstSelected is the anchor of a selection made with Shift or Ctrl.
#include "lcfview.h"

namespace {
enum class Modifier { None, Shift, Ctrl };
} // namespace

void CLCFView::OnSelchangingTree(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* pNMTreeView = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    m_bWasSelected = HasSelectedLook(pNMTreeView->itemNew.hItem);
    *pResult = 0;
}

void CLCFView::OnSelchangedTree(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* pNMTreeView = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    HTREEITEM hNew = pNMTreeView->itemNew.hItem;
    HTREEITEM hOld = pNMTreeView->itemOld.hItem;
    *pResult = 0;
    m_hCaretByPress = pNMTreeView->action == TVC_BYMOUSE ? hNew : nullptr;

    Modifier modifier = Modifier::None;
    if (!m_bDragging && !m_bCaretByProgram) {
        if (GetKeyState(VK_SHIFT) < 0)
            modifier = Modifier::Shift;
        else if (GetKeyState(VK_CONTROL) < 0)
            modifier = Modifier::Ctrl;
    }

    if (modifier == Modifier::None) {
        // A plain selection ends any multiple selection.
        if (m_hFirstSelected) {
            for (HTREEITEM h = FirstSibling(m_hFirstSelected); h; h = m_tree.GetNextSiblingItem(h))
                if (h != hNew)
                    SetSelectedLook(h, FALSE);
            m_hFirstSelected = nullptr;
        }
        m_hLastSelected = hNew;
        m_nSelected = 1;
        return;
    }

    // The tree control took the selected look from the item that lost the caret.
    if (m_hLastSelected)
        SetSelectedLook(m_hLastSelected, TRUE);
    if (!hNew)
        return;
    if (!m_hFirstSelected)
        m_hFirstSelected = hOld ? hOld : hNew;

    // Only siblings of the anchor's kind join: the caret may stand on another item without selecting it.
    const int nAnchorKind = TreeItemKind(m_hFirstSelected);
    if (TreeItemKind(hNew) != nAnchorKind || m_tree.GetParentItem(hNew) != m_tree.GetParentItem(m_hFirstSelected)) {
        SetSelectedLook(hNew, FALSE);
        return;
    }
    m_hLastSelected = hNew;

    if (modifier == Modifier::Ctrl) {
        if (m_bWasSelected) {
            SetSelectedLook(hNew, FALSE);
            --m_nSelected;
            m_hLastSelected = nullptr;
        } else {
            ++m_nSelected;
        }
        return;
    }

    // Shift: the range between the anchor and the new item, of the anchor's kind, and nothing else.
    m_nSelected = 0;
    enum class Where { Before, Inside, After } where = Where::Before;
    HTREEITEM hRangeEnd = nullptr;
    for (HTREEITEM h = FirstSibling(m_hFirstSelected); h; h = m_tree.GetNextSiblingItem(h)) {
        if (where == Where::Before && (h == m_hFirstSelected || h == hNew)) {
            where = Where::Inside;
            hRangeEnd = h == m_hFirstSelected ? hNew : m_hFirstSelected;
        }
        if (where != Where::Inside) {
            SetSelectedLook(h, FALSE);
            continue;
        }
        if (TreeItemKind(h) == nAnchorKind) {
            SetSelectedLook(h, TRUE);
            ++m_nSelected;
        } else {
            SetSelectedLook(h, FALSE);
        }
        if (h == hRangeEnd)
            where = Where::After;
    }
}

void CLCFView::OnClickTree(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    HTREEITEM hCaretByPress = m_hCaretByPress;
    m_hCaretByPress = nullptr;
    if (GetKeyState(VK_CONTROL) >= 0)
        return;
    // A Ctrl-click on the caret item takes the caret away; the item keeps its look, so that the next
    // Ctrl-click on it arrives as a change and takes it out of the selection.
    CPoint point;
    GetCursorPos(&point);
    m_tree.ScreenToClient(&point);
    HTREEITEM hItem = m_tree.HitTest(point);
    if (hItem && hItem == m_tree.GetSelectedItem() && hItem != hCaretByPress)
        m_tree.SelectItem(nullptr);
}
