// Rebuilding the tree after the file was read again, keeping what the user had open and selected.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lcfdoc.h"
#include "lcfview.h"

namespace {
// What was open or selected, by the kinds and identifiers on each item's path from the top: a tree of the
// paths, so that the rebuilt tree is looked through only below the items that lie on one of them.
class CKeptPlaces {
public:
    enum : unsigned { kExpanded = 1, kSelected = 2, kCaret = 4, kAnchor = 8, kFirstShown = 16 };

    CKeptPlaces() : m_places(1) {}

    // The item's path from the top, as (kind, identifier) keys, marked with what it was.
    void Keep(const std::vector<uint64_t>& path, unsigned nMarks) {
        size_t place = 0;
        for (uint64_t key : path) {
            auto [it, bNew] = m_places[place].children.emplace(key, m_places.size());
            if (bNew)
                m_places.emplace_back();
            place = it->second;
        }
        m_places[place].nMarks |= nMarks;
    }

    struct Place {
        std::unordered_map<uint64_t, size_t> children;
        unsigned nMarks = 0;
    };
    const Place& operator[](size_t place) const { return m_places[place]; }

private:
    std::vector<Place> m_places; // the top is place 0
};

uint64_t PlaceKey(int nKind, DWORD_PTR dwID) {
    return (uint64_t(uint32_t(nKind)) << 32) | uint64_t(uint32_t(dwID));
}
} // namespace

BOOL CLCFView::SkipsHintOfReload(LPARAM lHint, const CLCFDocUpdate* pUpdate) {
    if (!GetDocument()->IsReloading() || lHint == LCFHINT_RELOAD)
        return FALSE;
    // The tree is rebuilt from the store when the reload's own hint comes; until then only the clipboard
    // forgets a licence that went, as the item's deletion would have made it.
    if (lHint == LCFHINT_ITEM_DELETE && pUpdate && m_copyBuf.m_nCount > 0 && m_copyBuf.m_nType == pUpdate->m_nType1)
        m_copyBuf.RemoveID(pUpdate->m_dwID1);
    return TRUE;
}

void CLCFView::RebuildKeepingState() {
    // The open and selected items are few; they are found in one walk of the items and kept by path.
    CKeptPlaces kept;
    const auto keep = [&](HTREEITEM hItem, unsigned nMarks) {
        std::vector<uint64_t> path;
        for (HTREEITEM h = hItem; h; h = m_tree.GetParentItem(h))
            path.push_back(PlaceKey(TreeItemKind(h), TreeItemID(h)));
        kept.Keep({path.rbegin(), path.rend()}, nMarks);
    };
    for (HTREEITEM h : m_tree.GetItemsWithState(TVIS_EXPANDED | TVIS_SELECTED)) {
        const UINT nState = m_tree.GetItemState(h, TVIS_EXPANDED | TVIS_SELECTED);
        keep(h, ((nState & TVIS_EXPANDED) ? CKeptPlaces::kExpanded : 0u) |
                    ((nState & TVIS_SELECTED) ? CKeptPlaces::kSelected : 0u));
    }
    if (HTREEITEM hCaret = m_tree.GetSelectedItem())
        keep(hCaret, CKeptPlaces::kCaret);
    if (m_hFirstSelected)
        keep(m_hFirstSelected, CKeptPlaces::kAnchor);
    if (HTREEITEM hFirstShown = m_tree.GetFirstVisibleItem())
        keep(hFirstShown, CKeptPlaces::kFirstShown);

    PopulateTree();

    // Down the rebuilt tree along the kept paths, in tree order: each item on a path opens or closes as it
    // was, and the selection's items are found again.
    HTREEITEM hCaret = nullptr, hAnchor = nullptr, hFirstShown = nullptr;
    std::vector<HTREEITEM> looks;
    std::vector<std::pair<HTREEITEM, size_t>> pending = {{nullptr, 0}};
    while (!pending.empty()) {
        const auto [hParent, place] = pending.back();
        pending.pop_back();
        const std::vector<CTreeCtrl::CChildItem> children = m_tree.GetChildItems(hParent);
        std::vector<std::pair<HTREEITEM, size_t>> below;
        for (const CTreeCtrl::CChildItem& child : children) {
            const auto& onPath = kept[place].children;
            auto it = onPath.find(PlaceKey(child.nImage, child.dwData));
            if (it == onPath.end()) {
                // Only the control-file item is built open: it closes again when it was closed.
                if (child.nState & TVIS_EXPANDED)
                    m_tree.Expand(child.hItem, TVE_COLLAPSE);
                continue;
            }
            const unsigned nMarks = kept[it->second].nMarks;
            if (nMarks & CKeptPlaces::kExpanded)
                m_tree.Expand(child.hItem, TVE_EXPAND);
            else if (child.nState & TVIS_EXPANDED)
                m_tree.Expand(child.hItem, TVE_COLLAPSE);
            if (nMarks & CKeptPlaces::kCaret)
                hCaret = child.hItem;
            if (nMarks & CKeptPlaces::kAnchor)
                hAnchor = child.hItem;
            if (nMarks & CKeptPlaces::kFirstShown)
                hFirstShown = child.hItem;
            if (nMarks & CKeptPlaces::kSelected)
                looks.push_back(child.hItem);
            if (!kept[it->second].children.empty())
                below.emplace_back(child.hItem, it->second);
        }
        // Depth first, in tree order.
        pending.insert(pending.end(), below.rbegin(), below.rend());
    }
    if (hCaret) {
        m_bCaretByProgram = TRUE;
        m_tree.SelectItem(hCaret);
        m_bCaretByProgram = FALSE;
    }
    // A multiple selection comes back when its anchor is still there: its members that still exist.
    if (hAnchor && looks.size() > 1) {
        for (HTREEITEM h : looks)
            SetSelectedLook(h, TRUE);
        m_hFirstSelected = hAnchor;
        m_hLastSelected = hCaret;
        m_nSelected = int(looks.size());
    }
    // The first item on show, when it is still there, is the first again.
    if (hFirstShown)
        m_tree.SelectSetFirstVisible(hFirstShown);
}
