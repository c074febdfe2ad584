// Keeping the tree in step with every change of the file, item by item. A change reaches every place of the
// tree that shows it: in the views by infobase and by user a licence is listed under each of its infobases or
// users, and each listing shows the same members. The places are found from the change itself (a licence's
// members of the view-by kind name its listings) and each entry goes where a build of the mode would put it,
// so that the tree stays what a build gives while the items that stay keep their state (open branches, the
// selection, the scroll position). Only a delete, whose entry the file no longer knows, looks through the
// upper levels of the tree for it.
#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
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
    case LCFHINT_ITEM_ADD:
    case LCFHINT_ITEM_REMOVE:
        if (pUpdate)
            ApplyUpdate(lHint, *pUpdate, FALSE);
        return;
    case LCFHINT_RELOAD:
        m_licenceOrder.clear();
        RebuildKeepingState();
        return;
    default:
        CBaseFormView::OnUpdate(pSender, lHint, pHint);
        return;
    }
}

void CLCFView::ApplyUpdate(long lHint, const CLCFDocUpdate& update, BOOL bOwnChange) {
    if (!m_tree.GetRootItem())
        return;
    // The walks of one change read the file in one transaction.
    CLCFDoc::CReadScope reading(GetDocument());
    switch (lHint) {
    case LCFHINT_LICENSE_NEW:
        m_licenceOrder.clear();
        if (update.m_nType1 == LCFITEM_LICENSE)
            ApplyNewLicence(update.m_dwID1);
        return;
    case LCFHINT_ITEM_DELETE:
        if (update.m_nType1 == LCFITEM_LICENSE)
            m_licenceOrder.clear();
        ApplyDelete(update.m_nType1, update.m_dwID1, TRUE);
        return;
    case LCFHINT_ITEM_ADD:
    case LCFHINT_ITEM_REMOVE: {
        // The two pairs name a licence and a member, in either order.
        int nKind;
        unsigned long dwLicense, dwMember;
        if (update.m_nType1 == LCFITEM_LICENSE) {
            dwLicense = update.m_dwID1;
            nKind = update.m_nType2;
            dwMember = update.m_dwID2;
        } else if (update.m_nType2 == LCFITEM_LICENSE) {
            dwLicense = update.m_dwID2;
            nKind = update.m_nType1;
            dwMember = update.m_dwID1;
        } else {
            return;
        }
        if (nKind != LCFITEM_NFO && nKind != LCFITEM_USER)
            return;
        // Another view's detach takes the entry out of this view's clipboard, as the view always did; the view
        // that detached keeps it, to be pasted elsewhere.
        ApplyMembership(lHint == LCFHINT_ITEM_ADD, dwLicense, nKind, dwMember, !bOwnChange);
        return;
    }
    default:
        return;
    }
}

bool CLCFView::WalkRows(int nKind, unsigned long dwID, int nChildKind, std::vector<CEnumRow>& rows) {
    rows.clear();
    auto collect = [](const char* pszName, int nRowKind, unsigned long dwRowID, long lContext) -> int {
        reinterpret_cast<std::vector<CEnumRow>*>(lContext)->push_back({pszName ? pszName : "", nRowKind, dwRowID});
        return 1;
    };
    static_assert(sizeof(long) >= sizeof(std::vector<CEnumRow>*));
    if (GetDocument()->LcfItemEnumKept(nKind, dwID, nChildKind, collect, reinterpret_cast<long>(&rows)) != 0) {
        CLCFDoc::DisplayLastError();
        return false;
    }
    return true;
}

bool CLCFView::BuildRowsOf(HTREEITEM hItem, std::vector<CEnumRow>& rows) {
    rows.clear();
    const int nKind = TreeItemKind(hItem);
    const unsigned long dwID = TreeItemID(hItem);
    if (nKind == LCFITEM_FILE)
        return WalkRows(LCFITEM_FILE, 0, m_nViewBy, rows);
    if (nKind == LCFITEM_LICENSE)
        return LicenceRows(dwID, rows);
    if (nKind == m_nViewBy)
        return WalkRows(nKind, dwID, LCFITEM_LICENSE, rows);
    return true; // a leaf
}

