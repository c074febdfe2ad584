#include "licenseview.h"

#include "lcfdoc.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CLicenseView, CBaseFormView)

CLicenseView::CLicenseView() : CBaseFormView(IDD_LICENSEVIEW) {}

CLCFDoc* CLicenseView::GetDocument() const {
    return static_cast<CLCFDoc*>(m_pDocument);
}

void CLicenseView::OnInitialUpdate() {
    m_dwLicenseID = GetDocument()->m_dwEditLicenseID;
    CBaseFormView::OnInitialUpdate();
}

unsigned long CLicenseView::GetActiveID(int nKind) {
    return nKind == LCFITEM_LICENSE ? m_dwLicenseID : 0;
}
