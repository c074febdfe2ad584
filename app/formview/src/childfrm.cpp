#include "childfrm.h"

#include "baseformview.h"
#include "lcfdoc.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CChildFrame::CChildFrame() = default;

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
    return CMDIChildWnd::PreCreateWindow(cs);
}

void CChildFrame::OnClose() {
    // The view decides; posted, so the close happens after the current message.
    if (CView* pView = GetActiveView())
        pView->PostMessage(WM_COMMAND, ID_FILE_CLOSEVIEW, 0);
    else
        DoClose(); // nobody to ask
}

void CChildFrame::DoClose() {
    CMDIChildWnd::OnClose();
}

void CChildFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
    if (CMDIFrameWnd* pMainFrame = GetMDIFrame())
        pMainFrame->OnUpdateFrameTitle(bAddToTitle);

    CView* pView = GetActiveView();
    CDocument* pDocument = pView ? pView->GetDocument() : nullptr;
    if (!pDocument || !pDocument->IsKindOf(RUNTIME_CLASS(CLCFDoc)) || !pView->IsKindOf(RUNTIME_CLASS(CBaseFormView)))
        return;
    auto* pDoc = static_cast<CLCFDoc*>(pDocument);
    auto* pFormView = static_cast<CBaseFormView*>(pView);

    // The form the view was made from tells what it shows: the licence editor names its licence (0 while
    // the licence does not exist yet), the settings view says so, the tree view shows the title alone.
    CString strTitle = pDoc->GetTitle();
    if (pFormView->m_nTemplateID == IDD_LICENSEVIEW) {
        CString strName;
        const unsigned long dwLicense = pFormView->GetActiveID(LCFITEM_LICENSE);
        if (dwLicense == 0)
            strName.LoadString(IDS_NEW_LICENSE_CAPTION);
        else
            pDoc->LcfItemReadName(LCFITEM_LICENSE, dwLicense, &strName);
        strTitle += ": ";
        strTitle += strName;
    } else if (pFormView->m_nTemplateID == IDD_GLOBALVIEW) {
        CString strSettings;
        strSettings.LoadString(IDS_SETTINGS_CAPTION);
        strTitle += ": ";
        strTitle += strSettings;
    }
    // No window number, even when the document has several frames open.
    AfxSetWindowText(m_hWnd, strTitle);
}
