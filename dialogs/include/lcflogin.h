// CLCFLogin: logs in to an open control file at an access level, or logs out, and tells every view of the
// document with hint LCFHINT_LOGIN when the level changed.
#pragma once

#include "afxctrls.h"
#include "cdialog.h"
#include "lcfdoc.h"

// The login list's entry that stands for logging out (not an access level).
constexpr DWORD LCFACCESS_LOGOUT = 4096;

class CLCFLogin : public CDialog {
public:
    CLCFLogin(CWnd* pParent, CLCFDoc* pDoc);
    ~CLCFLogin() override;

    CString m_strPassword;          // edit 1006
    int m_nLevel = LCFACCESS_ADMIN; // item data of the chosen entry: a level or LCFACCESS_LOGOUT
    CLCFDoc* m_pDoc;                // not owned

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnSelchangePasswordSelect();

    CComboBox m_listLevel; // 1008
    CEdit m_editPassword;  // 1006

    DECLARE_MESSAGE_MAP()
};
