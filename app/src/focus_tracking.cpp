// Idle-time focus tracking: the form that directly holds a newly focused control scrolls it into view.
#include "baseformview.h"
#include "tolvane.h"

BOOL CTolvaneApp::OnIdle(LONG lCount) {
    const BOOL bMore = CWinApp::OnIdle(lCount);
    if (lCount == 0) {
        HWND hWndFocus = ::GetFocus();
        if (hWndFocus != m_hWndLastFocus) {
            m_hWndLastFocus = hWndFocus;
            // Only the direct parent counts, and only an object the framework attached to it.
            HWND hWndParent = hWndFocus ? ::GetParent(hWndFocus) : nullptr;
            CWnd* pParent = hWndParent ? CWnd::FromHandlePermanent(hWndParent) : nullptr;
            if (pParent && pParent->IsKindOf(RUNTIME_CLASS(CBaseFormView)))
                static_cast<CBaseFormView*>(pParent)->ShowFocusCtrl(hWndFocus);
        }
        CheckFilesChangedElsewhere();
    }
    return bMore;
}
