// The settings view: the access-level list, the password button's enabling, and the password dialog.
#include "globalview.h"

#include "cframewnd.h"
#include "lcfdoc.h"
#include "lcfsetpassword.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CLCFGlobalView, CBaseFormView)

BEGIN_MESSAGE_MAP(CLCFGlobalView, CBaseFormView)
ON_COMMAND(IDC_PASSWORD_SET, &CLCFGlobalView::OnPasswordSet)
ON_CBN_SELCHANGE(IDC_LEVEL, &CLCFGlobalView::SetPasswordControlEnabling)
END_MESSAGE_MAP()

CLCFGlobalView::CLCFGlobalView() : CBaseFormView(IDD_GLOBALVIEW) {}

CLCFDoc* CLCFGlobalView::GetDocument() const {
    return static_cast<CLCFDoc*>(m_pDocument);
}

void CLCFGlobalView::OnInitialUpdate() {
    m_header.dwSize = sizeof m_header;
    const int nResult = GetDocument()->LcfHeaderRead(&m_header);
    // The base call runs DoDataExchange, which attaches m_comboLevel; filling the list any earlier
    // would have no control to work on.
    CBaseFormView::OnInitialUpdate();
    ResizeParentToFit(TRUE);
    if (nResult != 0) {
        CLCFDoc::DisplayLastError();
        // Posted rather than sent, so the frame closes only after this initialisation has
        // returned. The list stays empty until then, which leaves no level to select.
        if (CFrameWnd* pFrame = GetParentFrame())
            pFrame->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }
    // Level 2 first and chosen; level 1, whose login may change every password, after it.
    const struct {
        UINT nIDName;
        DWORD dwLevel;
    } levels[] = {{IDS_LEVEL_USERS, LCFACCESS_USERS}, {IDS_LEVEL_ADMIN, LCFACCESS_ADMIN}};
    for (const auto& level : levels) {
        CString strName;
        strName.LoadString(level.nIDName);
        const int nIndex = m_comboLevel.AddString(strName);
        m_comboLevel.SetItemData(nIndex, level.dwLevel);
    }
    // SetCurSel sends no CBN_SELCHANGE, so the button's state has to be set explicitly afterwards.
    m_comboLevel.SetCurSel(0);
    SetControlEnabling();
}

void CLCFGlobalView::DoDataExchange(CDataExchange* pDX) {
    CBaseFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LEVEL, m_comboLevel);
}

void CLCFGlobalView::SetControlEnabling() {
    SetPasswordControlEnabling();
}

void CLCFGlobalView::SetPasswordControlEnabling() {
    const int nSel = m_comboLevel.GetCurSel();
    // Without a selection the level is 0, and only the LCFACCESS_ADMIN bit can enable the button.
    // With a login that holds LCFACCESS_USERS alone, choosing the users level enables it and
    // choosing the admin level disables it.
    const DWORD dwLevel = nSel >= 0 ? DWORD(m_comboLevel.GetItemData(nSel)) : 0;
    const DWORD dwMask = GetDocument()->GetAccessMask();
    if (CWnd* pButton = GetDlgItem(IDC_PASSWORD_SET))
        pButton->EnableWindow((dwMask & (dwLevel | LCFACCESS_ADMIN)) != 0);
}

void CLCFGlobalView::OnPasswordSet() {
    const int nSel = m_comboLevel.GetCurSel();
    // GetItemData on index -1 would return CB_ERR, which the dialog would receive as level -1.
    if (nSel < 0)
        return;
    CLCFSetPassword dlg(this, GetDocument(), int(m_comboLevel.GetItemData(nSel)));
    dlg.DoModal();
}

// A login can change the access mask that the button depends on, so this hint recomputes the
// enabling and keeps the chosen level; other hints go to the base class.
void CLCFGlobalView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    if (lHint == LCFHINT_LOGIN)
        SetControlEnabling();
    else
        CBaseFormView::OnUpdate(pSender, lHint, pHint);
}
