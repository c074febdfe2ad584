// The framework's accessible interfaces for screen readers (installed once, before any window exists), and
// the interface of one tree row, which the tree keeps for as long as the row lives.
#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class AfxTreeWidget;
struct AfxTreeNode;

// Installs the framework's factory of accessible interfaces.
void AfxInstallAccessibility();

// A row of the tree: a child of its parent row (the rows under the control-file item are its children), with
// the selected look the program gives it and the caret as its focus.
class AfxTreeItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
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

    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

private:
    QPointer<AfxTreeWidget> m_tree;
    AfxTreeNode* m_item;
};
