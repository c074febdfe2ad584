/*
 * Tells a test where to send mouse events for a tree control: the widget that receives them and
 * the point at the middle of an item's label.
 */
#include "tree_gestures.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>

QWidget* TreeViewport(const CTreeCtrl& tree) {
    auto* pArea = qobject_cast<QAbstractScrollArea*>(tree.GetWidget());
    EXPECT_NE(pArea, nullptr) << "the tree control is not a scroll area";
    return pArea ? pArea->viewport() : nullptr;
}

QPoint LabelCentre(CTreeCtrl& tree, HTREEITEM hItem) {
    // Must come first: scrolling moves the item's rectangle.
    tree.EnsureVisible(hItem);
    CRect rect;
    EXPECT_TRUE(tree.GetItemRect(hItem, &rect, TRUE));
    return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}
