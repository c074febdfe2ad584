// The file dialog set up from resources, and the add-infobase exchange on top of it.
#include "addinfobase.h"

#include <cstring>

#include "lcfdoc.h"
#include "resource.h"
#include "secret_text.h"
#include "stringdialog.h"

IMPLEMENT_DYNAMIC(CGoodFileDialog, CFileDialog)
IMPLEMENT_DYNAMIC(CAddInfobase, CGoodFileDialog)

namespace {
constexpr DWORD kOpenExistingFlags =
    OFN_LONGNAMES | OFN_SHAREAWARE | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
} // namespace

CGoodFileDialog::CGoodFileDialog(int nKind, UINT nIDTitle, UINT nIDFilter, UINT nIDHelp, CWnd* pParent)
    : CFileDialog(nKind == kOpenExisting, nullptr, nullptr, 0, nullptr, pParent), m_nDialogKind(nKind) {
    m_nIDHelp = nIDHelp;
    if (nKind == kOpenExisting)
        m_ofn.Flags |= kOpenExistingFlags;

    m_strTitle.LoadString(nIDTitle);
    m_ofn.lpstrTitle = m_strTitle;

    // The pairs become the zero-separated list the dialog reads; the final "|" ends it with an empty string.
    m_strFilter.LoadString(nIDFilter);
    const int nLength = m_strFilter.GetLength();
    char* pszFilter = m_strFilter.GetBuffer(nLength + 1);
    for (char* p = pszFilter; *p; ++p)
        if (*p == '|')
            *p = '\0';
    m_ofn.lpstrFilter = pszFilter;

    // The first pattern gives the default extension when it names one: "*.nfo" gives "nfo"; "*.*" or a list
    // of masks gives none.
    const char* pszPattern = pszFilter + std::strlen(pszFilter) + 1;
    m_ofn.lpstrDefExt = nullptr;
    if (nLength > 0 && pszPattern < pszFilter + nLength) {
        const char* pszDot = std::strchr(pszPattern, '.');
        if (pszDot && pszDot[1] != '\0' && !std::strpbrk(pszDot + 1, "*?"))
            m_ofn.lpstrDefExt = pszDot + 1;
    }
    m_ofn.lpstrCustomFilter = nullptr;
    m_ofn.nFilterIndex = 1;
}

CAddInfobase::CAddInfobase(CWnd* pParent, CLCFDoc* pDoc, unsigned long dwLicenseID)
    : CGoodFileDialog(kOpenExisting, IDS_ADDNFO_TITLE, IDS_NFO_FILTER, IDH_ADDNFO_DIALOG, pParent), m_pParent(pParent),
      m_pszFiles(new char[kFileBufferSize]()), m_dwLicenseID(dwLicenseID), m_pDoc(pDoc) {
    m_ofn.lpstrFile = m_pszFiles;
    m_ofn.nMaxFile = kFileBufferSize;
    m_ofn.Flags |= OFN_ALLOWMULTISELECT;

    // The licence name follows the title directly.
    CString strLicense;
    m_pDoc->LcfItemReadName(LCFITEM_LICENSE, m_dwLicenseID, &strLicense);
    m_strTitle += strLicense;
    m_ofn.lpstrTitle = m_strTitle;
}

CAddInfobase::~CAddInfobase() {
    delete[] m_pszFiles;
}

INT_PTR CAddInfobase::DoModal() {
    if (CFileDialog::DoModal() != IDOK)
        return IDCANCEL;
    // The files of one dialog are one step.
    CLCFDoc::CStepScope step(m_pDoc);
    for (POSITION pos = GetStartPosition(); pos;) {
        const CString strPath = GetNextPathName(pos);
        // Asked again for the same file while the store refuses it; Cancel leaves the file out.
        for (;;) {
            CString strPassword;
            if (CStringDialog::GetPassword(m_pParent, strPath, strPassword) != IDOK)
                break;
            unsigned long dwNfoID = 0;
            const int nResult = m_pDoc->LcfLicenseNFOAdd(m_dwLicenseID, strPath, strPassword, &dwNfoID);
            WipeSecret(strPassword);
            if (nResult == 0) {
                CLCFDocUpdate update(LCFITEM_LICENSE, m_dwLicenseID, LCFITEM_NFO, dwNfoID);
                m_pDoc->UpdateAllViews(nullptr, LCFHINT_ITEM_ADD, &update);
                break;
            }
            CLCFDoc::DisplayLastError();
        }
    }
    return IDOK;
}
