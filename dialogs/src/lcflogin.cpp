#include "lcflogin.h"

#include "msgbox.h"
#include "resource.h"
#include "secret_text.h"

namespace {
// The edit takes no more; the exchange refuses more with the framework's prompt.
constexpr int kMaxPasswordChars = 1024;
} // namespace

BEGIN_MESSAGE_MAP(CLCFLogin, CDialog)
ON_CBN_SELCHANGE(IDC_LEVEL, &CLCFLogin::OnSelchangePasswordSelect)
END_MESSAGE_MAP()

CLCFLogin::CLCFLogin(CWnd* pParent, CLCFDoc* pDoc) : CDialog(IDD_LOGIN, pParent), m_pDoc(pDoc) {}

CLCFLogin::~CLCFLogin() {
    WipeSecret(m_strPassword);
}

BOOL CLCFLogin::OnInitDialog() {
    CDialog::OnInitDialog();
    // The entries keep the order in which they are added; the indexes are fixed: 0 logs out, 1 is level 2,
    // 2 is level 1.
    struct Entry {
        UINT nIDText;
        DWORD dwLevel;
    };
    for (const Entry& entry : {Entry{IDS_LEVEL_LOGOUT, LCFACCESS_LOGOUT}, Entry{IDS_LEVEL_USERS, LCFACCESS_USERS},
                               Entry{IDS_LEVEL_ADMIN, LCFACCESS_ADMIN}}) {
        CString strText;
        strText.LoadString(entry.nIDText);
        const int nIndex = m_listLevel.AddString(strText);
        m_listLevel.SetItemData(nIndex, entry.dwLevel);
    }
    m_listLevel.SetCurSel(1);
    OnSelchangePasswordSelect();
    return TRUE;
}

void CLCFLogin::OnSelchangePasswordSelect() {
    // Logging out needs no password.
    m_editPassword.EnableWindow(m_listLevel.GetCurSel() != 0);
}

void CLCFLogin::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LEVEL, m_listLevel);
    DDX_Control(pDX, IDC_PASSWORD, m_editPassword);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
    DDV_MaxChars(pDX, m_strPassword, kMaxPasswordChars);
    if (pDX->m_bSaveAndValidate) {
        const int nIndex = m_listLevel.GetCurSel();
        if (nIndex != CB_ERR)
            m_nLevel = int(m_listLevel.GetItemData(nIndex));
    }
}

void CLCFLogin::OnOK() {
    if (!UpdateData(TRUE)) {
        WipeSecret(m_strPassword);
        return;
    }
    const int nResult =
        DWORD(m_nLevel) == LCFACCESS_LOGOUT ? m_pDoc->LcfLogout() : m_pDoc->LcfLogin(m_nLevel, m_strPassword);
    // The edit still holds the text for a correction; the copy is no longer needed.
    WipeSecret(m_strPassword);
    if (nResult != 0) {
        CLCFDoc::DisplayLastError();
        // The next try overwrites the password that failed.
        if (DWORD(m_nLevel) != LCFACCESS_LOGOUT) {
            GotoDlgCtrl(&m_editPassword); // which selects its text
        }
        return;
    }
    m_pDoc->UpdateAllViews(nullptr, LCFHINT_LOGIN, nullptr);
    EndDialog(IDOK);
}
