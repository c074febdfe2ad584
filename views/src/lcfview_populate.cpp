// Building the tree from the document, eagerly and in full, depth first.
#include "cursors.h"
#include "lcfdoc.h"
#include "lcfview.h"

namespace {
// What the enumeration callback needs: the view and the item the entries go under.
struct PopulateContext {
    CLCFView* pView;
    HTREEITEM hParent;
};
static_assert(sizeof(long) >= sizeof(PopulateContext*));
} // namespace

void CLCFView::PopulateTree() {
    CWaitCursor wait;
    m_hFirstSelected = nullptr;
    m_hLastSelected = nullptr;
    m_nSelected = 0;
    m_hCaretByPress = nullptr;
    m_copyBuf.DropItems();

    // The tree paints once, when it is complete.
    m_tree.SetRedraw(FALSE);
    m_tree.DeleteAllItems();
    InsertAndPopulateTree(nullptr, nullptr, LCFITEM_FILE, 0);
    m_tree.SetRedraw(TRUE);
    m_tree.Invalidate();
}

void CLCFView::InsertAndPopulateTree(HTREEITEM hParent, const char* pszName, int nKind, unsigned long dwID) {
    CString strName;
    if (!pszName) {
        if (GetDocument()->LcfItemReadName(nKind, dwID, &strName) != 0) {
            CLCFDoc::DisplayLastError();
            return;
        }
        pszName = strName;
    }
    if (HTREEITEM hItem = InsertEntryItem(hParent, pszName, nKind, dwID))
        PopulateSubtree(hItem);
}

HTREEITEM CLCFView::InsertEntryItem(HTREEITEM hParent, const char* pszName, int nKind, unsigned long dwID) {
    // Under a licence infobases and users are sorted together: the space puts the infobases first.
    CString strText;
    if (m_nViewBy == LCFITEM_LICENSE && nKind == LCFITEM_NFO)
        strText = " ";
    strText += pszName;

    const UINT nState = nKind == LCFITEM_FILE ? TVIS_EXPANDED : 0;
    const UINT nStateMask = TVIS_FOCUSED | TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    // Licences keep the document's order; everything else takes the tree's sorted place.
    HTREEITEM hInsertAfter = nKind == LCFITEM_LICENSE ? TVI_LAST : TVI_SORT;
    return m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE, strText, nKind,
                             nKind, nState, nStateMask, LPARAM(dwID), hParent ? hParent : TVI_ROOT, hInsertAfter);
}

int CLCFView::PopulateTreeCallback(const char* pszName, int nKind, unsigned long dwID, long lContext) {
    auto* pContext = reinterpret_cast<PopulateContext*>(lContext);
    pContext->pView->InsertEntryItem(pContext->hParent, pszName, nKind, dwID);
    return 1;
}

void CLCFView::PopulateSubtree(HTREEITEM hItem) {
    const int nKind = TreeItemKind(hItem);
    const unsigned long dwID = TreeItemID(hItem);
    if (nKind != LCFITEM_FILE && nKind != LCFITEM_LICENSE && nKind != m_nViewBy)
        return; // a leaf

    CLCFDoc* pDoc = GetDocument();
    PopulateContext context{this, hItem};
    const long lContext = reinterpret_cast<long>(&context);
    int nResult = 0;
    if (nKind == LCFITEM_FILE) {
        nResult = pDoc->LcfItemEnum(LCFITEM_FILE, dwID, m_nViewBy, PopulateTreeCallback, lContext);
    } else if (nKind == LCFITEM_LICENSE) {
        if (m_nViewBy != LCFITEM_NFO)
            nResult = pDoc->LcfItemEnum(nKind, dwID, LCFITEM_NFO, PopulateTreeCallback, lContext);
        if (nResult == 0 && m_nViewBy != LCFITEM_USER)
            nResult = pDoc->LcfItemEnum(nKind, dwID, LCFITEM_USER, PopulateTreeCallback, lContext);
    } else {
        nResult = pDoc->LcfItemEnum(nKind, dwID, LCFITEM_LICENSE, PopulateTreeCallback, lContext);
    }
    if (nResult != 0) {
        // The items inserted so far stay; the siblings are built as usual.
        CLCFDoc::DisplayLastError();
        return;
    }
    for (HTREEITEM hChild = m_tree.GetChildItem(hItem); hChild; hChild = m_tree.GetNextSiblingItem(hChild))
        PopulateSubtree(hChild);
}

void CLCFView::OnSelchangeViewBy(NMHDR*, LRESULT* pResult) {
    m_nViewBy = m_tabViewBy.GetCurSel();
    PopulateTree();
    *pResult = 0;
}
