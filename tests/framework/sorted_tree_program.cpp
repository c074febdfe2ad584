// A program that inserts its arguments sorted (TVI_SORT) under one item of a tree control and prints the
// children in the tree's order, one a line: the collation test runs it in the locales it names.
#include <QApplication>
#include <cstdio>

#include "afxwin.h"

namespace {

class SortedTreeApp : public CWinApp {
public:
    SortedTreeApp() : CWinApp("FrameworkTest") {}
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication qtApp(argc, argv);
    SortedTreeApp app;
    AfxInitForTesting(&app);
    CWnd host;
    CTreeCtrl tree;
    if (!host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0) ||
        !tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 300), &host, 1))
        return 2;
    const HTREEITEM hParent = tree.InsertItem("licence");
    for (int k = 1; k < argc; ++k)
        tree.InsertItem(argv[k], hParent, TVI_SORT);
    int status = 0;
    for (HTREEITEM h = tree.GetChildItem(hParent); h; h = tree.GetNextSiblingItem(h)) {
        std::printf("%s\n", tree.GetItemText(h).GetString());
        // Each is found again by its text, the first of the texts that collate equal to it.
        const HTREEITEM found = tree.FindSortedChild(hParent, tree.GetItemText(h));
        if (!found || AfxCollate(tree.GetItemText(found), tree.GetItemText(h)) != 0)
            status = 3;
    }
    AfxTermForTesting();
    return status;
}