bool CLCFView::LicenceRows(unsigned long dwLicense, std::vector<CEnumRow>& rows) {
    // As a build reads them: the infobases, then the users, without the kind of the view.
    rows.clear();
    if (m_nViewBy != LCFITEM_NFO && !WalkRows(LCFITEM_LICENSE, dwLicense, LCFITEM_NFO, rows))
        return false;
    if (m_nViewBy != LCFITEM_USER) {
        std::vector<CEnumRow> users;
        if (!WalkRows(LCFITEM_LICENSE, dwLicense, LCFITEM_USER, users))
            return false;
        rows.insert(rows.end(), users.begin(), users.end());
    }
    return true;
}

HTREEITEM CLCFView::FindUserChild(HTREEITEM hParent, unsigned long dwUser, const CString& strText) const {
    // The first of the run of equal texts is found by its text; the rest of the run follows it.
    for (HTREEITEM h = m_tree.FindSortedChild(hParent, strText); h; h = m_tree.GetNextSiblingItem(h)) {
        if (TreeItemKind(h) == LCFITEM_USER && TreeItemID(h) == dwUser)
            return h;
        HTREEITEM hNext = m_tree.GetNextSiblingItem(h);
        if (!hNext || AfxCollate(m_tree.GetItemText(hNext), strText) != 0)
            return nullptr;
    }
    return nullptr;
}

bool CLCFView::LicenceOrder(unsigned long dwLicense, size_t& nOrder) {
    auto it = m_licenceOrder.find(dwLicense);
    if (it == m_licenceOrder.end()) {
        // Read again: a licence this view has not placed yet.
        std::vector<CEnumRow> rows;
        if (!WalkRows(LCFITEM_FILE, 0, LCFITEM_LICENSE, rows))
            return false;
        m_licenceOrder.clear();
        for (size_t i = 0; i < rows.size(); ++i)
            m_licenceOrder.emplace(rows[i].dwID, i);
        it = m_licenceOrder.find(dwLicense);
        if (it == m_licenceOrder.end())
            return false;
    }
    nOrder = it->second;
    return true;
}

const std::vector<HTREEITEM>& CLCFView::ListingsOf(unsigned long dwLicense) {
    if (auto it = m_listings.find(dwLicense); it != m_listings.end())
        return it->second;
    std::vector<HTREEITEM> listings;
    HTREEITEM hRoot = m_tree.GetRootItem();
    if (m_nViewBy == LCFITEM_LICENSE) {
        if (HTREEITEM h = m_tree.FindChildItem(hRoot, LCFITEM_LICENSE, dwLicense))
            listings.push_back(h);
        return m_listings[dwLicense] = std::move(listings);
    }
    // Under each of the licence's entries of the view-by kind, which are listed at the top.
    std::vector<CEnumRow> owners;
    WalkRows(LCFITEM_LICENSE, dwLicense, m_nViewBy, owners);
    for (const CEnumRow& owner : owners) {
        HTREEITEM hTop = nullptr;
        if (owner.nKind == LCFITEM_USER) {
            hTop = FindUserChild(hRoot, owner.dwID, EntryItemText(LCFITEM_USER, owner.name.c_str()));
        } else {
            // Listed under the first of its licences' titles, most often this licence's one too.
            hTop = m_tree.FindSortedChild(hRoot, owner.name.c_str());
            if (!hTop || TreeItemKind(hTop) != owner.nKind || TreeItemID(hTop) != owner.dwID)
                hTop = m_tree.FindChildItem(hRoot, owner.nKind, owner.dwID);
        }
        if (HTREEITEM hLicence = hTop ? m_tree.FindChildItem(hTop, LCFITEM_LICENSE, dwLicense) : nullptr)
            listings.push_back(hLicence);
    }
    return m_listings[dwLicense] = std::move(listings);
}

