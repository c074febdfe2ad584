// The tree view's own clipboard: taking the selection into a list, and attaching a list's entries to the
// caret item. A membership always joins a licence with an infobase or a user, so a paste pairs across the
// licence boundary only. Drops use the same two steps with a scratch list.
#include <vector>

#include "cdialog.h"
#include "lcfdoc.h"
#include "lcfhint.h"
#include "lcfview.h"
#include "msgbox.h"
#include "resource.h"

namespace {
// The noun of one entry of a kind, without the space that the delete question puts before a name.
CString KindNoun(int nKind) {
    CString strNoun;
    strNoun.LoadString(IDS_NOUN_LICENSE + nKind);
    strNoun.TrimRight();
    return strNoun;
}
} // namespace

BOOL CLCFView::HasEditAccess(int nKind) const {
    const unsigned long dwMask = GetDocument()->GetAccessMask();
    if (nKind == LCFITEM_USER)
        return (dwMask & (LCFACCESS_ADMIN | LCFACCESS_USERS)) != 0;
    return (dwMask & LCFACCESS_ADMIN) != 0;
}

int CLCFView::CopySelection(CopyBuf& list) {
    list.Empty();
    if (m_hFirstSelected) {
        list.m_nType = TreeItemKind(m_hFirstSelected);
        HTREEITEM hParent = m_tree.GetParentItem(m_hFirstSelected);
        if (!hParent)
            return FALSE; // the control-file item
        int nSelected = 0;
        for (HTREEITEM h = m_tree.GetChildItem(hParent); h; h = m_tree.GetNextSiblingItem(h))
            if (HasSelectedLook(h))
                ++nSelected;
        if (nSelected == 0)
            return TRUE;
        list.m_pIDs = new DWORD[size_t(nSelected)];
        list.m_pItems = new HTREEITEM[size_t(nSelected)];
        for (HTREEITEM h = m_tree.GetChildItem(hParent); h; h = m_tree.GetNextSiblingItem(h)) {
            if (!HasSelectedLook(h))
                continue;
            list.m_pIDs[list.m_nCount] = DWORD(TreeItemID(h));
            list.m_pItems[list.m_nCount] = h;
            ++list.m_nCount;
        }
        return TRUE;
    }
    if (HTREEITEM hCaret = m_tree.GetSelectedItem()) {
        list.m_nType = TreeItemKind(hCaret);
        list.m_pIDs = new DWORD[1]{DWORD(TreeItemID(hCaret))};
        list.m_pItems = new HTREEITEM[1]{hCaret};
        list.m_nCount = 1;
    }
    return TRUE;
}

int CLCFView::PasteSelection(CopyBuf& list) {
    if (list.m_nCount == 0)
        return FALSE;
    // One paste is one step of the file's changes, however many entries it attaches.
    CLCFDoc::CStepScope step(GetDocument());
    const int nKind = list.m_nType;
    if (!HasEditAccess(nKind)) {
        AfxMessageBox(nKind == LCFITEM_USER ? IDS_NOACCESS_PASTE_USERS : IDS_NOACCESS_PASTE, MB_OK);
        return FALSE;
    }
    HTREEITEM hTarget = m_tree.GetSelectedItem();
    if (!hTarget)
        return FALSE;
    const int nTargetKind = TreeItemKind(hTarget);
    // Only a licence meets an infobase or a user. The control-file item is no member of anything: a licence
    // pasted on it, or it pasted into a licence, would reach the store as a member of kind 3.
    const bool bNoLicence = nTargetKind != LCFITEM_LICENSE && nKind != LCFITEM_LICENSE;
    if (bNoLicence || nTargetKind == nKind || nTargetKind == LCFITEM_FILE || nKind == LCFITEM_FILE) {
        CString strText;
        AfxFormatString2(strText, IDS_PASTE_KIND_MISMATCH, KindNoun(nKind), KindNoun(nTargetKind));
        AfxMessageBox(strText, MB_OK, IDS_PASTE_KIND_MISMATCH);
        return FALSE;
    }
    const unsigned long dwTargetID = TreeItemID(hTarget);
    for (int i = 0; i < list.m_nCount; ++i) {
        HTREEITEM hSource = list.m_pItems ? list.m_pItems[i] : nullptr;
        if (!PasteItem(nTargetKind, hTarget, dwTargetID, nKind, hSource, list.m_pIDs[i]))
            return FALSE;
    }
    return TRUE;
}

