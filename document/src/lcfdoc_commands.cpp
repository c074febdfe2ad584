// The document's commands: logging in, the file's settings, creating and editing licences, and adding
// infobases and users to the active licence, with the enabling of each from the access level and the
// licence that is active in the view.
#include <algorithm>

#include "cdialog.h"
#include "cdoctemplate.h"
#include "cframewnd.h"
#include "cview.h"
#include "lcfdoc.h"
#include "lcfdoc_ui.h"
#include "msgbox.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CLCFDoc, CDocument)
ON_COMMAND(ID_FILE_LOGIN, &CLCFDoc::OnFileLogin)
ON_COMMAND(ID_LICENSE_NEW, &CLCFDoc::OnLicenseNew)
ON_UPDATE_COMMAND_UI(ID_LICENSE_NEW, &CLCFDoc::OnUpdateGlobalModify)
ON_COMMAND(ID_LICENSE_EDIT, &CLCFDoc::OnLicenseEdit)
ON_UPDATE_COMMAND_UI(ID_LICENSE_EDIT, &CLCFDoc::OnUpdateLicenseBrowse)
ON_COMMAND(ID_GLOBAL_EDIT, &CLCFDoc::OnGlobalEdit)
ON_COMMAND(ID_LICENSE_ADDNFO, &CLCFDoc::OnLicenseAddNfo)
ON_UPDATE_COMMAND_UI(ID_LICENSE_ADDNFO, &CLCFDoc::OnUpdateLicenseModify)
ON_COMMAND(ID_LICENSE_ADDUSER, &CLCFDoc::OnLicenseAddUser)
ON_UPDATE_COMMAND_UI(ID_LICENSE_ADDUSER, &CLCFDoc::OnUpdateLicenseAdmin)
ON_COMMAND(ID_EDIT_RELOAD, &CLCFDoc::OnEditReload)
ON_COMMAND(ID_EDIT_UNDO_STEP, &CLCFDoc::OnEditUndoStep)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO_STEP, &CLCFDoc::OnUpdateEditUndoStep)
ON_COMMAND(ID_EDIT_REDO_STEP, &CLCFDoc::OnEditRedoStep)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO_STEP, &CLCFDoc::OnUpdateEditRedoStep)
ON_COMMAND(ID_EDIT_CHANGES, &CLCFDoc::OnEditChanges)
ON_UPDATE_COMMAND_UI(ID_EDIT_CHANGES, &CLCFDoc::OnUpdateEditChanges)
ON_COMMAND(ID_FILE_DISCARD, &CLCFDoc::OnFileDiscard)
ON_UPDATE_COMMAND_UI(ID_FILE_DISCARD, &CLCFDoc::OnUpdateFileDiscard)
END_MESSAGE_MAP()

CLCFDocUI* CLCFDoc::s_pUI = nullptr;

void CLCFDoc::SetUI(CLCFDocUI* pUI) {
    s_pUI = pUI;
}

unsigned long CLCFDoc::GetActiveID(int nKind) {
    auto* pMainFrame = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
    CMDIChildWnd* pChild = pMainFrame ? pMainFrame->MDIGetActive() : nullptr;
    CView* pView = pChild ? pChild->GetActiveView() : nullptr;
    // Without the program's views no licence is ever active, so the commands below that act on one never
    // reach a missing interface.
    if (!pView || !s_pUI)
        return 0;
    return s_pUI->ViewActiveID(pView, nKind);
}

void CLCFDoc::OpenFurtherView(CDocTemplate* pTemplate) {
    if (!pTemplate)
        return;
    // A frame of its own for this document, copied from no other frame.
    CFrameWnd* pFrame = pTemplate->CreateNewFrame(this, nullptr);
    if (!pFrame)
        return;
    pTemplate->InitialUpdateFrame(pFrame, this, TRUE);
}

void CLCFDoc::OnFileLogin() {
    if (s_pUI)
        s_pUI->RunLogin(CWnd::GetActiveWindow(), this);
}