HTREEITEM CLCFView::InsertAtBuildPlace(HTREEITEM hParent, const CEnumRow& row) {
    HTREEITEM hAfter = TVI_SORT;
    if (row.nKind == LCFITEM_LICENSE) {
        // Licences stand in the file's order wherever they are listed: after the last one before it.
        hAfter = TVI_LAST;
        size_t nMine = 0, nOther = 0;
        if (LicenceOrder(row.dwID, nMine)) {
            hAfter = TVI_FIRST;
            for (HTREEITEM h = m_tree.GetChildItem(hParent); h; h = m_tree.GetNextSiblingItem(h)) {
                if (TreeItemKind(h) == LCFITEM_LICENSE && LicenceOrder(TreeItemID(h), nOther) && nOther > nMine)
                    break;
                hAfter = h;
            }
        }
    } else {
        hAfter = SortedBuildPlace(hParent, row, nullptr);
    }
    if (row.nKind == LCFITEM_LICENSE) {
        // Every listing of a licence shows the same members: a further one takes them from another. The licence
        // goes in with them at once.
        auto it = m_listings.find(row.dwID);
        std::vector<CEnumRow> members;
        std::vector<HTREEITEM> likes; // the listing's items lend the new ones their texts
        if (it != m_listings.end() && !it->second.empty() && m_nViewBy != LCFITEM_LICENSE) {
            for (HTREEITEM h = m_tree.GetChildItem(it->second.front()); h; h = m_tree.GetNextSiblingItem(h)) {
                members.push_back({m_tree.GetItemText(h).str(), TreeItemKind(h), TreeItemID(h)});
                likes.push_back(h);
            }
        } else if (!LicenceRows(row.dwID, members)) {
            members.clear();
        }
        HTREEITEM hItem = InsertEntryWithMembers(hParent, row, hAfter, members, likes.empty() ? nullptr : likes.data());
        if (hItem && it != m_listings.end())
            it->second.push_back(hItem);
        return hItem;
    }
    HTREEITEM hItem = InsertEntryItemAfter(hParent, row.name.c_str(), row.nKind, row.dwID, hAfter);
    if (!hItem)
        return nullptr;
    PopulateSubtree(hItem);
    // An entry new at the top lists its licences: listings of them the view may know already.
    if (hParent == m_tree.GetRootItem() && m_nViewBy != LCFITEM_LICENSE)
        for (HTREEITEM h = m_tree.GetChildItem(hItem); h; h = m_tree.GetNextSiblingItem(h))
            if (auto it = m_listings.find(TreeItemID(h)); it != m_listings.end())
                it->second.push_back(h);
    return hItem;
}

HTREEITEM CLCFView::SortedBuildPlace(HTREEITEM hParent, const CEnumRow& row, HTREEITEM hSelf) {
    // Everything but a licence is sorted by text; among siblings of equal text a build keeps the order of its
    // walk.
    const CString strText = EntryItemText(row.nKind, row.name.c_str());
    HTREEITEM hEqual = m_tree.FindSortedChild(hParent, strText);
    if (hEqual == hSelf && hEqual)
        hEqual = m_tree.GetNextSiblingItem(hEqual);
    if (!hEqual || AfxCollate(m_tree.GetItemText(hEqual), strText) != 0)
        return TVI_SORT;
    std::vector<CEnumRow> rows;
    if (!BuildRowsOf(hParent, rows))
        return TVI_SORT;
    std::map<std::pair<int, unsigned long>, size_t> rank;
    for (size_t i = 0; i < rows.size(); ++i)
        rank.emplace(std::make_pair(rows[i].nKind, rows[i].dwID), i);
    const auto mine = rank.find({row.nKind, row.dwID});
    HTREEITEM hPrevious = m_tree.GetNextItem(hEqual, TVGN_PREVIOUS);
    if (hPrevious && hPrevious == hSelf)
        hPrevious = m_tree.GetNextItem(hPrevious, TVGN_PREVIOUS);
    HTREEITEM hAfter = hPrevious ? hPrevious : TVI_FIRST;
    // Texts that collate equal go in byte order; the same text in the walk's order.
    for (HTREEITEM h = hEqual; h && AfxCollate(m_tree.GetItemText(h), strText) == 0; h = m_tree.GetNextSiblingItem(h)) {
        if (h == hSelf)
            continue;
        const int nOrder = AfxCompareTextSorted(m_tree.GetItemText(h), strText);
        if (nOrder > 0)
            break;
        auto other = rank.find({TreeItemKind(h), TreeItemID(h)});
        if (nOrder == 0 && mine != rank.end() && other != rank.end() && other->second > mine->second)
            break;
        hAfter = h;
    }
    return hAfter;
}

void CLCFView::RemoveIfEmptyTop(HTREEITEM hTop, BOOL bPurge) {
    // An infobase or a user belongs to the file only through its licences.
    if (m_nViewBy != LCFITEM_LICENSE && !m_tree.ItemHasChildren(hTop))
        CleanDeleteItem(hTop, TreeItemKind(hTop), TreeItemID(hTop), bPurge);
}

