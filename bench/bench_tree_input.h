// Finding a tree's items by their text and selecting them as a person does, for the benchmarks that drive
// the program's tree view.
#pragma once

#include <QAbstractScrollArea>
#include <QTest>
#include <string>

#include "lcfview.h"

inline HTREEITEM ChildByText(CTreeCtrl& tree, HTREEITEM hParent, const std::string& text) {
    for (HTREEITEM h = tree.GetChildItem(hParent); h; h = tree.GetNextSiblingItem(h))
        if (tree.GetItemText(h).str() == text)
            return h;
    return nullptr;
}

// Selects the children of an item that pick takes as a click and then Ctrl-clicks would: the tree moves its
// caret to each, with Ctrl held from the second on. Returns the view's count of selected items.
template <class Pick> int SelectChildren(CLCFView* pView, HTREEITEM hParent, Pick pick) {
    CTreeCtrl& tree = pView->GetTreeCtrl();
    auto* pArea = qobject_cast<QAbstractScrollArea*>(tree.GetWidget());
    QWidget* pViewport = pArea ? pArea->viewport() : tree.GetWidget();
    bool bFirst = true;
    for (HTREEITEM h = tree.GetChildItem(hParent); h; h = tree.GetNextSiblingItem(h)) {
        if (!pick(h))
            continue;
        tree.SelectItem(h);
        if (bFirst)
            QTest::keyPress(pViewport, Qt::Key_Control);
        bFirst = false;
    }
    QTest::keyRelease(pViewport, Qt::Key_Control, Qt::ControlModifier);
    return pView->GetSelectedCount();
}
