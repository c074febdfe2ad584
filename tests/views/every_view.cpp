#include "every_view.h"

#include <QTest>
#include <cstdint>
#include <fstream>
#include <iterator>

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

// A copy of an infobase file (identity, password and content the same) under another title. The header holds
// the title's length in two bytes, little-endian, at byte 28, the title after it.
bool CopyRetitled(const std::string& from, const std::string& to, const std::string& title) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 30)
        return false;
    const size_t nOld = size_t(uint8_t(bytes[28])) | (size_t(uint8_t(bytes[29])) << 8);
    if (bytes.size() < 30 + nOld)
        return false;
    bytes.replace(30, nOld, title);
    bytes[28] = char(title.size() & 0xFF);
    bytes[29] = char(title.size() >> 8);
    std::ofstream out(to, std::ios::binary);
    out << bytes;
    return bool(out);
}
