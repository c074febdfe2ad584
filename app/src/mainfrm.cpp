#include "mainfrm.h"

#include "baseformview.h"
#include "inputwait.h"
#include "nfohelp.h"
#include "resource.h"

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

namespace {
// The message pane, then caps lock, num lock and scroll lock.
const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
} // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_COMMAND(ID_FILE_CLOSEVIEW, &CMainFrame::OnFileCloseview)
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
        !m_wndToolBar.LoadToolBar(IDR_MAINTOOLBAR))
        return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(indicators, int(sizeof indicators / sizeof indicators[0])))
        return -1;

    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);

    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return 0;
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
    CMDIFrameWnd::OnClose();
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
