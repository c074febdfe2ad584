// The tree of a tree view as text, and items found by the texts on their path, for readable checks.
#pragma once

#include <string>
#include <vector>

#include "ctreectrl.h"

class CLCFView;

// "Text{child,child{grandchild}}" from the item down; with no item, from every top-level item. The kind
// of each item (its image) is written before its text as "0:", "1:", "2:" or "3:" when bKinds is set.
std::string TreeText(const CTreeCtrl& tree, HTREEITEM hItem = nullptr, bool bKinds = false);

// The first item whose path of texts from the control-file item's children down is this one ({} is the
// control-file item itself); null when there is none.
HTREEITEM FindTreeItem(const CTreeCtrl& tree, const std::vector<std::string>& path);

// Every item in tree order whose text is this one.
std::vector<HTREEITEM> FindAllTreeItems(const CTreeCtrl& tree, const std::string& text);
