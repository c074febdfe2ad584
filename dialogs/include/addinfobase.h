// CGoodFileDialog: the system's file dialog with its title, filter and help from resources and a default
// extension taken from the filter. CAddInfobase: attaches the infobase files chosen in one to a licence,
// asking each file's password.
#pragma once

#include "cdialog.h"
#include "cstring.h"

class CLCFDoc;

class CGoodFileDialog : public CFileDialog {
    DECLARE_DYNAMIC(CGoodFileDialog)
public:
    // Kind 2: an open dialog for files that exist.
    static constexpr int kOpenExisting = 2;

    // The filter string holds "description|pattern|" pairs and ends with "|".
    CGoodFileDialog(int nKind, UINT nIDTitle, UINT nIDFilter, UINT nIDHelp, CWnd* pParent);

    CString m_strTitle;
    CString m_strFilter;
    int m_nDialogKind;
};

class CAddInfobase : public CGoodFileDialog {
    DECLARE_DYNAMIC(CAddInfobase)
public:
    // The size of the buffer that receives the chosen names.
    static constexpr int kFileBufferSize = 20480;

    CAddInfobase(CWnd* pParent, CLCFDoc* pDoc, unsigned long dwLicenseID);
    ~CAddInfobase() override;
    CAddInfobase(const CAddInfobase&) = delete;
    CAddInfobase& operator=(const CAddInfobase&) = delete;

    // Runs the file dialog, then asks each chosen file's password and attaches it; IDOK when the file dialog
    // ended with a choice, IDCANCEL otherwise.
    INT_PTR DoModal() override;

    CWnd* m_pParent;  // owns the password prompts; not owned
    char* m_pszFiles; // the dialog's file-name buffer, kFileBufferSize bytes
    unsigned long m_dwLicenseID;
    CLCFDoc* m_pDoc; // not owned
};