int CLCFView::PasteItem(int nTargetKind, HTREEITEM hTarget, unsigned long dwTargetID, int nKind, HTREEITEM hSource,
                        unsigned long dwID) {
    // Already listed under the target: nothing to do. An infobase is attached by copying its entry from a
    // licence that includes it; under an infobase or a user, the first licence listed is one. (A licence
    // never lists licences, so only other targets are searched for one.)
    const bool bSourceAmongChildren = nTargetKind != LCFITEM_LICENSE;
    bool bHaveSource = false;
    unsigned long dwCopySource = 0;
    // A licence's members are sorted by text, so a user is found by its name; infobases are looked for
    // one by one, since a licence may show an infobase under a title of its own.
    if (nTargetKind == LCFITEM_LICENSE && nKind == LCFITEM_USER) {
        if (!FindSortedUser(hTarget, dwID).empty())
            return TRUE;
    } else
        for (HTREEITEM h = m_tree.GetChildItem(hTarget); h; h = m_tree.GetNextSiblingItem(h)) {
            const unsigned long dwChildID = TreeItemID(h);
            if (dwChildID == dwID && TreeItemKind(h) == nKind)
                return TRUE;
            if (bSourceAmongChildren && !bHaveSource && TreeItemKind(h) == LCFITEM_LICENSE) {
                bHaveSource = true;
                dwCopySource = dwChildID;
            }
        }

    // A licence pasted onto a member that the tree lists without its licences (a member under a licence): the
    // member's licences, as the file has them, tell whether it is attached already.
    if (nTargetKind != LCFITEM_LICENSE && nTargetKind != m_nViewBy) {
        std::vector<CEnumRow> licences;
        if (!WalkRows(nTargetKind, dwTargetID, LCFITEM_LICENSE, licences))
            return FALSE;
        for (const CEnumRow& row : licences)
            if (row.dwID == dwID)
                return TRUE;
    }

    unsigned long dwLicense, dwMember;
    int nMemberKind;
    if (nTargetKind == LCFITEM_LICENSE) {
        dwLicense = dwTargetID;
        nMemberKind = nKind;
        dwMember = dwID;
        // The licence the infobase was taken from.
        if (nKind == LCFITEM_NFO && hSource)
            if (HTREEITEM hFrom = m_tree.GetParentItem(hSource); hFrom && TreeItemKind(hFrom) == LCFITEM_LICENSE) {
                bHaveSource = true;
                dwCopySource = TreeItemID(hFrom);
            }
    } else {
        dwLicense = dwID;
        nMemberKind = nTargetKind;
        dwMember = dwTargetID;
    }

    CLCFDoc* pDoc = GetDocument();
    if (nMemberKind == LCFITEM_NFO && !bHaveSource) {
        CString strName, strText;
        pDoc->LcfItemReadName(LCFITEM_NFO, dwMember, &strName);
        AfxFormatString1(strText, IDS_NFO_NO_COPY_SOURCE, strName);
        AfxMessageBox(strText, MB_OK | MB_ICONWARNING | MB_TASKMODAL, IDS_NFO_NO_COPY_SOURCE);
        return FALSE;
    }
    if (pDoc->LcfLicenseItemAdd(dwLicense, nMemberKind, dwMember, dwCopySource) != 0) {
        CLCFDoc::DisplayLastError();
        return FALSE;
    }
    // The new membership shows wherever the tree lists the licence or the member, not only under the target.
    CLCFDocUpdate update(nTargetKind, DWORD(dwTargetID), nKind, DWORD(dwID));
    ApplyUpdate(LCFHINT_ITEM_ADD, update, TRUE);
    pDoc->UpdateAllViews(this, LCFHINT_ITEM_ADD, &update);
    return TRUE;
}

void CLCFView::OnEditCopy() {
    CopySelection(m_copyBuf);
}

void CLCFView::OnEditPaste() {
    PasteSelection(m_copyBuf);
}

void CLCFView::OnUpdateEditCopyDelete(CCmdUI* pCmdUI) {
    HTREEITEM hItem = m_hFirstSelected ? m_hFirstSelected : m_tree.GetSelectedItem();
    pCmdUI->Enable(hItem && HasEditAccess(TreeItemKind(hItem)));
}

void CLCFView::OnUpdateEditPaste(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_copyBuf.m_nCount > 0);
}
