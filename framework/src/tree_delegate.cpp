#include "tree_delegate.h"

#include <QPainter>

#include "tree_widget.h"

AfxTreeDelegate::AfxTreeDelegate(AfxTreeWidget* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

void AfxTreeDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const AfxTreeNode* node = m_tree->Model()->NodeOf(index);
    if (!node)
        return;
    // Painted on the item itself rather than kept in Qt's selection model: that model holds a range per selected
    // row and walks them all whenever a row comes or goes, which makes a large selection slow.
    if (m_tree->IsHighlighted(node)) {
        option->backgroundBrush = m_tree->palette().brush(QPalette::Active, QPalette::Highlight);
        option->palette.setBrush(QPalette::Text, m_tree->palette().brush(QPalette::Active, QPalette::HighlightedText));
    }
    if (node->state & TVIS_BOLD) {
        option->font.setBold(true);
        option->fontMetrics = QFontMetrics(option->font);
    }
}

// The drop target is told apart from the selected look by a frame, so a drag of several selected entries shows
// where they will land.
void AfxTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    AfxTreeNode* drop = m_tree->DropTarget();
    if (!drop || m_tree->Model()->NodeOf(index) != drop)
        return;
    const bool selected = (drop->state & TVIS_SELECTED) != 0;
    QPen pen(option.palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Highlight));
    pen.setWidth(2);
    pen.setStyle(Qt::DashLine);
    painter->save();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
    painter->restore();
}
