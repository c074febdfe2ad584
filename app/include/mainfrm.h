// The main frame: toolbar, status bar and the area of the child frames. The program closes only when
// every form view agrees.
#pragma once

#include "cframewnd.h"

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnClose();
    void OnFileCloseview();

    DECLARE_MESSAGE_MAP()
};
