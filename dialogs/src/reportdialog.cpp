#include "reportdialog.h"

#include "lcfitem.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CReportDialog, CDialog)
ON_BN_CLICKED(IDC_REPORT_SAVECSV, &CReportDialog::OnSaveCsv)
END_MESSAGE_MAP()

CReportDialog::CReportDialog(CWnd* pParent) : CDialog(IDD_REPORT, pParent) {}

CReportDialog::~CReportDialog() = default;

BOOL CReportDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // The orders in the order of the tree view's tabs, which name them the same way.
    for (UINT nIDText : {IDS_VIEWBY_LICENSES, IDS_VIEWBY_NFOS, IDS_VIEWBY_USERS}) {
        CString strText;
        strText.LoadString(nIDText);
        m_listOrder.AddString(strText);
    }
    m_listOrder.SetCurSel(m_nOrder);
    return TRUE;
}

void CReportDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_REPORT_ORDER, m_listOrder);
    if (pDX->m_bSaveAndValidate && m_listOrder.GetCurSel() != CB_ERR)
        m_nOrder = m_listOrder.GetCurSel();
}

void CReportDialog::OnSaveCsv() {
    if (UpdateData(TRUE))
        EndDialog(IDC_REPORT_SAVECSV);
}
