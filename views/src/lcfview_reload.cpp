// Rebuilding the tree after the file was read again, keeping what the user had open and selected.
#include <set>
#include <string>
#include <vector>

#include "lcfview.h"

// Climbs from the item to the root, putting each ancestor's kind and ID in front: kind 1, ID 7
// under kind 0, ID 42 ends in "0:42/1:7/". Texts play no part, so a renamed entry keeps its key.
CString CLCFView::ItemPathKey(HTREEITEM hItem) const {
    std::string key;
    for (; hItem; hItem = m_tree.GetParentItem(hItem))
        key = std::to_string(TreeItemKind(hItem)) + ":" + std::to_string(TreeItemID(hItem)) + "/" + key;
    return CString(key.c_str());
}

// PopulateTree deletes every item, so handles cannot outlive it: the state is carried across as
// path keys.
void CLCFView::RebuildKeepingState() {
    std::set<std::string> expanded, selected;
    const std::string caret = m_tree.GetSelectedItem() ? ItemPathKey(m_tree.GetSelectedItem()).str() : "";
    const std::string anchor = m_hFirstSelected ? ItemPathKey(m_hFirstSelected).str() : "";
    for (HTREEITEM h = m_tree.GetRootItem(); h;) {
        if (m_tree.GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED)
            expanded.insert(ItemPathKey(h).str());
        if (HasSelectedLook(h))
            selected.insert(ItemPathKey(h).str());
        // Depth first through every item.
        HTREEITEM hNext = m_tree.GetChildItem(h);
        // With no child, climbs until an ancestor has a next sibling; past the last item this
        // leaves null and ends the walk.
        for (HTREEITEM hUp = h; !hNext && hUp; hUp = m_tree.GetParentItem(hUp))
            hNext = m_tree.GetNextSiblingItem(hUp);
        h = hNext;
    }

    PopulateTree();

    HTREEITEM hCaret = nullptr, hAnchor = nullptr;
    std::vector<HTREEITEM> looks;
    for (HTREEITEM h = m_tree.GetRootItem(); h;) {
        const std::string key = ItemPathKey(h).str();
        // The control-file item is inserted already expanded, so one the user had closed must be
        // collapsed again.
        if (expanded.count(key))
            m_tree.Expand(h, TVE_EXPAND);
        else if (m_tree.GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED)
            m_tree.Expand(h, TVE_COLLAPSE);
        if (key == caret)
            hCaret = h;
        if (key == anchor)
            hAnchor = h;
        if (selected.count(key))
            looks.push_back(h);
        HTREEITEM hNext = m_tree.GetChildItem(h);
        for (HTREEITEM hUp = h; !hNext && hUp; hUp = m_tree.GetParentItem(hUp))
            hNext = m_tree.GetNextSiblingItem(hUp);
        h = hNext;
    }
    if (hCaret) {
        // The flag makes OnSelchangedTree treat this as a plain selection even while Shift or Ctrl
        // is held.
        m_bCaretByProgram = TRUE;
        m_tree.SelectItem(hCaret);
        m_bCaretByProgram = FALSE;
    }
    // A multiple selection comes back when its anchor is still there: its members that still exist.
    if (hAnchor && looks.size() > 1) {
        // Follows the caret's selection, whose handler resets the count to 1 and the last selected
        // item.
        for (HTREEITEM h : looks)
            SetSelectedLook(h, TRUE);
        m_hFirstSelected = hAnchor;
        m_hLastSelected = hCaret;
        m_nSelected = int(looks.size());
    }
}
