#include "finddialog.h"

#include "lcfdoc.h"
#include "msgbox.h"
#include "resource.h"

namespace {
// A name is at most 135 bytes (an infobase title); a longer text could never match.
constexpr int kMaxFindChars = 256;
} // namespace

CFindDialog::CFindDialog(CWnd* pParent) : CDialog(IDD_FIND, pParent) {}

CFindDialog::~CFindDialog() = default;

BOOL CFindDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // The entries: any kind, then the kinds in the order of the view-by tabs.
    struct Entry {
        UINT nIDText;
        int nKind;
    };
    for (const Entry& entry : {Entry{IDS_FIND_ANY_KIND, -1}, Entry{IDS_VIEWBY_LICENSES, LCFITEM_LICENSE},
                               Entry{IDS_VIEWBY_NFOS, LCFITEM_NFO}, Entry{IDS_VIEWBY_USERS, LCFITEM_USER}}) {
        CString strText;
        strText.LoadString(entry.nIDText);
        const int nIndex = m_listKind.AddString(strText);
        m_listKind.SetItemData(nIndex, DWORD_PTR(entry.nKind + 1));
        if (entry.nKind == m_nKind)
            m_listKind.SetCurSel(nIndex);
    }
    if (m_listKind.GetCurSel() == CB_ERR)
        m_listKind.SetCurSel(0);
    return TRUE;
}

void CFindDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FIND_KIND, m_listKind);
    DDX_Text(pDX, IDC_FIND_TEXT, m_strText);
    DDV_MaxChars(pDX, m_strText, kMaxFindChars);
    if (!pDX->m_bSaveAndValidate)
        return;
    if (m_strText.IsEmpty()) {
        AfxMessageBox(IDS_VALUE_REQUIRED, MB_OK);
        pDX->Fail();
    }
    const int nIndex = m_listKind.GetCurSel();
    m_nKind = nIndex == CB_ERR ? -1 : int(m_listKind.GetItemData(nIndex)) - 1;
}
