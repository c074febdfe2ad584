// CReportDialog: asks how File > Report orders the assignments: by licence, by infobase or by user, and
// whether to preview them or save them as CSV (the dialog then ends with IDC_REPORT_SAVECSV).
#pragma once

#include "afxctrls.h"
#include "cdialog.h"

class CReportDialog : public CDialog {
public:
    explicit CReportDialog(CWnd* pParent);
    ~CReportDialog() override;

    int m_nOrder = 0; // combo IDC_REPORT_ORDER: LCFITEM_LICENSE, LCFITEM_NFO or LCFITEM_USER

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSaveCsv();

    CComboBox m_listOrder;

    DECLARE_MESSAGE_MAP()
};
