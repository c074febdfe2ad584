#include "document_ui.h"

#include "addinfobase.h"
#include "baseformview.h"
#include "lcfdoc.h"
#include "lcflogin.h"
#include "stringdialog.h"
#include "tolvane.h"

namespace {
// The application object: theApp in the program, a test's own one in tests.
CTolvaneApp* TolvaneApp() {
    return dynamic_cast<CTolvaneApp*>(AfxGetApp());
}
} // namespace

CTolvaneDocUI& TolvaneDocUI() {
    static CTolvaneDocUI s_ui;
    return s_ui;
}

unsigned long CTolvaneDocUI::ViewActiveID(CView* pView, int nKind) {
    auto* pFormView = DYNAMIC_DOWNCAST(CBaseFormView, pView);
    return pFormView ? pFormView->GetActiveID(nKind) : 0;
}

CDocTemplate* CTolvaneDocUI::LicenseTemplate() {
    CTolvaneApp* pApp = TolvaneApp();
    return pApp ? pApp->m_pLicenseTemplate : nullptr;
}

CDocTemplate* CTolvaneDocUI::GlobalTemplate() {
    CTolvaneApp* pApp = TolvaneApp();
    return pApp ? pApp->m_pGlobalTemplate : nullptr;
}

void CTolvaneDocUI::RunLogin(CWnd* pParent, CLCFDoc* pDoc) {
    CLCFLogin dlg(pParent, pDoc);
    dlg.DoModal();
}

int CTolvaneDocUI::AskUserName(CWnd* pParent, CString& rUserName, const char* pszLicense,
                               const std::vector<CString>& names) {
    return CStringDialog::GetUserNameA(pParent, rUserName, pszLicense, names);
}

void CTolvaneDocUI::RunAddInfobase(CWnd* pParent, CLCFDoc* pDoc, unsigned long dwLicense) {
    CAddInfobase dlg(pParent, pDoc, dwLicense);
    dlg.DoModal();
}
