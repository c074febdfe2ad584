// How the tree control draws a row: the item's selected look (the items' own state, never Qt's selection), its
// bold text, and the drop target's frame. The model gives only the text and the image; the look is the view's.
#pragma once

#include <QStyledItemDelegate>

class AfxTreeWidget;

class AfxTreeDelegate : public QStyledItemDelegate {
public:
    explicit AfxTreeDelegate(AfxTreeWidget* tree);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    AfxTreeWidget* m_tree;
};
