// The licence editor: loading and saving the record, change tracking, closing, hints, pages and enabling.
#include "licenseview.h"

#include <cstring>

#include "cframewnd.h"
#include "formdata.h"
#include "lcfdoc.h"
#include "msgbox.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CLicenseView, CBaseFormView)

BEGIN_MESSAGE_MAP(CLicenseView, CBaseFormView)
ON_COMMAND(IDC_LICENSE_SAVE, &CLicenseView::OnSave)
ON_COMMAND(ID_FILE_CLOSEVIEW, &CLicenseView::OnCmdClose)
ON_NOTIFY(TCN_SELCHANGE, IDC_LICENSE_TABS, &CLicenseView::OnSelchangeTab)
END_MESSAGE_MAP()

namespace {
constexpr int kGroupMain = 1;
constexpr int kGroupSave = 8;

// The editing controls, enabled only with licence-changing rights.
const UINT atMain[] = {IDC_LICENSE_SAVE,  IDC_LICENSE_NAME,  IDC_LICENSE_TEXT1,
                       IDC_LICENSE_TEXT2, IDC_LICENSE_TEXT3, IDC_LICENSE_TEXT4};
// The first control of each page, then the first control that every page shares.
const UINT idTabFirst[] = {IDC_LICENSE_PAGE0, IDC_LICENSE_SAVE};
// The control that takes the focus when a page is chosen.
const UINT idSetFocus[] = {IDC_LICENSE_NAME};
constexpr int kPages = int(sizeof idSetFocus / sizeof idSetFocus[0]);

bool IsLicenseEdit(UINT nID) {
    return nID == IDC_LICENSE_NAME || nID == IDC_LICENSE_TEXT1 || nID == IDC_LICENSE_TEXT2 ||
           nID == IDC_LICENSE_TEXT3 || nID == IDC_LICENSE_TEXT4;
}

RMLICENSEA DefaultRecord() {
    RMLICENSEA data{};
    data.dwSize = sizeof(RMLICENSEA);
    return data;
}

// The hint names this editor's licence.
bool NamesLicense(CObject* pHint, unsigned long dwLicense) {
    auto* pUpdate = dynamic_cast<CLCFDocUpdate*>(pHint);
    return pUpdate && pUpdate->m_nType1 == LCFITEM_LICENSE && pUpdate->m_dwID1 == dwLicense;
}
} // namespace

const RMLICENSEA CLicenseView::m_dataDefault = DefaultRecord();
CString CLicenseView::szStrGuest = "Guest";

CLicenseView::CLicenseView() : CBaseFormView(IDD_LICENSEVIEW) {}

CLCFDoc* CLicenseView::GetDocument() const {
    return static_cast<CLCFDoc*>(m_pDocument);
}

void CLicenseView::OnInitialUpdate() {
    m_dwLicenseID = GetDocument()->m_dwEditLicenseID;
    if (m_dwLicenseID == 0) {
        m_data = m_dataDefault;
    } else if (GetDocument()->LcfLicenseRead(m_dwLicenseID, &m_data) != 0) {
        CLCFDoc::DisplayLastError();
        // The frame closes once the posted message is processed; the form stays empty until then.
        if (CFrameWnd* pFrame = GetParentFrame())
            pFrame->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    }

    CBaseFormView::OnInitialUpdate();
    // Exact first, so that every control shows without scrolling, then never larger than the form.
    ResizeParentToFit(FALSE);
    ResizeParentToFit(TRUE);

    for (int nPage = 0; nPage < kPages; ++nPage) {
        CString strCaption;
        strCaption.LoadString(IDS_LICENSE_TAB0 + UINT(nPage));
        m_tabCtrl.InsertItem(nPage, strCaption);
    }
    SetControlEnabling(kGroupMain | kGroupSave);
    SetControlVisibility(TRUE);
    // The store identifies a licence by its name: an existing licence keeps it.
    SendDlgItemMessage(IDC_LICENSE_NAME, EM_SETREADONLY, m_dwLicenseID != 0 ? TRUE : FALSE);
}

