// Menus from menu resources: the frames' menu bars and pop-up (context) menus.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cwnd.h"

class QMenu;

#define TPM_LEFTALIGN 0x0000u
#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_RETURNCMD 0x0100u

class CMenu : public CObject {
public:
    CMenu() = default;
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }

    BOOL LoadMenu(UINT nIDResource);
    // Sub-menus belong to their menu; the object returned lives as long as it.
    CMenu* GetSubMenu(int nPos) const;
    // Shows the menu at a screen point; the chosen command is posted to pWnd as WM_COMMAND (TPM_RETURNCMD:
    // returned instead). Items are enabled through pWnd's update handlers first.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd);

private:
    BOOL DestroyMenu();
    static CMenu* FromHandle(HMENU hMenu);

    bool m_bOwned = false;
};

// What a pop-up menu showed, for the test hook that answers it.
struct PopupMenuShown {
    struct Item {
        UINT id;
        std::string text;
        bool enabled;
    };
    std::vector<Item> items; // commands in order, separators and sub-menus left out
    POINT point;
};
// The hook returns the command chosen (0: none). An empty hook removes it; the previous one is returned.
using PopupMenuHook = std::function<UINT(const PopupMenuShown&)>;
PopupMenuHook AfxSetPopupMenuHook(PopupMenuHook hook);
