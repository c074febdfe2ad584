// The document's life: creation, opening in the store, and closing with the one commit.
#include "lcfdoc.h"

#include <utility>

#include "cdialog.h"
#include "msgbox.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CLCFDoc, CDocument)

CLCFDoc::CLCFDoc() : m_mapLicenses(10), m_mapNfos(10), m_mapUsers(10) {}

CLCFDoc::~CLCFDoc() = default;

void CLCFDoc::Serialize(CArchive&) {}

BOOL CLCFDoc::OnNewDocument() {
    return FALSE;
}

BOOL CLCFDoc::OnOpenDocument(const char* pszPathName) {
    if (RM_OpenLCFA(pszPathName, &m_hLCF) != 0) {
        DisplayLastError();
        return FALSE;
    }
    // What later checks compare with to notice another program's commits.
    LcfDataVersionRead(&m_dwDataVersion);
    SizeCatalogues();
    // Not logged in: the access level stays 0 until the user logs in.
    return TRUE;
}

void CLCFDoc::OnCloseDocument() {
    CloseControlFile();
    CDocument::OnCloseDocument();
}

void CLCFDoc::OnDisplayLost() {
    CloseControlFile();
}

bool CLCFDoc::s_bChangesLost = false;

bool CLCFDoc::TakeChangesLost() {
    return std::exchange(s_bChangesLost, false);
}

void CLCFDoc::CloseControlFile() {
    if (m_hLCF == 0)
        return;
    // The commit carries every change of the session. When it fails while the store keeps the changes, the
    // user chooses: Retry saves again, Cancel closes and they are lost. Changes the store lost are only told.
    for (int rc = RM_CommitLCF(m_hLCF); rc != 0; rc = RM_CommitLCF(m_hLCF)) {
        // The store's text for a busy file says the changes are kept; here they are not, once closed.
        CString why;
        if (rc == RM_E_BUSY)
            why.LoadString(IDS_COMMIT_BUSY);
        else
            why = RM_GetErrorA();
        const CString path = GetPathName();
        CString text;
        if (rc == RM_E_LOST || !AfxCanAskUser()) {
            s_bChangesLost = true;
            AfxFormatString2(text, IDS_COMMIT_LOST, path, why);
            AfxMessageBox(text, MB_OK | MB_ICONERROR, IDS_COMMIT_LOST);
            break;
        }
        AfxFormatString2(text, IDS_COMMIT_FAILED, path, why);
        const int answer = AfxMessageBox(text, MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDS_COMMIT_FAILED);
        if (answer == IDRETRY)
            continue;
        s_bChangesLost = true;
        if (answer != IDCANCEL) {
            // The box gave no answer: the file closes all the same, and the user is told so.
            AfxFormatString2(text, IDS_COMMIT_LOST, path, why);
            AfxMessageBox(text, MB_OK | MB_ICONERROR, IDS_COMMIT_LOST);
        }
        break;
    }
    RM_CloseLCF(m_hLCF);
    m_hLCF = 0;
}
