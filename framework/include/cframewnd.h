// Frame windows: the main frame of a multiple-document program (menu, toolbar, status bar and the area of
// child frames) and the child frames that each hold one view.
#pragma once

#include <memory>
#include <vector>

#include "afxres.h"
#include "cwnd.h"

class CView;
class CDocument;
class CDocTemplate;
class CMenu;
class CFrameWnd;
struct AcceleratorEntry;
struct AfxMenu;

// What a frame needs to make its view: passed through LoadFrame and Create to CreateView.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
};

// A bar docked to a frame.
class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle);
    void EnableDocking(DWORD dwDockStyle);

protected:
    DWORD m_dwStyle = 0;
};

// A toolbar from a toolbar resource: buttons with the images of the bitmap of the same number, tool tips
// and status texts from the string of each command ("status text\ntool tip"), enabled by update handlers.
class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    // The buttons of toolbar resource nIDResource with the pictures of the bitmap of the same number; on a
    // scaled screen those of bitmap nIDLargeBitmap, drawn twice as large, when the library has it.
    BOOL LoadToolBar(UINT nIDResource, UINT nIDLargeBitmap = 0);
    int GetCount() const;
    // Presses a button as a person would (for tests and keyboard users).
    BOOL ClickButton(UINT nID);
    BOOL IsButtonEnabled(UINT nID) const;
    // Gives the command's button this tool tip; null or empty gives it back the one of its string.
    void SetButtonToolTip(UINT nID, const char* lpszTip);
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
};

// A status bar: the message pane and indicator panes named by string numbers.
class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    int GetCount() const;
    BOOL SetPaneText(int nIndex, const char* lpszNewText);
    // Screen readers are told each later change of the pane's text (from its update handler), as it happens.
    void SetPaneAnnounced(int nIndex);
    CString GetPaneText(int nIndex) const;
    UINT GetItemID(int nIndex) const;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

private:
    std::vector<UINT> m_ids;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame from resource nIDResource: its menu (required), accelerators, icon and title.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);

    virtual CFrameWnd* GetActiveFrame() { return this; }
    CView* GetActiveView() const;
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual void ActivateFrame();
    virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void UpdateFrameTitleForDocument(const char* lpszDocName);
    virtual CWnd* CreateView(CCreateContext* pContext);
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    virtual BOOL IsMDIChild() const { return FALSE; }

    // The status bar's message pane. A text set here stays until something else is shown.
    void SetMessageText(const char* lpszText);
    void SetMessageText(UINT nID);
    // The prompt of the menu item or toolbar button under the pointer. It lasts while the pointer stays:
    // EndCommandPrompt puts the idle text back when the menu closes, the pointer leaves the button or a
    // command has run.
    void ShowCommandPrompt(UINT nID);
    void EndCommandPrompt();
    CWnd* GetMessageBar();

    // Docking of control bars.
    void EnableDocking(DWORD dwDockStyle);
    void DockControlBar(CControlBar* pBar);

    // Help modes: Shift+F1 mode is on while m_bHelpMode is set.
    BOOL m_bHelpMode = FALSE;
    void ExitHelpMode();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    // Runs a command as a menu or toolbar would: through the frame's routing, only when enabled.
    void ExecuteCommand(UINT nID);
    // Looks the key up in the frame's accelerators; true when it became a command.
    virtual BOOL TranslateAccelerators(const MSG* pMsg);

    // The framework's help handlers (F1, Shift+F1, the help finder) and close handler.
    void OnHelp();
    void OnContextHelp();
    void OnHelpFinder();
    void OnClose();

    UINT m_nIDHelp = 0;
    CString m_strTitle;
    std::vector<AcceleratorEntry>* m_pAccelerators = nullptr;
    AfxMenu* m_hMenuDefault = nullptr;

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnDestroy();
    QWidget* CreateNativeWindow(const CREATESTRUCT& cs, QWidget* pParentWidget) override;
    // Lets the frame make its own native window for Create and LoadFrame.
    virtual QWidget* CreateFrameWidget(const CREATESTRUCT& cs, QWidget* pParentWidget);
    BOOL LoadFrameResources(UINT nIDResource);
    // The frame's window icon from the icon resource of that number, when there is one.
    void LoadFrameIcon(UINT nIDResource);

    CView* m_pViewActive = nullptr;
    std::unique_ptr<std::vector<AcceleratorEntry>> m_ownAccelerators;
    std::unique_ptr<CMenu> m_pMenuOwned;
    DWORD m_dwFrameStyle = 0;
    CStatusBar* m_pStatusBar = nullptr;
    UINT m_nIDTracking = 0; // the command whose prompt the message pane shows, 0 for any other text
    friend class CStatusBar;
    friend class CToolBar;

    DECLARE_MESSAGE_MAP()

private:
    BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, const char* lpszMenuName, DWORD dwExStyle, CCreateContext* pContext);
};

class CMDIChildWnd;

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd();
    // The area that holds the child frames.
    HWND m_hWndMDIClient = nullptr;

    CMDIChildWnd* MDIGetActive() const;
    void MDIActivate(CWnd* pWndActivate);
    CFrameWnd* GetActiveFrame() override;
    CDocument* GetActiveDocument() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL TranslateAccelerators(const MSG* pMsg) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    // Shows the menu of the active child's template, or the frame's own without one.
    void UpdateMenuForActiveChild();
    // F6 and Shift+F6 (ID_NEXT_PANE, ID_PREV_PANE): the keyboard goes round the window's panes, the active
    // child frame (where the keyboard last was in it), its notice bar while that shows, and each toolbar that
    // shows with a button to press. FALSE when there is no other pane.
    BOOL MoveToNextPane(BOOL bForward);
    // The keyboard back in the active child frame, where it last was there.
    BOOL ReturnToView();

protected:
    QWidget* CreateFrameWidget(const CREATESTRUCT& cs, QWidget* pParentWidget) override;
    friend class CMDIChildWnd;
    AfxMenu* m_pMenuShown = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    void MDICascade();
    void MDITile();
    void MDIIconArrange();

    // The Window menu's handlers.
    void OnWindowNew();
    void OnWindowCascade() { MDICascade(); }
    void OnWindowTile() { MDITile(); }
    void OnWindowArrange() { MDIIconArrange(); }
    void OnWindowActivateChild(UINT nID);
    void OnNextPane() { MoveToNextPane(TRUE); }
    void OnPrevPane() { MoveToNextPane(FALSE); }
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    CMDIFrameWnd* GetMDIFrame() const;
    void ActivateFrame() override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    BOOL IsMDIChild() const override { return TRUE; }
    BOOL PreTranslateMessage(MSG*) override { return FALSE; }
    BOOL DestroyWindow() override;

    // The template's shared menu and accelerators, shown while this child is active.
    AfxMenu* m_hMenuShared = nullptr;

    // A bar across the top of the frame with a text (always plain text) and one button that posts the
    // command nIDCommand to the frame; shown again, it takes the new text. pszButton may carry a mnemonic.
    void ShowNoticeBar(const char* pszText, UINT nIDCommand, const char* pszButton);
    void HideNoticeBar();
    BOOL IsNoticeBarShown() const;

protected:
    QWidget* CreateFrameWidget(const CREATESTRUCT& cs, QWidget* pParentWidget) override;

private:
    void MDIActivate();
};

// The frame that a document template of the main window's document uses for the caption.
CWnd* AfxGetMainWnd();
