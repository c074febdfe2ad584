// Drag and drop in the tree: infobases and users are dropped on licences, licences on infobases and users.
// The view captures the mouse for the whole drag; Shift or Ctrl makes the drop a copy, else it moves.
#include <vector>

#include "cursors.h"
#include "cwinapp.h"
#include "lcfdoc.h"
#include "lcfitem.h"
#include "lcfview.h"
#include "resource.h"

const UINT CLCFView::idCursors[8] = {
    IDC_DRAG_LICENSE_COPY, IDC_DRAG_NFO_COPY, IDC_DRAG_USER_COPY, IDC_DRAG_NODROP,
    IDC_DRAG_LICENSE_MOVE, IDC_DRAG_NFO_MOVE, IDC_DRAG_USER_MOVE, IDC_DRAG_NODROP,
};

namespace {
constexpr UINT_PTR kDragTimer = 1;
constexpr UINT kDragTickMs = 50;
constexpr int kHoverExpandTicks = 12; // resting for 0.6 s opens a collapsed entry

// A drag cursor with its drawing for a scaled screen.
HCURSOR DragCursor(UINT nID) {
    return AfxGetApp()->LoadCursor(nID, nID - IDC_DRAG_MULTI_COPY + IDC_DRAG_MULTI_COPY_LARGE);
}

bool CopyKeysHeld() {
    return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0;
}
} // namespace

void CLCFView::OnBegindragTree(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 1;
    auto* pNMTreeView = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    HTREEITEM hDragged = pNMTreeView->itemNew.hItem;
    if (!hDragged)
        return;
    if (!HasSelectedLook(hDragged))
        m_tree.SelectItem(hDragged);

    HTREEITEM hReference = m_hFirstSelected ? m_hFirstSelected : hDragged;
    m_nDragType = TreeItemKind(hReference);
    if (m_nDragType == LCFITEM_FILE || m_nDragType == m_nViewBy) {
        // The control-file item and the top-level entries stay where they are.
        m_nDragType = LCFITEM_FILE;
        m_hCursorCopy = m_hCursorMove = DragCursor(IDC_DRAG_NODROP);
    } else if (m_hFirstSelected) {
        m_hCursorCopy = DragCursor(IDC_DRAG_MULTI_COPY);
        m_hCursorMove = DragCursor(IDC_DRAG_MULTI_MOVE);
    } else {
        m_hCursorCopy = DragCursor(idCursors[m_nDragType]);
        m_hCursorMove = DragCursor(idCursors[4 + m_nDragType]);
    }
    m_hCursorNoDrop = DragCursor(IDC_DRAG_NODROP);
    m_hCursorSaved = SetCursor(CopyKeysHeld() ? m_hCursorCopy : m_hCursorMove);
    SetCapture();
    m_bDragging = TRUE;
    m_hDragHover = nullptr;
    m_nDragHoverTicks = 0;
    GetCursorPos(&m_ptDrag);
    ScreenToClient(&m_ptDrag);
    SetTimer(kDragTimer, kDragTickMs, nullptr);
}

HTREEITEM CLCFView::FindDropTarget(CPoint point) {
    if (m_nDragType == LCFITEM_FILE)
        return nullptr;
    ClientToScreen(&point);
    m_tree.ScreenToClient(&point);
    // Infobases and users go to the licence they are dropped on or under; licences to the nearest entry
    // that is not a licence.
    const bool bDraggingLicences = m_nDragType == LCFITEM_LICENSE;
    for (HTREEITEM h = m_tree.HitTest(point); h; h = m_tree.GetParentItem(h))
        if ((TreeItemKind(h) == LCFITEM_LICENSE) != bDraggingLicences)
            return h;
    return nullptr;
}

void CLCFView::ShowDragFeedback(HTREEITEM hTarget) {
    m_tree.SelectDropTarget(hTarget);
    if (!hTarget)
        SetCursor(m_hCursorNoDrop);
    else
        SetCursor(CopyKeysHeld() ? m_hCursorCopy : m_hCursorMove);
}

void CLCFView::OnMouseMove(UINT nFlags, CPoint point) {
    if (m_bDragging) {
        m_ptDrag = point;
        UpdateDragTarget();
    }
    CBaseFormView::OnMouseMove(nFlags, point);
}

void CLCFView::UpdateDragTarget() {
    ShowDragFeedback(FindDropTarget(m_ptDrag));
}

