/*
 * Carries out what the document asks of the user interface. Requests for an active entry or a
 * template go through a checked cast and yield 0 or null when the object is of another class,
 * while the dialogs run modally and return when closed. Unsaved typing is found by walking the
 * document's views for licence editors with m_bModified set: HoldsTyping only reports it,
 * ConfirmLicenseOverTyping asks the user and clears the flags.
 */
#include "document_ui.h"

#include "addinfobase.h"
#include "baseformview.h"
#include "cdialog.h"
#include "changesdialog.h"
#include "lcfdoc.h"
#include "lcflogin.h"
#include "licenseview.h"
#include "msgbox.h"
#include "resource.h"
#include "stringdialog.h"
#include "tolvane.h"

namespace {
// The application object: theApp in the program, a test's own one in tests.
CTolvaneApp* TolvaneApp() {
    return dynamic_cast<CTolvaneApp*>(AfxGetApp());
}
} // namespace

CTolvaneDocUI& TolvaneDocUI() {
    // Built on the first call and alive until the program exits, so a pointer to it may be kept.
    static CTolvaneDocUI s_ui;
    return s_ui;
}

unsigned long CTolvaneDocUI::ViewActiveID(CView* pView, int nKind) {
    // A null view, or one that is no form view, gives 0, the value for no active entry.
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

void CTolvaneDocUI::RunChanges(CWnd* pParent, CLCFDoc* pDoc) {
    CChangesDialog dlg(pParent, pDoc);
    dlg.DoModal();
}

BOOL CTolvaneDocUI::HoldsTyping(CLCFDoc* pDoc) {
    // GetNextView moves pos on and sets it to null after the last view, which ends the loop.
    for (POSITION pos = pDoc->GetFirstViewPosition(); pos;)
        if (auto* pEditor = DYNAMIC_DOWNCAST(CLicenseView, pDoc->GetNextView(pos)); pEditor && pEditor->m_bModified)
            return TRUE;
    return FALSE;
}

BOOL CTolvaneDocUI::ConfirmLicenseOverTyping(CLCFDoc* pDoc, unsigned long dwLicense) {
    for (POSITION pos = pDoc->GetFirstViewPosition(); pos;) {
        auto* pEditor = DYNAMIC_DOWNCAST(CLicenseView, pDoc->GetNextView(pos));
        // Editors of other licences keep their typing and cause no question.
        if (!pEditor || pEditor->m_dwLicenseID != dwLicense || !pEditor->m_bModified)
            continue;
        CString strName;
        pDoc->LcfItemReadName(LCFITEM_LICENSE, dwLicense, &strName);
        CString strQuestion;
        AfxFormatString1(strQuestion, IDS_UNDO_OVER_TYPING, strName);
        // A refusal returns before any flag is cleared, so the typing stays marked as modified.
        if (AfxMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION, IDS_UNDO_OVER_TYPING) != IDYES)
            return FALSE;
        // Asked once for the licence; its editors take the record the undo or redo leaves.
        for (POSITION p = pDoc->GetFirstViewPosition(); p;)
            if (auto* pOther = DYNAMIC_DOWNCAST(CLicenseView, pDoc->GetNextView(p));
                pOther && pOther->m_dwLicenseID == dwLicense)
                pOther->m_bModified = FALSE;
        return TRUE;
    }
    // No editor of this licence holds typing, so the caller may go on without a question.
    return TRUE;
}
