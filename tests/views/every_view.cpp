#include "every_view.h"

#include <QTest>

#include "tree_gestures.h"

namespace {
void DumpItem(const CLCFView& view, HTREEITEM hItem, std::string& out) {
    const CTreeCtrl& tree = view.GetTreeCtrl();
    out += std::to_string(view.TreeItemKind(hItem));
    out += ':';
    out += std::to_string(view.TreeItemID(hItem));
    out += ':';
    out += tree.GetItemText(hItem).str();
    HTREEITEM hChild = tree.GetChildItem(hItem);
    if (!hChild)
        return;
    out += '{';
    for (bool bFirst = true; hChild; hChild = tree.GetNextSiblingItem(hChild), bFirst = false) {
        if (!bFirst)
            out += ',';
        DumpItem(view, hChild, out);
    }
    out += '}';
}
} // namespace

std::string TreeDump(const CLCFView& view) {
    std::string out;
    if (HTREEITEM hRoot = view.GetTreeCtrl().GetRootItem())
        DumpItem(view, hRoot, out);
    return out;
}

std::string FreshBuilds::Of(int nMode) {
    if (m_pView->GetViewBy() == nMode) {
        m_pView->PopulateTree();
    } else {
        // Ctrl+PgDn goes to the next mode and builds the tree in it.
        for (int n = 0; n < 3 && m_pView->GetViewBy() != nMode; ++n)
            QTest::keyClick(TreeViewport(m_pView->GetTreeCtrl()), Qt::Key_PageDown, Qt::ControlModifier);
    }
    return TreeDump(*m_pView);
}
