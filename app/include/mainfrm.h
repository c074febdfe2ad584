// The main frame: toolbar, status bar and the area of the child frames. The program closes only when
// every form view agrees.
#pragma once

#include "cframewnd.h"

class CCmdUI;
class CLCFDoc;

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Every help request of the program ends here and goes to the infobase reader.
    void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) override;
    // The value a help request hands to the topic lookup: the context itself, or a value that no row names.
    static DWORD HelpValueOf(DWORD_PTR dwData, UINT nCmd);

    // The window's place from the last run of this user (size, position, maximised), and the show command
    // to show it with: an explicit one given at start wins over the remembered state. Without a remembered
    // place the window keeps its own and nCmdShow stands.
    int RestorePlacement(int nCmdShow);
    // Remembers the window's place for the next run.
    void SavePlacement();

protected:
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    // The level string the level pane and the login button's tool tip show now (0: no file window).
    UINT m_nLevelShown = 0;

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnClose();
    // Every second: whether another program saved an open file, also while nobody touches the program (the
    // notice bar then shows, and a screen reader reads it, without waiting for the next key).
    void OnTimer(UINT_PTR nIDEvent);
    void OnFileCloseview();
    // File > Report on the active window's control file.
    void OnFileReport();
    void OnUpdateFileReport(CCmdUI* pCmdUI);
    void OnUpdateIndicatorLevel(CCmdUI* pCmdUI);
    // How many changes the active file holds until it closes.
    void OnUpdateIndicatorChanges(CCmdUI* pCmdUI);
    CLCFDoc* ActiveControlFile() const;

    DECLARE_MESSAGE_MAP()
};
