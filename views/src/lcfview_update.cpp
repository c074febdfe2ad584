// Keeping the tree in step with the update hints of the document's other views, item by item.
#include <vector>

#include "lcfdoc.h"
#include "lcfview.h"

void CLCFView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    auto* pUpdate = static_cast<CLCFDocUpdate*>(pHint);
    if (SkipsHintOfReload(lHint, pUpdate))
        return;
    switch (lHint) {
    case LCFHINT_LICENSE_NEW:
    case LCFHINT_ITEM_DELETE:
        if (pUpdate)
            TraverseTreeAndUpdate(lHint, nullptr, LCFITEM_FILE, 0, pUpdate->m_nType1, pUpdate->m_dwID1);
        return;
    case LCFHINT_ITEM_ADD:
    case LCFHINT_ITEM_REMOVE: {
        if (!pUpdate)
            return;
        // The parent is the entry of the view-by kind; with neither of that kind, the licence.
        bool bFirstIsParent;
        if (pUpdate->m_nType1 == m_nViewBy)
            bFirstIsParent = true;
        else if (pUpdate->m_nType2 == m_nViewBy)
            bFirstIsParent = false;
        else
            bFirstIsParent = pUpdate->m_nType1 == LCFITEM_LICENSE;
        if (bFirstIsParent)
            TraverseTreeAndUpdate(lHint, nullptr, pUpdate->m_nType1, pUpdate->m_dwID1, pUpdate->m_nType2,
                                  pUpdate->m_dwID2);
        else
            TraverseTreeAndUpdate(lHint, nullptr, pUpdate->m_nType2, pUpdate->m_dwID2, pUpdate->m_nType1,
                                  pUpdate->m_dwID1);
        return;
    }
    case LCFHINT_RELOAD:
        RebuildKeepingState();
        return;
    default:
        CBaseFormView::OnUpdate(pSender, lHint, pHint);
        return;
    }
}