void CLCFView::RefreshTopNfoTitle(unsigned long dwNfo) {
    if (m_nViewBy != LCFITEM_NFO)
        return;
    HTREEITEM hRoot = m_tree.GetRootItem();
    HTREEITEM hTop = m_tree.FindChildItem(hRoot, LCFITEM_NFO, dwNfo);
    if (!hTop)
        return;
    std::vector<CEnumRow> rows;
    if (!WalkRows(LCFITEM_FILE, 0, LCFITEM_NFO, rows))
        return;
    const CEnumRow* pRow = nullptr;
    for (const CEnumRow& row : rows)
        if (row.dwID == dwNfo)
            pRow = &row;
    if (!pRow || m_tree.GetItemText(hTop).str() == EntryItemText(LCFITEM_NFO, pRow->name.c_str()).str())
        return;
    // Another title, perhaps another place: the item moves there with its subtree, so that its open branches,
    // the selection inside it and the caret stay as they are.
    const CEnumRow row = *pRow;
    m_tree.SetItemText(hTop, EntryItemText(LCFITEM_NFO, row.name.c_str()));
    m_tree.MoveItem(hTop, TVI_SORT);
    if (HTREEITEM hAfter = SortedBuildPlace(hRoot, row, hTop); hAfter != TVI_SORT)
        m_tree.MoveItem(hTop, hAfter);
}

void CLCFView::ApplyNewLicence(unsigned long dwLicense) {
    // A new licence has no members yet: only the view by licence lists it.
    HTREEITEM hRoot = m_tree.GetRootItem();
    if (m_nViewBy != LCFITEM_LICENSE || m_tree.FindChildItem(hRoot, LCFITEM_LICENSE, dwLicense))
        return;
    CString strName;
    GetDocument()->LcfItemReadName(LCFITEM_LICENSE, dwLicense, &strName);
    InsertAtBuildPlace(hRoot, {strName.str(), LCFITEM_LICENSE, dwLicense});
}

void CLCFView::ApplyDelete(int nKind, unsigned long dwID, BOOL bPurge) {
    HTREEITEM hRoot = m_tree.GetRootItem();
    if (nKind == m_nViewBy) {
        // Listed at the top only (a user's equal-named neighbours are looked through).
        std::vector<HTREEITEM> tops;
        if (nKind == LCFITEM_USER)
            tops = FindSortedUser(hRoot, dwID);
        else if (HTREEITEM h = m_tree.FindChildItem(hRoot, nKind, dwID))
            tops.push_back(h);
        for (HTREEITEM h : tops)
            CleanDeleteItem(h, nKind, dwID, bPurge);
        return;
    }
    if (nKind == LCFITEM_LICENSE) {
        // Under each infobase or user: those left without licences go too, and in the view by infobase the
        // others may now be listed under another licence's title.
        std::vector<unsigned long> touched;
        HTREEITEM hNext = nullptr;
        for (HTREEITEM hTop = m_tree.GetChildItem(hRoot); hTop; hTop = hNext) {
            hNext = m_tree.GetNextSiblingItem(hTop);
            if (HTREEITEM h = m_tree.FindChildItem(hTop, LCFITEM_LICENSE, dwID)) {
                CleanDeleteItem(h, LCFITEM_LICENSE, dwID, bPurge);
                if (m_tree.ItemHasChildren(hTop))
                    touched.push_back(TreeItemID(hTop));
                else
                    RemoveIfEmptyTop(hTop, bPurge);
            }
        }
        for (unsigned long dwNfo : touched)
            RefreshTopNfoTitle(dwNfo);
        return;
    }
    if (nKind != LCFITEM_NFO && nKind != LCFITEM_USER)
        return;
    // A member under every licence that listed it: the licences are at the top in the view by licence, one
    // level down in the other view.
    CString strUser;
    if (nKind == LCFITEM_USER) {
        GetDocument()->LcfItemReadName(LCFITEM_USER, dwID, &strUser);
        strUser = CLCFDoc::UserShownName(strUser);
    }
    auto removeUnder = [&](HTREEITEM hLicence) {
        HTREEITEM h = nKind == LCFITEM_USER ? FindUserChild(hLicence, dwID, strUser)
                                            : m_tree.FindChildItem(hLicence, nKind, dwID);
        if (h)
            CleanDeleteItem(h, nKind, dwID, bPurge);
    };
    for (HTREEITEM hTop = m_tree.GetChildItem(hRoot); hTop; hTop = m_tree.GetNextSiblingItem(hTop)) {
        if (m_nViewBy == LCFITEM_LICENSE) {
            removeUnder(hTop);
            continue;
        }
        for (HTREEITEM hLicence = m_tree.GetChildItem(hTop); hLicence; hLicence = m_tree.GetNextSiblingItem(hLicence))
            removeUnder(hLicence);
    }
}

