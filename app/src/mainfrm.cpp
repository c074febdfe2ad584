#include "mainfrm.h"

#include <cstdio>
#include <cstring>

#include "baseformview.h"
#include "cdialog.h"
#include "inputwait.h"
#include "lcfdoc.h"
#include "nfohelp.h"
#include "registry.h"
#include "resource.h"
#include "tolvane.h"

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

namespace {
// The message pane, the login level of the active file window, then caps lock, num lock and scroll lock.
const UINT indicators[] = {ID_SEPARATOR,      ID_INDICATOR_LEVEL, ID_INDICATOR_CHANGES,
                           ID_INDICATOR_CAPS, ID_INDICATOR_NUM,   ID_INDICATOR_SCRL};

// The main window's place, per user: "left,top,right,bottom,maximised".
constexpr const char* kPlacementKey = "Software\\Velmor\\4\\Tolvane";
constexpr const char* kPlacementValue = "WindowPlacement";

constexpr UINT_PTR kChangeWatchTimer = 1;
constexpr UINT kChangeWatchEveryMs = 1000;
} // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_TIMER()
ON_COMMAND(ID_FILE_CLOSEVIEW, &CMainFrame::OnFileCloseview)
ON_COMMAND(ID_FILE_REPORT, &CMainFrame::OnFileReport)
ON_UPDATE_COMMAND_UI(ID_FILE_REPORT, &CMainFrame::OnUpdateFileReport)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_LEVEL, &CMainFrame::OnUpdateIndicatorLevel)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_CHANGES, &CMainFrame::OnUpdateIndicatorChanges)
ON_COMMAND(ID_HELP_FINDER, &CMDIFrameWnd::OnHelpFinder)
ON_COMMAND(ID_HELP, &CMDIFrameWnd::OnHelp)
ON_COMMAND(ID_CONTEXT_HELP, &CMDIFrameWnd::OnContextHelp)
ON_COMMAND(ID_DEFAULT_HELP, &CMDIFrameWnd::OnHelpFinder)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    return CMDIFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;

    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINTOOLBAR, IDB_MAINTOOLBAR_LARGE))
        return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(indicators, int(sizeof indicators / sizeof indicators[0])))
        return -1;

    // A login or logout, or another file's window, is told to screen readers by the level it brings.
    for (int i = 0; i < m_wndStatusBar.GetCount(); ++i)
        if (m_wndStatusBar.GetItemID(i) == ID_INDICATOR_LEVEL)
            m_wndStatusBar.SetPaneAnnounced(i);
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);

    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    SetTimer(kChangeWatchTimer, kChangeWatchEveryMs, nullptr);
    return 0;
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kChangeWatchTimer)
        if (auto* pApp = dynamic_cast<CTolvaneApp*>(AfxGetApp()))
            pApp->CheckFilesChangedElsewhere();
}

int CMainFrame::RestorePlacement(int nCmdShow) {
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kPlacementKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return nCmdShow;
    char szValue[128] = "";
    DWORD dwType = 0, cbValue = sizeof szValue;
    const LONG lResult =
        RegQueryValueExA(hKey, kPlacementValue, nullptr, &dwType, reinterpret_cast<BYTE*>(szValue), &cbValue);
    RegCloseKey(hKey);
    WINDOWPLACEMENT wp;
    int nLeft = 0, nTop = 0, nRight = 0, nBottom = 0, nMaximized = 0;
    if (lResult != ERROR_SUCCESS || dwType != REG_SZ ||
        std::sscanf(szValue, "%d,%d,%d,%d,%d", &nLeft, &nTop, &nRight, &nBottom, &nMaximized) != 5 ||
        nRight - nLeft < 100 || nBottom - nTop < 100)
        return nCmdShow; // nothing sensible remembered
    wp.rcNormalPosition = RECT{nLeft, nTop, nRight, nBottom};
    wp.showCmd = 0; // placed now, shown by the caller
    SetWindowPlacement(&wp);
    if (nCmdShow != SW_SHOWDEFAULT)
        return nCmdShow;
    return nMaximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
}