void CLicenseView::DoDataExchange(CDataExchange* pDX) {
    m_bInDataExchange = TRUE;
    // A failing field ends the exchange by the framework's own exception: the flag is cleared on that path too.
    struct ClearOnExit {
        BOOL& flag;
        ~ClearOnExit() { flag = FALSE; }
    } clear{m_bInDataExchange};
    CBaseFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LICENSE_TABS, m_tabCtrl);
    DDXV_String(pDX, IDC_LICENSE_NAME, m_data.szName, int(sizeof m_data.szName));
    DDXV_String(pDX, IDC_LICENSE_TEXT1, m_data.szText1, int(sizeof m_data.szText1));
    DDXV_String(pDX, IDC_LICENSE_TEXT2, m_data.szText2, int(sizeof m_data.szText2));
    DDXV_String(pDX, IDC_LICENSE_TEXT3, m_data.szText3, int(sizeof m_data.szText3));
    DDXV_String(pDX, IDC_LICENSE_TEXT4, m_data.szText4, int(sizeof m_data.szText4));
}

BOOL CLicenseView::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (!m_bModified && !m_bInDataExchange && HIWORD(wParam) == EN_CHANGE && IsLicenseEdit(LOWORD(wParam))) {
        m_bModified = TRUE;
        if (CWnd* pSave = GetDlgItem(IDC_LICENSE_SAVE))
            pSave->EnableWindow(TRUE);
    }
    return CBaseFormView::OnCommand(wParam, lParam);
}

BOOL CLicenseView::SaveChanges() {
    if (!m_bModified)
        return TRUE;
    if (!UpdateData(TRUE))
        return FALSE;
    // A new licence and its default user are one step.
    CLCFDoc::CStepScope step(GetDocument());

    CLCFDoc* pDoc = GetDocument();
    if (m_dwLicenseID != 0) {
        if (pDoc->LcfLicenseWrite(m_dwLicenseID, &m_data) != 0) {
            CLCFDoc::DisplayLastError();
            return FALSE;
        }
        CLCFDocUpdate update(LCFITEM_LICENSE, m_dwLicenseID);
        pDoc->UpdateAllViews(this, LCFHINT_LICENSE_CHANGE, &update);
    } else {
        unsigned long dwNewID = 0;
        if (pDoc->LcfLicenseNew(&m_data, &dwNewID) != 0) {
            CLCFDoc::DisplayLastError();
            return FALSE;
        }
        {
            CLCFDocUpdate update(LCFITEM_LICENSE, dwNewID);
            pDoc->UpdateAllViews(this, LCFHINT_LICENSE_NEW, &update);
        }
        CString strGuest;
        if (strGuest.LoadString(IDS_GUEST_NAME))
            szStrGuest = strGuest;
        // Without the default user the licence still exists; nothing is reported.
        unsigned long dwUserID = 0;
        if (pDoc->LcfLicenseUserAdd(dwNewID, szStrGuest, &dwUserID) == 0) {
            CLCFDocUpdate update(LCFITEM_LICENSE, dwNewID, LCFITEM_USER, dwUserID);
            pDoc->UpdateAllViews(this, LCFHINT_ITEM_ADD, &update);
        }
        // m_dwLicenseID stays 0: the editor closes right after a new licence is saved.
    }
    m_bModified = FALSE;
    return TRUE;
}

void CLicenseView::OnSave() {
    if (SaveChanges())
        CBaseFormView::OnCmdClose();
}

void CLicenseView::OnCmdClose() {
    if (m_bModified) {
        switch (AfxMessageBox(IDS_SAVE_CHANGES, MB_YESNOCANCEL)) {
        case IDYES:
            if (!SaveChanges())
                return;
            break;
        case IDNO:
            break;
        default:
            return;
        }
    }
    CBaseFormView::OnCmdClose();
}