void CLCFView::ApplyMembership(BOOL bAdd, unsigned long dwLicense, int nKind, unsigned long dwMember, BOOL bPurge) {
    CLCFDoc* pDoc = GetDocument();
    HTREEITEM hRoot = m_tree.GetRootItem();
    // The licence as a build lists it under its infobases or users, when it goes under one.
    auto licenceRow = [&] {
        CString strLicence;
        pDoc->LcfItemReadName(LCFITEM_LICENSE, dwLicense, &strLicence);
        return CEnumRow{strLicence.str(), LCFITEM_LICENSE, dwLicense};
    };

    // A user is listed under the name its walks hand on, everywhere.
    CString strUser;
    if (nKind == LCFITEM_USER) {
        pDoc->LcfItemReadName(LCFITEM_USER, dwMember, &strUser);
        strUser = CLCFDoc::UserShownName(strUser);
    }
    // The member as a build lists it under the licence: a user under its shown name, an infobase under the
    // title this licence gives it.
    auto memberRow = [&](CEnumRow& row) {
        if (nKind == LCFITEM_USER) {
            row = {strUser.str(), LCFITEM_USER, dwMember};
            return true;
        }
        std::vector<CEnumRow> rows;
        if (!WalkRows(LCFITEM_LICENSE, dwLicense, LCFITEM_NFO, rows))
            return false;
        for (const CEnumRow& r : rows)
            if (r.dwID == dwMember) {
                row = r;
                return true;
            }
        return false; // not attached after all
    };
    // Under one listing of the licence: the member added or removed.
    auto findMember = [&](HTREEITEM hParent) {
        return nKind == LCFITEM_USER ? FindUserChild(hParent, dwMember, strUser)
                                     : m_tree.FindChildItem(hParent, nKind, dwMember);
    };
    HTREEITEM hUserLike = nullptr; // the user's first new item lends the later ones its text
    auto underLicence = [&](HTREEITEM hLicence, const CEnumRow* pRow) {
        if (bAdd && pRow && nKind == LCFITEM_USER) {
            // Found among the sorted members by its text; with none of that text it takes its sorted place.
            HTREEITEM hEqual = m_tree.FindSortedChild(hLicence, strUser);
            if (!hEqual) {
                HTREEITEM hNew = InsertEntryItemAfter(hLicence, strUser, LCFITEM_USER, dwMember, TVI_SORT, hUserLike);
                if (!hUserLike)
                    hUserLike = hNew;
            } else if (!FindUserChild(hLicence, dwMember, strUser))
                InsertAtBuildPlace(hLicence, *pRow);
            return;
        }
        HTREEITEM hFound = findMember(hLicence);
        if (bAdd && !hFound && pRow)
            InsertAtBuildPlace(hLicence, *pRow);
        else if (!bAdd && hFound)
            CleanDeleteItem(hFound, nKind, dwMember, bPurge);
    };

    if (m_nViewBy == LCFITEM_LICENSE) {
        const std::vector<HTREEITEM>& listings = ListingsOf(dwLicense);
        HTREEITEM hLicence = listings.empty() ? nullptr : listings.front();
        if (!hLicence) {
            if (bAdd)
                InsertAtBuildPlace(hRoot, licenceRow());
            return;
        }
        CEnumRow row;
        underLicence(hLicence, bAdd && memberRow(row) ? &row : nullptr);
        return;
    }

    if (nKind == m_nViewBy) {
        // The member is listed at the top, with the licence among its licences.
        std::vector<HTREEITEM> tops;
        if (HTREEITEM h = findMember(hRoot))
            tops.push_back(h);
        if (bAdd && tops.empty()) {
            // New to the file: it joins the top with its licences.
            CEnumRow row;
            if (nKind == LCFITEM_USER) {
                if (memberRow(row))
                    InsertAtBuildPlace(hRoot, row);
            } else {
                std::vector<CEnumRow> rows;
                if (WalkRows(LCFITEM_FILE, 0, LCFITEM_NFO, rows))
                    for (const CEnumRow& r : rows)
                        if (r.dwID == dwMember)
                            InsertAtBuildPlace(hRoot, r);
            }
            return;
        }
        for (HTREEITEM hTop : tops) {
            HTREEITEM hLicence = m_tree.FindChildItem(hTop, LCFITEM_LICENSE, dwLicense);
            if (bAdd && !hLicence)
                InsertAtBuildPlace(hTop, licenceRow());
            else if (!bAdd && hLicence) {
                CleanDeleteItem(hLicence, LCFITEM_LICENSE, dwLicense, bPurge);
                RemoveIfEmptyTop(hTop, bPurge);
            }
        }
        if (nKind == LCFITEM_NFO)
            RefreshTopNfoTitle(dwMember);
        return;
    }

    // The member is listed under every listing of the licence, one under each of the licence's entries of the
    // view-by kind.
    CEnumRow row;
    const CEnumRow* pRow = nullptr;
    if (bAdd) {
        if (!memberRow(row))
            return;
        pRow = &row;
    }
    for (HTREEITEM hLicence : std::vector<HTREEITEM>(ListingsOf(dwLicense)))
        underLicence(hLicence, pRow);
}

