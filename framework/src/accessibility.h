// The framework's accessible interfaces for screen readers (installed once, before any window exists), and
// the interface of one tree row, which the tree keeps for as long as the row lives.
#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class AfxTreeWidget;
struct AfxTreeNode;

// The object name of a frame's notice bar, which screen readers are given as a notification.
inline constexpr const char* kAfxNoticeBarName = "AfxNoticeBar";

// The object name of the status bar's announcer, which screen readers are given as a notification.
inline constexpr const char* kAfxAnnouncerName = "AfxAnnouncer";

// Installs the framework's factory of accessible interfaces.
void AfxInstallAccessibility();

// Whether anyone listens to the framework's accessibility events: a screen reader, or the test hook.
bool AfxAccessibilityListening();
// Sends one of the framework's accessibility events to whoever listens.
void AfxSendAccessibilityEvent(QAccessibleEvent* pEvent);

// While one lives, a frame fills its controls before it shows: screen readers are not told of the text
// changes of controls that are not on show (they read the controls as they show and take the focus).
class AfxHiddenFill {
public:
    AfxHiddenFill();
    ~AfxHiddenFill();
    AfxHiddenFill(const AfxHiddenFill&) = delete;
    AfxHiddenFill& operator=(const AfxHiddenFill&) = delete;
};

// A row of the tree, shaped as Qt's own tree view shows its rows: a cell of the tree's one-column table, with
// no children, named by its label, expandable when it has children and expanded while they show, with the
// selected look the program gives it and the caret as its focus.
class AfxTreeItemAccessible : public QAccessibleInterface,
                              public QAccessibleTableCellInterface,
                              public QAccessibleActionInterface {
public:
    AfxTreeItemAccessible(AfxTreeWidget* tree, AfxTreeNode* item);
    AfxTreeNode* Item() const { return m_item; }

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override;
    int rowExtent() const override;
    QAccessibleInterface* table() const override;

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

private:
    QPointer<AfxTreeWidget> m_tree;
    AfxTreeNode* m_item;
};