int CLCFView::TraverseTreeAndUpdate(long lHint, HTREEITEM hItem, int nParentKind, unsigned long dwParentID, int nKind,
                                    unsigned long dwID) {
    // Null stands for the control-file item.
    if (!hItem)
        hItem = m_tree.GetRootItem();
    if (!hItem)
        return 0;
    const int nItemKind = TreeItemKind(hItem);
    const bool bIsParent = nItemKind == nParentKind && TreeItemID(hItem) == dwParentID;
    if (lHint == LCFHINT_ITEM_ADD || lHint == LCFHINT_ITEM_REMOVE) {
        // Another item of the parent's kind is never descended into, so nothing below it can change.
        if (!bIsParent && nItemKind == nParentKind)
            return 0;
        // A licence's members are sorted by text: a user is found among them by name.
        if (bIsParent && nItemKind == LCFITEM_LICENSE && nKind == LCFITEM_USER) {
            const std::vector<HTREEITEM> found = FindSortedUser(hItem, dwID);
            if (lHint == LCFHINT_ITEM_REMOVE) {
                if (found.empty())
                    return 0;
                CleanDeleteItem(found.front(), nKind, dwID, TRUE);
                return 1;
            }
            if (found.empty())
                InsertAndPopulateTree(hItem, nullptr, nKind, dwID);
            return 1;
        }
        // An entry of the view-by kind is listed at the top only: only the top-level items that show it can
        // be the parent (the first of them for hint 4; for hint 5 the first that holds the child).
        if (nItemKind == LCFITEM_FILE && nParentKind == m_nViewBy) {
            std::vector<HTREEITEM> parents;
            if (nParentKind == LCFITEM_USER) {
                parents = FindSortedUser(hItem, dwParentID);
            } else {
                for (HTREEITEM h = m_tree.FindChildItem(hItem, nParentKind, dwParentID); h;
                     h = m_tree.FindChildItem(hItem, nParentKind, dwParentID, h))
                    parents.push_back(h);
            }
            for (HTREEITEM hParent : parents) {
                if (lHint == LCFHINT_ITEM_REMOVE && !m_tree.ItemHasChildren(hParent))
                    continue;
                if (TraverseTreeAndUpdate(lHint, hParent, nParentKind, dwParentID, nKind, dwID) == 1)
                    return 1;
            }
            if (lHint == LCFHINT_ITEM_REMOVE)
                return 0;
            // Not listed yet: the parent joins the top, with the new member in its subtree.
            InsertAndPopulateTree(hItem, nullptr, nParentKind, dwParentID);
            return 1;
        }
    }

    HTREEITEM hNext = nullptr;
    for (HTREEITEM hChild = m_tree.GetChildItem(hItem); hChild; hChild = hNext) {
        hNext = m_tree.GetNextSiblingItem(hChild);
        if (bIsParent && TreeItemKind(hChild) == nKind && TreeItemID(hChild) == dwID) {
            switch (lHint) {
            case LCFHINT_LICENSE_NEW:
            case LCFHINT_ITEM_ADD:
                return 1; // already shown
            case LCFHINT_ITEM_DELETE:
                CleanDeleteItem(hChild, nKind, dwID, TRUE);
                return 0;
            case LCFHINT_ITEM_REMOVE:
                CleanDeleteItem(hChild, nKind, dwID, TRUE);
                return 1;
            default:
                return 0;
            }
        }
        switch (lHint) {
        case LCFHINT_ITEM_DELETE:
            // Looked for directly under every item.
            if (m_tree.ItemHasChildren(hChild))
                TraverseTreeAndUpdate(lHint, hChild, TreeItemKind(hChild), TreeItemID(hChild), nKind, dwID);
            break;
        case LCFHINT_ITEM_ADD:
            if (nItemKind != nParentKind &&
                TraverseTreeAndUpdate(lHint, hChild, nParentKind, dwParentID, nKind, dwID) == 1)
                return 1;
            break;
        case LCFHINT_ITEM_REMOVE:
            if (nItemKind != nParentKind && m_tree.ItemHasChildren(hChild) &&
                TraverseTreeAndUpdate(lHint, hChild, nParentKind, dwParentID, nKind, dwID) == 1)
                return 1;
            break;
        default:
            break; // a new entry is looked for at the top only
        }
    }

    switch (lHint) {
    case LCFHINT_LICENSE_NEW:
        if (nKind == m_nViewBy)
            InsertAndPopulateTree(hItem, nullptr, nKind, dwID);
        return 1;
    case LCFHINT_ITEM_ADD:
        if (bIsParent) {
            InsertAndPopulateTree(hItem, nullptr, nKind, dwID);
            return 1;
        }
        // The parent is nowhere: of the view-by kind it joins the top, with the new member in its subtree.
        if (nItemKind == LCFITEM_FILE && nParentKind == m_nViewBy) {
            InsertAndPopulateTree(hItem, nullptr, nParentKind, dwParentID);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

void CLCFView::CleanDeleteItem(HTREEITEM hItem, int nKind, unsigned long dwID, int bPurge) {
    // A leaf holds nothing but itself, so a handle lies within it only when it is the leaf: that spares
    // walking every kept handle's ancestors for each of many deleted members.
    const bool bLeaf = !m_tree.ItemHasChildren(hItem);
    auto within = [&](HTREEITEM h) { return bLeaf ? h == hItem : bool(IsItemWithin(h, hItem)); };
    if (within(m_hLastSelected))
        m_hLastSelected = nullptr;
    if (within(m_hFirstSelected))
        m_hFirstSelected = nullptr;
    if (within(m_hCaretByPress))
        m_hCaretByPress = nullptr;
    // Looked at before the delete, while the clipboard's handles still name live items. They are siblings
    // (a selection is made among one parent's children), so a leaf under another parent is none of them.
    bool bClipboardLosesItem = false;
    if (m_copyBuf.m_pItems && m_copyBuf.m_nCount > 0 &&
        (!bLeaf || m_tree.GetParentItem(m_copyBuf.m_pItems[0]) == m_tree.GetParentItem(hItem)))
        for (int i = 0; i < m_copyBuf.m_nCount && !bClipboardLosesItem; ++i)
            bClipboardLosesItem = within(m_copyBuf.m_pItems[i]);

    m_tree.DeleteItem(hItem);

    if ((bPurge || nKind == LCFITEM_NFO) && m_copyBuf.m_nCount > 0 && m_copyBuf.m_nType == nKind)
        m_copyBuf.RemoveID(dwID);
    if (bClipboardLosesItem)
        m_copyBuf.DropItems();
}

HTREEITEM CLCFView::LicencePlace(HTREEITEM hParent, unsigned long dwLicense) {
    // Only an undo or a redo brings a licence back between others; every other new licence is the newest.
    const std::unordered_map<unsigned long, size_t>* pOrder = GetDocument()->LicenceOrderOfStep();
    if (!pOrder)
        return TVI_LAST;
    const auto mine = pOrder->find(dwLicense);
    if (mine == pOrder->end())
        return TVI_LAST;
    HTREEITEM hAfter = TVI_FIRST;
    for (HTREEITEM h = m_tree.GetChildItem(hParent); h; h = m_tree.GetNextSiblingItem(h)) {
        const auto found = pOrder->find(TreeItemID(h));
        if (TreeItemKind(h) == LCFITEM_LICENSE && found != pOrder->end() && found->second < mine->second)
            hAfter = h;
    }
    return hAfter;
}