void CLCFView::CleanDeleteItem(HTREEITEM hItem, int nKind, unsigned long dwID, int bPurge) {
    // A leaf holds nothing but itself, so a handle lies within it only when it is the leaf: that spares
    // walking every kept handle's ancestors for each of many deleted members.
    const bool bLeaf = !m_tree.ItemHasChildren(hItem);
    // A licence's listing leaves its list; an entry with licences under it takes several listings along.
    if (nKind == LCFITEM_LICENSE) {
        if (auto it = m_listings.find(dwID); it != m_listings.end())
            it->second.erase(std::remove(it->second.begin(), it->second.end(), hItem), it->second.end());
    } else if (!bLeaf) {
        m_listings.clear();
    }
    auto within = [&](HTREEITEM h) { return bLeaf ? h == hItem : bool(IsItemWithin(h, hItem)); };
    // The selection loses the item: a sibling of the anchor that was selected leaves the count, and a
    // selection inside the removed branch ends.
    HTREEITEM hAnchorParent = m_hFirstSelected ? m_tree.GetParentItem(m_hFirstSelected) : nullptr;
    if (m_hFirstSelected && m_hFirstSelected != hItem && within(m_hFirstSelected)) {
        m_hFirstSelected = nullptr;
        m_nSelected = 0;
    } else if (m_hFirstSelected && m_tree.GetParentItem(hItem) == hAnchorParent && HasSelectedLook(hItem)) {
        if (m_nSelected > 0)
            --m_nSelected;
    } else if (!m_hFirstSelected && within(m_hLastSelected)) {
        m_nSelected = 0;
    }
    const bool bAnchorGoes = m_hFirstSelected == hItem;
    if (within(m_hLastSelected))
        m_hLastSelected = nullptr;
    if (within(m_hCaretByPress))
        m_hCaretByPress = nullptr;
    if (within(m_hDeleteParent))
        m_hDeleteParent = nullptr;
    if (within(m_hDragHover))
        m_hDragHover = nullptr;
    // Looked at before the delete, while the clipboard's handles still name live items. They are siblings
    // (a selection is made among one parent's children), so a leaf under another parent is none of them.
    bool bClipboardLosesItem = false;
    if (m_copyBuf.m_pItems && m_copyBuf.m_nCount > 0 &&
        (!bLeaf || m_tree.GetParentItem(m_copyBuf.m_pItems[0]) == m_tree.GetParentItem(hItem)))
        for (int i = 0; i < m_copyBuf.m_nCount && !bClipboardLosesItem; ++i)
            bClipboardLosesItem = within(m_copyBuf.m_pItems[i]);

    m_tree.DeleteItem(hItem);

    if (bAnchorGoes) {
        // Another selected sibling anchors what is left of the selection.
        m_hFirstSelected = nullptr;
        for (HTREEITEM h = hAnchorParent ? m_tree.GetChildItem(hAnchorParent) : nullptr; h && !m_hFirstSelected;
             h = m_tree.GetNextSiblingItem(h))
            if (HasSelectedLook(h))
                m_hFirstSelected = h;
        if (!m_hFirstSelected)
            m_nSelected = 0;
    }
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
