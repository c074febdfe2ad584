/*
 * Turns a tree control into text that a test can compare, and finds items by path or by label. The
 * whole-tree functions walk depth first, a parent before its children and siblings in display
 * order, so their results have a fixed order.
 */
#include "tree_text.h"

namespace {
// Writes the item, then its children in braces: A with children B and C, where C holds D, gives
// "A{B,C{D}}". With bKinds each label follows its image number, as in "0:A{1:B}".
void Append(const CTreeCtrl& tree, HTREEITEM hItem, bool bKinds, std::string& out) {
    if (bKinds) {
        int nImage = 0, nSelected = 0;
        tree.GetItemImage(hItem, nImage, nSelected);
        out += std::to_string(nImage) + ":";
    }
    out += tree.GetItemText(hItem).str();
    HTREEITEM hChild = tree.GetChildItem(hItem);
    if (!hChild)
        return;
    out += "{";
    for (bool bFirst = true; hChild; hChild = tree.GetNextSiblingItem(hChild), bFirst = false) {
        if (!bFirst)
            out += ",";
        Append(tree, hChild, bKinds, out);
    }
    out += "}";
}

// Covers hItem, its later siblings and everything below them; a null item adds nothing.
void Collect(const CTreeCtrl& tree, HTREEITEM hItem, const std::string& text, std::vector<HTREEITEM>& out) {
    for (; hItem; hItem = tree.GetNextSiblingItem(hItem)) {
        if (tree.GetItemText(hItem).str() == text)
            out.push_back(hItem);
        Collect(tree, tree.GetChildItem(hItem), text, out);
    }
}
} // namespace

std::string TreeText(const CTreeCtrl& tree, HTREEITEM hItem, bool bKinds) {
    std::string out;
    // A given item yields its own subtree without its siblings; null yields every root, separated
    // by commas.
    if (hItem) {
        Append(tree, hItem, bKinds, out);
        return out;
    }
    for (HTREEITEM h = tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h)) {
        if (!out.empty())
            out += ",";
        Append(tree, h, bKinds, out);
    }
    return out;
}

HTREEITEM FindTreeItem(const CTreeCtrl& tree, const std::vector<std::string>& path) {
    // The path starts below the first root, so an empty path returns that root. Among siblings
    // with equal text the first one wins.
    HTREEITEM hItem = tree.GetRootItem();
    for (const std::string& text : path) {
        HTREEITEM hChild = tree.GetChildItem(hItem);
        while (hChild && tree.GetItemText(hChild).str() != text)
            hChild = tree.GetNextSiblingItem(hChild);
        if (!hChild)
            return nullptr;
        hItem = hChild;
    }
    return hItem;
}

std::vector<HTREEITEM> FindAllTreeItems(const CTreeCtrl& tree, const std::string& text) {
    std::vector<HTREEITEM> out;
    Collect(tree, tree.GetRootItem(), text, out);
    return out;
}
