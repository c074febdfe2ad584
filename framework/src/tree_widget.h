// The widget behind CTreeCtrl: a QTreeWidget whose mouse and keyboard handling is the tree control's own,
// so that the caret, the selected look and the notifications follow the tree control's rules.
#pragma once

#include <QAccessible>
#include <QHash>
#include <QPoint>
#include <QTreeWidget>
#include <string>
#include <string_view>

#include "ctreectrl.h"

class CImageList;

// One tree item. Its text, image, look and font are answered from the item's own fields (QTreeWidgetItem
// would keep each as a variant in lists of its own, at some 150 bytes an item); other roles keep Qt's storage.
class AfxTreeItem : public QTreeWidgetItem {
public:
    AfxTreeItem() : QTreeWidgetItem(QTreeWidgetItem::UserType) {}
    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;
    // Tells the views that the item's text, image or look changed.
    void Changed() { emitDataChanged(); }

    std::string label; // the text, UTF-8
    LPARAM param = 0;
    int image = 0;
    int selectedImage = 0;
    UINT state = 0; // TVIS_SELECTED, TVIS_BOLD, TVIS_EXPANDED as the program set them
};

class AfxTreeWidget : public QTreeWidget {
public:
    explicit AfxTreeWidget(QWidget* parent, DWORD dwStyle);
    ~AfxTreeWidget() override;

    // The accessible interface of a row, made when a client first asks for it and kept while the row lives.
    QAccessibleInterface* AccessibleItem(AfxTreeItem* item);

    static AfxTreeItem* Item(HTREEITEM h) { return reinterpret_cast<AfxTreeItem*>(h); }
    static HTREEITEM Handle(QTreeWidgetItem* i) { return reinterpret_cast<HTREEITEM>(i); }

    HTREEITEM Insert(const TVINSERTSTRUCT& is);
    // Items under one parent, in the order and places inserting them one by one would give, with one
    // notification of the views when the parent had no children (else one by one).
    void InsertBatch(const TVINSERTSTRUCT* items, int nCount, HTREEITEM* handles);
    AfxTreeItem* FindSortedChild(QTreeWidgetItem* parent, std::string_view text) const;
    void Delete(AfxTreeItem* item);
    void DeleteAll();
    // Moves the caret with the notifications; false when the parent refused the change.
    bool MoveCaret(AfxTreeItem* item, UINT action);
    AfxTreeItem* Caret() const { return m_caret; }
    void SetSelectedLook(AfxTreeItem* item, bool on);
    // Paints the item for its selected look and the drop highlight.
    void ApplyLook(AfxTreeItem* item);
    void SetDropTarget(AfxTreeItem* item);
    AfxTreeItem* DropTarget() const { return m_drop; }
    void SetExpanded(AfxTreeItem* item, UINT code);
    // Scrolls as WM_VSCROLL asks (SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_TOP, SB_BOTTOM); the caret
    // stays where it is.
    void ScrollBy(UINT code);
    QRect LabelRect(AfxTreeItem* item) const;
    AfxTreeItem* HitTest(const QPoint& pt, UINT* flags) const;
    void SetImages(CImageList* list);
    // Whether the item shows the selected look. The drop target keeps its look and gets a frame on top of it.
    bool IsHighlighted(const AfxTreeItem* item) const { return (item->state & TVIS_SELECTED) != 0; }
    CImageList* Images() const { return m_images; }
    void ApplyImage(AfxTreeItem* item);
    void FillItem(AfxTreeItem* item, TVITEM& out) const;
    static bool IsWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor);
    // The item's place among its siblings. The model remembers where it last found each item, so walking
    // the siblings in order costs one step each (QTreeWidgetItem::indexOfChild searches the whole list).
    int RowOf(QTreeWidgetItem* item) const { return indexFromItem(item).row(); }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    QTreeWidgetItem* ParentOf(HTREEITEM h) { return (h == TVI_ROOT || !h) ? invisibleRootItem() : Item(h); }
    static AfxTreeItem* MakeItem(const TVITEM& tv);
    // An item marked expanded opens once it has children.
    void ExpandAsMarked(QTreeWidgetItem* parent);
    LRESULT Notify(UINT code, NMHDR* hdr);
    bool OnExpandButton(AfxTreeItem* item, const QPoint& pos) const;
    QTreeWidgetItem* NextVisible(QTreeWidgetItem* item) const;
    QTreeWidgetItem* PrevVisible(QTreeWidgetItem* item) const;
    // Drops the accessible interfaces of the item and the rows under it (all of them without an item).
    void ForgetAccessible(AfxTreeItem* item);
    // Tells a screen reader that the row changed its selected look, or that it holds the focus now.
    void NotifySelected(AfxTreeItem* item);
    void NotifyFocus(AfxTreeItem* item);
    QHash<AfxTreeItem*, QAccessible::Id> m_accessible;

    DWORD m_style;
    AfxTreeItem* m_caret = nullptr;
    AfxTreeItem* m_drop = nullptr;
    AfxTreeItem* m_pressItem = nullptr;
    QPoint m_pressPos;
    bool m_dragArmed = false;
    bool m_dragStarted = false;
    bool m_caretOnRelease = false; // the press was on the selection: the caret moves on the release
    CImageList* m_images = nullptr;
};

// UTF-8 text as the case-folded code points that TVI_SORT and FindItem compare, into out (reused).
void AfxFoldText(std::string_view text, std::u32string& out);
