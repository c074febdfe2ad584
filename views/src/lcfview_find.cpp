// Find in the tree: a name or part of one, matched on the shown texts with the tree's case folding.
#include "cframewnd.h"
#include "finddialog.h"
#include "lcfview.h"
#include "resource.h"

void CLCFView::OnEditFind() {
    CFindDialog dlg(this);
    dlg.m_strText = m_strFind;
    dlg.m_nKind = m_nFindKind;
    if (dlg.DoModal() != IDOK)
        return;
    m_strFind = dlg.m_strText;
    m_nFindKind = dlg.m_nKind;
    FindAndSelect(FALSE);
}

void CLCFView::OnEditFindNext() {
    if (m_strFind.IsEmpty())
        OnEditFind();
    else
        FindAndSelect(FALSE);
}

void CLCFView::OnEditFindPrevious() {
    if (m_strFind.IsEmpty())
        OnEditFind();
    else
        FindAndSelect(TRUE);
}

void CLCFView::FindAndSelect(BOOL bBackward) {
    int nIndex = 0, nCount = 0;
    HTREEITEM hFound = m_tree.FindItem(m_strFind, m_nFindKind, m_tree.GetSelectedItem(), bBackward, &nIndex, &nCount);
    CString strStatus;
    if (!hFound) {
        AfxFormatString1(strStatus, IDS_FIND_NONE, m_strFind);
    } else {
        // The match becomes the one selected entry, shown with its branch opened.
        m_bCaretByProgram = TRUE;
        if (hFound == m_tree.GetSelectedItem())
            m_tree.SelectItem(nullptr);
        m_tree.SelectItem(hFound);
        m_bCaretByProgram = FALSE;
        m_tree.EnsureVisible(hFound);
        CString strIndex, strCount;
        strIndex.Format("%d", nIndex);
        strCount.Format("%d", nCount);
        AfxFormatString2(strStatus, IDS_FIND_POSITION, strIndex, strCount);
    }
    m_tree.SetFocus();
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SetMessageText(strStatus);
}
