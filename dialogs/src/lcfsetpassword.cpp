#include "lcfsetpassword.h"

#include "msgbox.h"
#include "resource.h"
#include "secret_text.h"

namespace {
constexpr int kMaxPasswordChars = 1024;
} // namespace

BEGIN_MESSAGE_MAP(CLCFSetPassword, CDialog)
ON_WM_CREATE()
END_MESSAGE_MAP()

CLCFSetPassword::CLCFSetPassword(CWnd* pParent, CLCFDoc* pDoc, int nLevel)
    : CDialog(IDD_SETPASSWORD, pParent), m_pDoc(pDoc), m_nLevel(nLevel) {}

CLCFSetPassword::~CLCFSetPassword() {
    WipePasswords();
}

int CLCFSetPassword::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The caption names the level; without its string the template's caption stays.
    CString strCaption;
    if (strCaption.LoadString(DWORD(m_nLevel) == LCFACCESS_ADMIN ? IDS_SETPASSWORD_ADMIN : IDS_SETPASSWORD_USERS))
        SetWindowText(strCaption);
    return 0;
}

BOOL CLCFSetPassword::OnInitDialog() {
    CDialog::OnInitDialog();
    const bool bLevel1Proves =
        DWORD(m_nLevel) == LCFACCESS_ADMIN || (m_pDoc && (m_pDoc->GetAccessMask() & LCFACCESS_ADMIN));
    CString strLabel;
    if (CWnd* pLabel = GetDlgItem(IDC_CURRENT_PASSWORD_LABEL);
        pLabel && strLabel.LoadString(bLevel1Proves ? IDS_PASSWORD_CURRENT_LEVEL1 : IDS_PASSWORD_CURRENT_LEVEL2))
        pLabel->SetWindowText(strLabel);
    return TRUE;
}

void CLCFSetPassword::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NEW_PASSWORD, m_strNewPassword);
    DDV_MaxChars(pDX, m_strNewPassword, kMaxPasswordChars);
    DDX_Text(pDX, IDC_PASSWORD, m_strOldPassword);
    DDV_MaxChars(pDX, m_strOldPassword, kMaxPasswordChars);
    DDX_Text(pDX, IDC_CONFIRM_PASSWORD, m_strConfirmPassword);
    DDV_MaxChars(pDX, m_strConfirmPassword, kMaxPasswordChars);
    // A mismatch sends the user back to the new password.
    pDX->PrepareEditCtrl(IDC_NEW_PASSWORD);
    if (m_strConfirmPassword.Compare(m_strNewPassword) != 0) {
        AfxMessageBox(IDS_PASSWORD_MISMATCH, MB_OK);
        pDX->Fail();
    }
}

void CLCFSetPassword::OnOK() {
    if (!UpdateData(TRUE)) {
        WipePasswords();
        return;
    }
    const int nResult = m_pDoc->LcfPasswordSet(m_nLevel, m_strOldPassword, m_strNewPassword);
    const bool bNoNewPassword = m_strNewPassword.IsEmpty();
    // The edits still hold the texts for a correction; the copies are no longer needed.
    WipePasswords();
    if (nResult != 0) {
        CLCFDoc::DisplayLastError();
        // The user goes on in the field to correct: the empty new password, else the current password.
        if (CWnd* pEdit = GetDlgItem(bNoNewPassword ? IDC_NEW_PASSWORD : IDC_PASSWORD))
            GotoDlgCtrl(pEdit);
        return;
    }
    EndDialog(IDOK);
}

void CLCFSetPassword::WipePasswords() {
    WipeSecret(m_strNewPassword);
    WipeSecret(m_strOldPassword);
    WipeSecret(m_strConfirmPassword);
}
