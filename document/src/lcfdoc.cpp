// The document's life: creation, opening in the store, and closing with the one commit.
#include "lcfdoc.h"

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
    // Not logged in: the access level stays 0 until the user logs in.
    return TRUE;
}

void CLCFDoc::OnCloseDocument() {
    if (m_hLCF != 0) {
        // The commit carries every change of the session: if it fails, the user is told before the
        // changes are dropped with the handle.
        if (RM_CommitLCF(m_hLCF) != 0)
            DisplayLastError();
        RM_CloseLCF(m_hLCF);
        m_hLCF = 0;
    }
    CDocument::OnCloseDocument();
}
