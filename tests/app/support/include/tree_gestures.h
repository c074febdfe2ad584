// Where a person's mouse and keys reach a tree control: the widget that takes them and the centre of an
// item's label.
#pragma once

#include <QPoint>

#include "ctreectrl.h"

class QWidget;

// The viewport of the tree's scroll area, which gets the tree's mouse and key events.
QWidget* TreeViewport(const CTreeCtrl& tree);
// The centre of the item's label in viewport coordinates, after scrolling the item into view.
QPoint LabelCentre(CTreeCtrl& tree, HTREEITEM hItem);