BOOL CLicenseView::SaveForClose() {
    if (!m_bModified)
        return TRUE;
    switch (AfxMessageBox(IDS_SAVE_CHANGES, MB_YESNOCANCEL)) {
    case IDYES:
        return SaveChanges();
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

void CLicenseView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    switch (lHint) {
    case LCFHINT_LOGIN:
        SetControlEnabling(kGroupMain | kGroupSave);
        return;
    case LCFHINT_ITEM_DELETE:
        // The licence is gone: nothing to ask about.
        if (NamesLicense(pHint, m_dwLicenseID) && m_dwLicenseID != 0)
            CBaseFormView::OnCmdClose();
        return;
    case LCFHINT_LICENSE_CHANGE:
        if (NamesLicense(pHint, m_dwLicenseID) && m_dwLicenseID != 0) {
            RMLICENSEA data{};
            const BOOL bRead = GetDocument()->LcfLicenseRead(m_dwLicenseID, &data) == 0;
            // A reload announces every licence: one whose record is still the one loaded here keeps the typing.
            if (bRead && m_bModified && std::memcmp(&data, &m_data, sizeof data) == 0)
                return;
            // Another editor or another program changed this licence: its record replaces what this one holds.
            if (bRead) {
                m_data = data;
                UpdateData(FALSE);
            }
            m_bModified = FALSE;
            SetControlEnabling(kGroupSave);
        }
        return;
    default:
        CBaseFormView::OnUpdate(pSender, lHint, pHint);
    }
}

void CLicenseView::SetControlEnabling(int nGroups) {
    const BOOL bEdit = (GetDocument()->GetAccessMask() & LCFACCESS_ADMIN) != 0;
    if (nGroups & kGroupMain)
        SetControlEnabling(atMain, int(sizeof atMain / sizeof atMain[0]), bEdit);
    if (nGroups & kGroupSave) {
        const UINT idSave = IDC_LICENSE_SAVE;
        SetControlEnabling(&idSave, 1, m_bModified);
    }
}

void CLicenseView::SetControlEnabling(const UINT* pIDs, int nCount, BOOL bEnable) {
    for (int i = 0; i < nCount; ++i)
        if (CWnd* pCtrl = GetDlgItem(int(pIDs[i])))
            pCtrl->EnableWindow(bEnable);
}

void CLicenseView::SetControlVisibility(BOOL bFocus) {
    const int nFirst = int(idTabFirst[m_nTab]);
    const int nNext = int(idTabFirst[m_nTab + 1]);

    CWnd* pChild = GetWindow(GW_CHILD);
    for (; pChild && pChild->GetDlgCtrlID() != nFirst; pChild = pChild->GetWindow(GW_HWNDNEXT))
        pChild->ShowWindow(SW_HIDE);
    for (CWnd* p = GetDlgItem(nNext); p && p->GetDlgCtrlID() != IDC_LICENSE_SAVE; p = p->GetWindow(GW_HWNDNEXT))
        p->ShowWindow(SW_HIDE);
    UpdateWindow();
    for (; pChild && pChild->GetDlgCtrlID() != nNext; pChild = pChild->GetWindow(GW_HWNDNEXT))
        pChild->ShowWindow(SW_SHOWNA);

    if (!bFocus)
        return;
    // The name of an existing licence is read-only: its first text takes the focus instead.
    int nFocus = int(idSetFocus[m_nTab]);
    if (m_nTab == 0 && m_dwLicenseID != 0)
        nFocus = IDC_LICENSE_TEXT1;
    if (CWnd* pFocus = GetDlgItem(nFocus))
        pFocus->SetFocus();
}

void CLicenseView::OnSelchangeTab(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
    m_nTab = m_tabCtrl.GetCurSel();
    if (m_nTab < 0 || m_nTab >= kPages)
        m_nTab = 0;
    SetControlVisibility(TRUE);
}

void CLicenseView::ShowFocusCtrl(HWND hWndCtrl) {
    if (!::IsWindowVisible(hWndCtrl)) {
        int nPage = 0;
        CWnd* pChild = GetWindow(GW_CHILD);
        for (; pChild && pChild->m_hWnd != hWndCtrl; pChild = pChild->GetWindow(GW_HWNDNEXT))
            if (nPage < kPages && pChild->GetDlgCtrlID() == int(idTabFirst[nPage + 1]))
                ++nPage;
        if (pChild && nPage < kPages) {
            m_nTab = nPage;
            m_tabCtrl.SetCurSel(nPage);
            SetControlVisibility(FALSE);
        }
    }
    CBaseFormView::ShowFocusCtrl(hWndCtrl);
}

unsigned long CLicenseView::GetActiveID(int nKind) {
    return (nKind == LCFITEM_LICENSE && m_dwLicenseID != 0) ? m_dwLicenseID : 0;
}
