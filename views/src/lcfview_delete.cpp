// Deleting from the tree: an item directly under the control-file item is deleted from the control file; an
// item under a licence, or a licence under an infobase or a user, loses only that one membership.
#include <utility>
#include <vector>

#include "lcfdoc.h"
#include "lcfhint.h"
#include "lcfview.h"
#include "msgbox.h"
#include "resource.h"

namespace {
CString ResourceText(UINT nID) {
    CString strText;
    strText.LoadString(nID);
    return strText;
}
} // namespace

void CLCFView::OnEditDelete() {
    CopyBuf list;
    if (!CopySelection(list) || list.m_nCount == 0 || !list.m_pItems)
        return;
    // The entries are siblings in tree order: the first one's place is where the caret goes afterwards.
    HTREEITEM hParent = m_tree.GetParentItem(list.m_pItems[0]);
    int nRow = 0;
    for (HTREEITEM h = hParent ? m_tree.GetChildItem(hParent) : nullptr; h && h != list.m_pItems[0];
         h = m_tree.GetNextSiblingItem(h))
        ++nRow;
    // The parent itself may go (a user detached from her last licence leaves the view by user).
    m_hDeleteParent = hParent;
    DeleteSelection(list, FALSE);
    hParent = m_hDeleteParent;
    m_hDeleteParent = nullptr;
    // Once the whole delete is done: a caret that went with a deleted entry comes back next to it.
    if (hParent && !m_tree.GetSelectedItem())
        MoveCaretAfterDelete(hParent, nRow);
}

void CLCFView::MoveCaretAfterDelete(HTREEITEM hParent, int nRow) {
    HTREEITEM hCaret = nullptr;
    for (HTREEITEM h = m_tree.GetChildItem(hParent); h; h = m_tree.GetNextSiblingItem(h)) {
        hCaret = h;
        if (nRow-- == 0)
            break;
    }
    m_bCaretByProgram = TRUE;
    m_tree.SelectItem(hCaret ? hCaret : hParent);
    m_bCaretByProgram = FALSE;
}

int CLCFView::DeleteSelection(CopyBuf& list, int bSilent) {
    if (list.m_nCount == 0 || !list.m_pItems)
        return FALSE;
    CLCFDoc::CStepScope step(GetDocument());
    const int nKind = list.m_nType;
    if (!HasEditAccess(nKind)) {
        AfxMessageBox(nKind == LCFITEM_USER ? IDS_NOACCESS_DELETE_USERS : IDS_NOACCESS_DELETE, MB_OK);
        return FALSE;
    }
    HTREEITEM hParent = m_tree.GetParentItem(list.m_pItems[0]);
    if (!hParent)
        return FALSE; // the control-file item is never deleted
    const int nParentKind = TreeItemKind(hParent);
    const unsigned long dwParentID = TreeItemID(hParent);
    if (!bSilent && !PromptDeleteItem(nKind, list.m_nCount == 1 ? list.m_pItems[0] : nullptr, nParentKind, hParent))
        return FALSE;

    // Each change reaches every place of the tree that shows it, these items among them: the identifiers are
    // read from the items before the first change.
    std::vector<unsigned long> ids;
    ids.reserve(size_t(list.m_nCount));
    for (int i = 0; i < list.m_nCount; ++i)
        ids.push_back(TreeItemID(list.m_pItems[i]));
    return DeleteEntries(nKind, ids, nParentKind, dwParentID);
}

int CLCFView::DeleteEntries(int nKind, const std::vector<unsigned long>& ids, int nParentKind,
                            unsigned long dwParentID) {
    for (unsigned long dwID : ids)
        if (!LCFDeleteItem(nKind, dwID, nParentKind, dwParentID))
            return FALSE; // the ones before stay deleted
    return TRUE;
}

int CLCFView::LCFDeleteItem(int nKind, unsigned long dwID, int nParentKind, unsigned long dwParentID) {
    // A licence listed under an infobase or a user: the membership is the member's in that licence.
    if (nKind == LCFITEM_LICENSE && nParentKind != LCFITEM_FILE) {
        std::swap(nKind, nParentKind);
        std::swap(dwID, dwParentID);
    }
    CLCFDoc* pDoc = GetDocument();
    if (nParentKind == LCFITEM_FILE) {
        if (pDoc->LcfItemDelete(nKind, dwID) != 0) {
            CLCFDoc::DisplayLastError();
            return FALSE;
        }
        CLCFDocUpdate update(nKind, DWORD(dwID));
        ApplyUpdate(LCFHINT_ITEM_DELETE, update, TRUE);
        pDoc->UpdateAllViews(this, LCFHINT_ITEM_DELETE, &update);
        return TRUE;
    }
    if (pDoc->LcfLicenseItemRemove(dwParentID, nKind, dwID) != 0) {
        CLCFDoc::DisplayLastError();
        return FALSE;
    }
    CLCFDocUpdate update(LCFITEM_LICENSE, DWORD(dwParentID), nKind, DWORD(dwID));
    ApplyUpdate(LCFHINT_ITEM_REMOVE, update, TRUE);
    pDoc->UpdateAllViews(this, LCFHINT_ITEM_REMOVE, &update);
    return TRUE;
}

int CLCFView::PromptDeleteItem(int nKind, HTREEITEM hItem, int nParentKind, HTREEITEM hParent) {
    // Licences under an infobase or a user: the question names the member and the licences it leaves.
    if (nKind == LCFITEM_LICENSE && nParentKind != LCFITEM_FILE) {
        std::swap(nKind, nParentKind);
        std::swap(hItem, hParent);
    }
    // The pieces carry their own spaces. The question names the item, without the space that sorts an
    // infobase before the users of its licence in the tree.
    CString strText = ResourceText(nKind == LCFITEM_LICENSE ? IDS_DELETE_LICENSES : IDS_REMOVE_ITEMS);
    if (hItem) {
        CString strName = m_tree.GetItemText(hItem);
        if (nKind == LCFITEM_NFO && m_nViewBy == LCFITEM_LICENSE && strName.GetString()[0] == ' ')
            strName = CString(strName.GetString() + 1);
        strText += ResourceText(IDS_NOUN_LICENSE + nKind) + strName;
    } else
        strText += ResourceText(IDS_NOUN_LICENSES + nKind);
    if (nKind != LCFITEM_LICENSE) {
        strText += ResourceText(IDS_REMOVE_FROM);
        if (hParent) {
            strText += ResourceText(IDS_NOUN_LICENSE + nParentKind);
            if (nParentKind != LCFITEM_FILE)
                strText += m_tree.GetItemText(hParent);
        } else {
            strText += ResourceText(IDS_NOUN_LICENSES + nParentKind);
        }
    }
    strText += "?";
    const int nAnswer = AfxMessageBox(strText, MB_YESNO, IDS_NOUN_LICENSE);
    return nAnswer == IDYES || nAnswer == IDOK;
}