void CMainFrame::SavePlacement() {
    WINDOWPLACEMENT wp;
    if (!GetWindowPlacement(&wp))
        return;
    const RECT& rc = wp.rcNormalPosition;
    char szValue[128];
    std::snprintf(szValue, sizeof szValue, "%d,%d,%d,%d,%d", int(rc.left), int(rc.top), int(rc.right), int(rc.bottom),
                  wp.showCmd == SW_SHOWMAXIMIZED ? 1 : 0);
    HKEY hKey = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kPlacementKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &hKey, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(hKey, kPlacementValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(szValue),
                   DWORD(std::strlen(szValue) + 1));
    RegCloseKey(hKey);
}

void CMainFrame::OnClose() {
    // Every form view is asked, topmost child frame first; one refusal keeps everything open.
    if (CMDIChildWnd* pActive = MDIGetActive()) {
        for (CWnd* pFrame = pActive->GetWindow(GW_HWNDFIRST); pFrame; pFrame = pFrame->GetWindow(GW_HWNDNEXT)) {
            CWnd* pView = pFrame->GetWindow(GW_CHILD);
            if (pView && pView->IsKindOf(RUNTIME_CLASS(CBaseFormView)) &&
                !static_cast<CBaseFormView*>(pView)->SaveForClose())
                return;
        }
    }
    SavePlacement();
    CMDIFrameWnd::OnClose();
}

// The level pane and the login button's tool tip follow the active file window: its level, read-only
// without a login, nothing without a file window.
void CMainFrame::OnUpdateIndicatorChanges(CCmdUI* pCmdUI) {
    CLCFDoc* pDoc = ActiveControlFile();
    pCmdUI->Enable(pDoc != nullptr);
    pCmdUI->SetText(pDoc ? pDoc->GetChangesText() : CString());
}

void CMainFrame::OnUpdateIndicatorLevel(CCmdUI* pCmdUI) {
    CLCFDoc* pDoc = ActiveControlFile();
    UINT nLevel = 0;
    if (pDoc) {
        const unsigned long dwAccess = pDoc->GetAccessMask();
        nLevel = (dwAccess & LCFACCESS_ADMIN)   ? IDS_INDICATOR_LEVEL1
                 : (dwAccess & LCFACCESS_USERS) ? IDS_INDICATOR_LEVEL2
                                                : IDS_INDICATOR_READONLY;
    }
    CString strLevel;
    if (nLevel)
        strLevel.LoadString(nLevel);
    pCmdUI->Enable(pDoc != nullptr);
    pCmdUI->SetText(strLevel);
    if (nLevel == m_nLevelShown)
        return;
    m_nLevelShown = nLevel;
    CString strTip;
    if (nLevel)
        AfxFormatString1(strTip, IDS_LOGIN_TIP, strLevel);
    m_wndToolBar.SetButtonToolTip(ID_FILE_LOGIN, strTip);
}

void CMainFrame::OnFileCloseview() {
    if (CMDIChildWnd* pActive = MDIGetActive())
        pActive->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

DWORD CMainFrame::HelpValueOf(DWORD_PTR dwData, UINT nCmd) {
    switch (nCmd) {
    case HELP_CONTEXT:
        return DWORD(dwData);
    case HELP_CONTENTS:
        return 2;
    case HELP_HELPONHELP:
        return 4;
    case HELP_FINDER:
        return 3;
    default:
        return 1;
    }
}

void CMainFrame::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    static BOOL bInHelp = FALSE;
    // A request that comes while another is handled (from a message handled during the wait) is dropped.
    if (bInHelp)
        return;
    bInHelp = TRUE;
    BeginWaitCursor();
    // Keys, clicks and close requests are dropped until the request is done.
    CInputDiscardingWait wait;

    ExitHelpMode();

    // Tracking modes end, as before any help is shown: the frame and its windows, the top-level parent and
    // its windows, then the window with the mouse capture (a drag in progress stops).
    SendMessage(WM_CANCELMODE);
    SendMessageToDescendants(WM_CANCELMODE, 0, 0, TRUE);
    if (CWnd* pTop = GetTopLevelParent(); pTop && pTop != this) {
        pTop->SendMessage(WM_CANCELMODE);
        pTop->SendMessageToDescendants(WM_CANCELMODE, 0, 0, TRUE);
    }
    if (CWnd* pCapture = GetCapture())
        pCapture->SendMessage(WM_CANCELMODE);

    NFOHelp(HelpValueOf(dwData, nCmd));

    EndWaitCursor();
    bInHelp = FALSE;
}