void CLCFDoc::OnLicenseNew() {
    if ((m_dwAccessMask & LCFACCESS_ADMIN) == 0)
        return;
    // The editor starts from the default licence record and creates the licence when it is saved.
    m_dwEditLicenseID = 0;
    OpenFurtherView(s_pUI ? s_pUI->LicenseTemplate() : nullptr);
}

void CLCFDoc::OnUpdateGlobalModify(CCmdUI* pCmdUI) {
    pCmdUI->Enable((m_dwAccessMask & LCFACCESS_ADMIN) != 0);
}

void CLCFDoc::OnLicenseEdit() {
    // The new editor reads the licence in its initial update.
    m_dwEditLicenseID = GetActiveID(LCFITEM_LICENSE);
    if (m_dwEditLicenseID == 0)
        return;
    OpenFurtherView(s_pUI ? s_pUI->LicenseTemplate() : nullptr);
}

void CLCFDoc::OnUpdateLicenseBrowse(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetActiveID(LCFITEM_LICENSE) != 0);
}

void CLCFDoc::OnGlobalEdit() {
    OpenFurtherView(s_pUI ? s_pUI->GlobalTemplate() : nullptr);
}

void CLCFDoc::OnLicenseAddNfo() {
    const unsigned long dwLicense = GetActiveID(LCFITEM_LICENSE);
    if (dwLicense == 0)
        return;
    s_pUI->RunAddInfobase(AfxGetMainWnd(), this, dwLicense);
}

void CLCFDoc::OnUpdateLicenseModify(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetActiveID(LCFITEM_LICENSE) != 0 && (m_dwAccessMask & LCFACCESS_ADMIN) != 0);
}

std::vector<CString> CLCFDoc::FileUserNames() {
    std::vector<unsigned long> ids;
    LcfItemEnum(
        LCFITEM_FILE, 0, LCFITEM_USER,
        [](const char*, int, unsigned long dwID, long lContext) {
            reinterpret_cast<std::vector<unsigned long>*>(lContext)->push_back(dwID);
            return 1;
        },
        reinterpret_cast<long>(&ids));
    std::vector<CString> names;
    names.reserve(ids.size());
    for (unsigned long dwID : ids) {
        CString strName;
        LcfItemReadName(LCFITEM_USER, dwID, &strName);
        names.push_back(strName);
    }
    return names;
}

void CLCFDoc::OnLicenseAddUser() {
    const unsigned long dwLicense = GetActiveID(LCFITEM_LICENSE);
    if (dwLicense == 0)
        return;
    CString strLicense;
    LcfItemReadName(LCFITEM_LICENSE, dwLicense, &strLicense);
    // The file's users are offered as the name is typed; a name that is not one of them is a new user, made
    // only when the user says so (No goes back to the name). A name the store refuses shows the store's
    // reason and asks again; cancelling changes nothing.
    const std::vector<CString> names = FileUserNames();
    CString strUser;
    for (;;) {
        if (s_pUI->AskUserName(AfxGetMainWnd(), strUser, strLicense, names) != IDOK)
            return;
        if (std::find(names.begin(), names.end(), strUser) == names.end()) {
            CString strQuestion;
            AfxFormatString1(strQuestion, IDS_CREATE_USER, strUser);
            if (AfxMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION, IDS_CREATE_USER) != IDYES)
                continue;
        }
        unsigned long dwUser = 0;
        if (LcfLicenseUserAdd(dwLicense, strUser, &dwUser) == 0) {
            CLCFDocUpdate update(LCFITEM_LICENSE, dwLicense, LCFITEM_USER, dwUser);
            UpdateAllViews(nullptr, LCFHINT_ITEM_ADD, &update);
            return;
        }
        DisplayLastError();
    }
}

void CLCFDoc::OnUpdateLicenseAdmin(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetActiveID(LCFITEM_LICENSE) != 0 && (m_dwAccessMask & (LCFACCESS_ADMIN | LCFACCESS_USERS)) != 0);
}
