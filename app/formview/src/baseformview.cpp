// The base form view: its command map, the close protocol and help contexts.
#include "baseformview.h"

#include "childfrm.h"
#include "cwinapp.h"
#include "resource.h"

IMPLEMENT_DYNAMIC(CBaseFormView, CFormView)

BEGIN_MESSAGE_MAP(CBaseFormView, CFormView)
ON_COMMAND(ID_FILE_CLOSEVIEW, &CBaseFormView::OnCmdClose)
ON_COMMAND(ID_EDIT_COPY, &CBaseFormView::OnEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &CBaseFormView::OnUpdateEditCommands)
ON_COMMAND(ID_EDIT_CUT, &CBaseFormView::OnEditCut)
ON_COMMAND(ID_EDIT_PASTE, &CBaseFormView::OnEditPaste)
ON_COMMAND(ID_EDIT_UNDO, &CBaseFormView::OnEditUndo)
ON_MESSAGE(WM_HELPHITTEST, &CBaseFormView::OnHelpHitTest)
ON_MESSAGE(WM_COMMANDHELP, &CBaseFormView::OnCommandHelp)
END_MESSAGE_MAP()

CBaseFormView::CBaseFormView(UINT nIDTemplate) : CFormView(nIDTemplate), m_nTemplateID(nIDTemplate) {}

BOOL CBaseFormView::SaveForClose() {
    return TRUE;
}

// The 0 means no active entry; CChildFrame captions a licence editor that answers 0 as a new
// licence.
unsigned long CBaseFormView::GetActiveID(int) {
    return 0;
}

// The masks keep the fields apart, so a large template number cannot reach bit 31 and a control ID
// of -1 becomes 0xFFFF. Template 102 with control 1001 gives 0x80000000 | 0x00660000 | 0x03E9 =
// 0x806603E9.
DWORD CBaseFormView::MakeHelpContext(UINT nControlID) const {
    return 0x80000000u | ((DWORD(m_nTemplateID) & 0x7FFFu) << 16) | (DWORD(nControlID) & 0xFFFFu);
}

LRESULT CBaseFormView::OnHelpHitTest(WPARAM, LPARAM lParam) {
    CPoint point(LOWORD(lParam), HIWORD(lParam));
    ClientToScreen(&point);
    CWnd* pWnd = CWnd::WindowFromPoint(point);
    // The form itself, or no window at all, counts as control 0, which yields the context of the
    // template as a whole.
    const UINT nControlID = (pWnd && pWnd->m_hWnd != m_hWnd) ? UINT(pWnd->GetDlgCtrlID()) : 0;
    return LRESULT(MakeHelpContext(nControlID));
}

LRESULT CBaseFormView::OnCommandHelp(WPARAM, LPARAM) {
    CWnd* pFocus = CWnd::GetFocus();
    const UINT nControlID = pFocus ? UINT(pFocus->GetDlgCtrlID()) : 0;
    if (CWnd* pMainWnd = AfxGetMainWnd())
        pMainWnd->WinHelp(MakeHelpContext(nControlID), HELP_CONTEXT);
    return TRUE; // handled: no other window is asked
}

void CBaseFormView::OnCmdClose() {
    CFrameWnd* pFrame = GetParentFrame();
    // DoClose runs the framework's close directly. Sending WM_CLOSE instead would reach
    // CChildFrame::OnClose, which posts this same command to the view again, without end.
    if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CChildFrame)))
        static_cast<CChildFrame*>(pFrame)->DoClose();
}
