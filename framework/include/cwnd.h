// A window: a handle in the framework's table, the native widget behind it, and message dispatch through
// the message map. Windows made by others (the children of a dialog template) can be wrapped on demand.
#pragma once

#include "ccmdtarget.h"
#include "cgeometry.h"
#include "cstring.h"

class QWidget;
class CMenu;
class CFrameWnd;
class CScrollBar;
struct CCreateContext;
class CDataExchange;

// A top-level window's place: rcNormalPosition in screen coordinates, the show command.
struct WINDOWPLACEMENT {
    UINT showCmd = 0;
    RECT rcNormalPosition{};
};

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }

    // The permanent object of a window, else a wrapper that lives as long as the window.
    static CWnd* FromHandle(HWND hWnd);
    // Only an object that was attached to the window (no wrappers), else null.
    static CWnd* FromHandlePermanent(HWND hWnd);
    // Makes this object the window's permanent object (DDX_Control): its message map then handles it.
    BOOL SubclassWindow(HWND hWnd);

    // Creation of a plain child window (the framework's own windows use the same path).
    virtual BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL DestroyWindow();
    // Last call for a window object whose window is gone; frames and views delete themselves here.
    virtual void PostNcDestroy();

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling of the message being handled now.
    LRESULT Default();
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A key or mouse message before it reaches its window; TRUE when it was used up here.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Sends WM_IDLEUPDATECMDUI-style updates: toolbars and the like refresh their buttons.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);

    // Relations.
    CWnd* GetParent() const;
    CFrameWnd* GetParentFrame() const;
    CWnd* GetTopLevelParent() const;
    CFrameWnd* GetTopLevelFrame() const;
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    static CWnd* WindowFromPoint(POINT point);

    // State.
    static CWnd* GetFocus();
    CWnd* SetFocus();
    static CWnd* GetCapture();
    CWnd* SetCapture();
    static CWnd* GetActiveWindow();
    BOOL IsWindowEnabled() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowVisible() const;
    BOOL ShowWindow(int nCmdShow);
    // A timer that sends WM_TIMER with nIDEvent to this window every nElapse milliseconds until it is killed
    // or the window goes; setting it again restarts it. Returns nIDEvent, or 0 without a window.
    // Where a top-level window is when it is neither maximised nor minimised, and how it is shown
    // (SW_SHOWNORMAL, SW_SHOWMAXIMIZED or SW_SHOWMINIMIZED).
    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
    // Gives the window that place (kept on a screen) and shows it as showCmd says.
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer);
    BOOL KillTimer(UINT_PTR nIDEvent);
    BOOL IsIconic() const;
    void SetRedraw(BOOL bRedraw = TRUE);
    void Invalidate(BOOL bErase = TRUE);
    void UpdateWindow();
    void BringWindowToTop();

    // Text.
    void SetWindowText(const char* lpszString);
    void GetWindowText(CString& rString) const;
    void SetDlgItemText(int nID, const char* lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0);
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;

    // Geometry: window rectangles in screen coordinates, client rectangles from (0, 0).
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void CenterWindow();

    // Data exchange between the window's controls and its members (dialogs and form views).
    virtual void DoDataExchange(CDataExchange* pDX);
    // TRUE: controls into members, with validation; FALSE: members into controls. FALSE when a field failed.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Help: every request ends in the main window's WinHelp.
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);

    // Framework side: the native widget of the window (null for no window).
    QWidget* GetWidget() const;
    // Where children of this window are placed and whose origin is the client origin.
    virtual QWidget* GetClientWidget() const;

protected:
    // Handlers of the common messages; each default does what the system does by itself.
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnCaptureChanged(CWnd* pWnd);
    void OnTimer(UINT_PTR nIDEvent);

    // Creates the native widget for Create(); views, frames and controls supply their own.
    virtual QWidget* CreateNativeWindow(const CREATESTRUCT& cs, QWidget* pParentWidget);
    // Registers an existing widget as this object's window under pParent.
    HWND AttachNewWidget(QWidget* pWidget, CWnd* pParent, UINT nID, const char* pszClassName, DWORD dwStyle);

    friend class AfxWindowBridge;
    BOOL m_bDestroying = FALSE;

private:
    BOOL Attach(HWND hWnd);
    BOOL IsChild(const CWnd* pWnd) const;
};

// Helpers that work on handles.
int GetClassNameA(HWND hWnd, char* lpClassName, int nMaxCount);
LRESULT SendMessageA(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessageA(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
HWND GetFocus();
HWND SetFocus(HWND hWnd);
HWND GetParent(HWND hWnd);
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
HWND GetCapture();
BOOL ReleaseCapture();
BOOL GetCursorPos(LPPOINT lpPoint);
// The state of a key as of the message being handled: bit 15 set while it is down.
short GetKeyState(int nVirtKey);
// Dialog base units of the system font: horizontal in the low word, vertical in the high word.
LONG GetDialogBaseUnits();
// Changes a window's text only when it differs, so that an unchanged caption does not flicker.
void AfxSetWindowText(HWND hWnd, const char* lpszNew);
// Posts WM_QUIT: the application's message loop ends.
void PostQuitMessage(int nExitCode);
