// Menus as the framework keeps them (built from menu resources) and as Qt shows them.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "cmenu.h"
#include "resource_templates.h"

class QMenu;
class QAction;
class QWidget;

struct AfxMenu;

struct AfxMenuItem {
    UINT id = 0;
    QString text;
    bool popup = false;
    bool separator = false;
    bool grayed = false;
    bool checked = false;
    std::unique_ptr<AfxMenu> sub;
};

struct AfxMenu {
    std::vector<AfxMenuItem> items;
    std::unique_ptr<CMenu> wrapper;        // the CMenu handed out for this menu when nobody owns one
    std::vector<QPointer<QMenu>> barMenus; // the pop-ups as a frame's menu bar shows them
};

inline HMENU AfxMenuHandle(AfxMenu* m) {
    return reinterpret_cast<HMENU>(m);
}
inline AfxMenu* AfxMenuOf(HMENU h) {
    return reinterpret_cast<AfxMenu*>(h);
}

std::unique_ptr<AfxMenu> AfxMenuFromTemplate(const MenuTemplate& mt);
std::unique_ptr<AfxMenu> AfxLoadMenu(UINT nIDResource);
// A Qt menu for a pop-up: each command calls onCommand with its id; onShow runs before it opens.
QMenu* AfxBuildQMenu(const AfxMenu& menu, const QString& title, QWidget* parent,
                     const std::function<void(UINT)>& onCommand, const std::function<void(QMenu*)>& onShow);
// The command id of an action of a menu built here (0 for none).
UINT AfxActionCommand(const QAction* action);
// Shows the prompt of the item under the pointer in the frame's status bar while the menu (and each of its
// sub-menus) is open, and the idle text again when it closes.
void AfxConnectMenuPrompts(QMenu* menu, HWND hFrame);
// Enables and checks each command of a Qt menu through the target's update handlers.
void AfxUpdateMenuCommands(QMenu* menu, CCmdTarget* pTarget, BOOL bDisableIfNoHandler);