void CLCFView::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kDragTimer) {
        CBaseFormView::OnTimer(nIDEvent);
        return;
    }
    if (!m_bDragging) {
        KillTimer(kDragTimer);
        return;
    }
    CPoint point = m_ptDrag;
    ClientToScreen(&point);
    m_tree.ScreenToClient(&point);
    CRect rectTree;
    m_tree.GetClientRect(&rectTree);
    // Within one row of the top or the bottom edge (or beyond it) the tree scrolls a row each tick.
    HTREEITEM hFirst = m_tree.GetFirstVisibleItem();
    CRect rectRow;
    const int nEdge = hFirst && m_tree.GetItemRect(hFirst, &rectRow, FALSE) ? rectRow.Height() : 16;
    if (point.y < rectTree.top + nEdge) {
        m_tree.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
        UpdateDragTarget();
    } else if (point.y >= rectTree.bottom - nEdge) {
        m_tree.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        UpdateDragTarget();
    }
    // Resting on a collapsed entry opens it.
    HTREEITEM hHover = rectTree.PtInRect(point) ? m_tree.HitTest(point) : nullptr;
    if (hHover != m_hDragHover) {
        m_hDragHover = hHover;
        m_nDragHoverTicks = 0;
    } else if (hHover && ++m_nDragHoverTicks == kHoverExpandTicks && m_tree.ItemHasChildren(hHover) &&
               !(m_tree.GetItemState(hHover, TVIS_EXPANDED) & TVIS_EXPANDED)) {
        m_tree.Expand(hHover, TVE_EXPAND);
    }
}

void CLCFView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Shift and Ctrl switch between copy and move at once, without waiting for the mouse to move.
    if (m_bDragging && (nChar == VK_SHIFT || nChar == VK_CONTROL))
        ShowDragFeedback(m_tree.GetDropHilightItem());
    CBaseFormView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CLCFView::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (m_bDragging && (nChar == VK_SHIFT || nChar == VK_CONTROL))
        ShowDragFeedback(m_tree.GetDropHilightItem());
    CBaseFormView::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CLCFView::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_bDragging) {
        m_bDropping = TRUE;
        KillTimer(kDragTimer);
        m_tree.SelectDropTarget(nullptr);
        ReleaseCapture();
        SetCursor(m_hCursorSaved);

        if (HTREEITEM hTarget = FindDropTarget(point)) {
            // A move (the paste and the detach) is one step.
            CLCFDoc::CStepScope step(GetDocument());
            const bool bCopy = CopyKeysHeld();
            CopyBuf list;
            const BOOL bTaken = CopySelection(list);
            // What the move detaches afterwards, read before the paste changes the tree: the entries and the
            // parent they are listed under.
            HTREEITEM hFrom = list.m_nCount > 0 && list.m_pItems ? m_tree.GetParentItem(list.m_pItems[0]) : nullptr;
            const int nFromKind = hFrom ? TreeItemKind(hFrom) : LCFITEM_FILE;
            const unsigned long dwFromID = hFrom ? TreeItemID(hFrom) : 0;
            // Dropped on the entry they are listed under (perhaps another listing of it): the paste finds them
            // attached already, and detaching them then would lose the membership.
            const bool bOwnParent = hFrom && nFromKind == TreeItemKind(hTarget) && dwFromID == TreeItemID(hTarget);
            std::vector<unsigned long> ids;
            for (int i = 0; hFrom && i < list.m_nCount; ++i)
                ids.push_back(TreeItemID(list.m_pItems[i]));
            const int nKind = list.m_nType;
            // While the drag lasts this is a plain selection: it ends any multiple selection.
            m_tree.SelectItem(hTarget);
            if (bTaken && PasteSelection(list) && !bCopy && hFrom && !bOwnParent && nFromKind != LCFITEM_FILE)
                DeleteEntries(nKind, ids, nFromKind, dwFromID);
        }
        m_bDragging = FALSE;
        m_bDropping = FALSE;
    }
    CBaseFormView::OnLButtonUp(nFlags, point);
}

void CLCFView::CancelDrag() {
    KillTimer(kDragTimer);
    m_hDragHover = nullptr;
    m_tree.SelectDropTarget(nullptr);
    SetCursor(m_hCursorSaved);
    m_bDragging = FALSE;
}

void CLCFView::OnCaptureChanged(CWnd* pWnd) {
    // Another window took the mouse (a menu, a box, the system): the drag is over, nothing is dropped.
    if (m_bDragging && !m_bDropping)
        CancelDrag();
    CBaseFormView::OnCaptureChanged(pWnd);
}
