#include "stringdialog.h"

#include <string>

#include "afxctrls.h"
#include "msgbox.h"
#include "resource.h"
#include "secret_text.h"

namespace {
constexpr int kMaxPasswordChars = 1024;
constexpr int kMaxUserNameChars = 128;
} // namespace

CStringDialog::CStringDialog(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}

CStringDialog::~CStringDialog() {
    // The answer may be a password.
    if (m_bPassword)
        WipeSecret(m_strValue);
}

int CStringDialog::GetPassword(CWnd* pParent, CString strName, CString& rPassword) {
    CStringDialog dlg(IDD_GETPASSWORD, pParent);
    dlg.m_bPassword = TRUE;
    dlg.m_strPrompt.LoadString(IDS_NFO_PASSWORD_PROMPT);
    dlg.m_strPrompt.TrimRight();
    // The file's name on a line of its own, so that prompts for several files of one folder differ at a
    // glance; the folder under it.
    const std::string path = strName.str();
    const size_t nSlash = path.rfind('/');
    dlg.m_strFileName = nSlash == std::string::npos ? path : path.substr(nSlash + 1);
    if (nSlash != std::string::npos)
        AfxFormatString1(dlg.m_strFolder, IDS_NFO_PASSWORD_FOLDER, nSlash == 0 ? "/" : path.substr(0, nSlash).c_str());
    dlg.m_nMaxChars = kMaxPasswordChars;
    const int nResult = int(dlg.DoModal());
    if (nResult == IDOK)
        rPassword = dlg.m_strValue;
    return nResult;
}

int CStringDialog::GetUserNameA(CWnd* pParent, CString& rUserName, const char* pszLicense,
                                const std::vector<CString>& completions) {
    CStringDialog dlg(IDD_GETUSERNAME, pParent);
    dlg.m_nMaxChars = kMaxUserNameChars;
    dlg.m_strValue = rUserName;
    dlg.m_completions = completions;
    if (pszLicense)
        AfxFormatString1(dlg.m_strPrompt, IDS_USERNAME_PROMPT, pszLicense);
    const int nResult = int(dlg.DoModal());
    if (nResult == IDOK)
        rUserName = dlg.m_strValue;
    return nResult;
}

BOOL CStringDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_bPassword) {
        if (CWnd* pEdit = GetDlgItem(IDC_VALUE))
            pEdit->SendMessage(EM_SETPASSWORDCHAR, WPARAM('*'));
    }
    AfxSetEditCompletions(GetDlgItem(IDC_VALUE), m_completions);
    return TRUE;
}

void CStringDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // An empty prompt leaves the template's text.
    if (!pDX->m_bSaveAndValidate && !m_strPrompt.IsEmpty())
        SetDlgItemText(IDC_PROMPT, m_strPrompt);
    if (!pDX->m_bSaveAndValidate && m_bPassword) {
        SetDlgItemText(IDC_PROMPT_FILE, m_strFileName);
        SetDlgItemText(IDC_PROMPT_FOLDER, m_strFolder);
        // The answer is named by the question, the file's name and its folder, as they are read on screen.
        CString strName = m_strPrompt + " " + m_strFileName;
        if (!m_strFolder.IsEmpty())
            strName += " " + m_strFolder;
        AfxSetAccessibleName(GetDlgItem(IDC_VALUE), strName);
    }
    DDX_Text(pDX, IDC_VALUE, m_strValue);
    DDV_MaxChars(pDX, m_strValue, m_nMaxChars);
    if (pDX->m_bSaveAndValidate && m_strValue.IsEmpty()) {
        AfxMessageBox(IDS_VALUE_REQUIRED, MB_OK);
        pDX->Fail();
    }
}
