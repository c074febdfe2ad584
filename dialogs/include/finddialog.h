// CFindDialog: asks what to find in a tree view, a name or a part of one, and whether of one kind only.
#pragma once

#include "afxctrls.h"
#include "cdialog.h"

class CFindDialog : public CDialog {
public:
    explicit CFindDialog(CWnd* pParent);
    ~CFindDialog() override;

    CString m_strText; // edit IDC_FIND_TEXT; never empty after IDOK
    int m_nKind = -1;  // combo IDC_FIND_KIND: -1 any kind, else LCFITEM_LICENSE, LCFITEM_NFO or LCFITEM_USER

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CComboBox m_listKind;
};
