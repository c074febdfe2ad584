#include "aboutdlg.h"

#include <new>

#include "formdata.h"
#include "module.h"
#include "resource.h"
#include "version.h"

namespace {
constexpr WORD kLanguage = 0x0409;
constexpr WORD kCodePage = 1200;

// A value of the block that is there and not empty.
const char* QueryText(const void* pBlock, const CString& strKey) {
    void* pValue = nullptr;
    UINT nLength = 0;
    if (!VerQueryValueA(pBlock, strKey, &pValue, &nLength) || !pValue || nLength == 0)
        return nullptr;
    return static_cast<const char*>(pValue);
}
} // namespace

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) {
        CString strTitle;
        strTitle.LoadString(IDR_MAINFRAME);
        SetDlgItemText(IDC_ABOUT_TITLE, strTitle);
    }
}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    char szPath[MAX_PATH] = "";
    const DWORD nLength = GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    // A path that was cut names some other file.
    if (nLength > 0 && nLength < MAX_PATH)
        ExtractVersionInfo(szPath);
    return TRUE;
}

void CAboutDlg::ExtractVersionInfo(const char* pszPath) {
    DWORD dwHandle = 0;
    const DWORD dwSize = GetFileVersionInfoSizeA(pszPath, &dwHandle);
    if (dwSize == 0)
        return;
    char* pBlock = new (std::nothrow) char[dwSize];
    if (!pBlock)
        return;
    if (GetFileVersionInfoA(pszPath, dwHandle, dwSize, pBlock)) {
        // The English table, whatever else the block holds.
        CString strPrefix;
        strPrefix.Format("\\StringFileInfo\\%04x%04x\\", kLanguage, kCodePage);
        if (const char* pszVersion = QueryText(pBlock, strPrefix + "ProductVersion"))
            SetDlgItemText(IDC_ABOUT_VERSION, pszVersion);
        if (const char* pszCopyright = QueryText(pBlock, strPrefix + "LegalCopyright")) {
            // Shown in a static text, where a single "&" would turn the next letter into a mnemonic.
            char* pszEscaped = CreateEscapedAmpersandString(pszCopyright);
            SetDlgItemText(IDC_ABOUT_COPYRIGHT, pszEscaped);
            delete[] pszEscaped;
        }
    }
    delete[] pBlock;
}
