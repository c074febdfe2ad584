// CLCFSetPassword: changes the password of one access level of an open control file, after the new
// password has been typed twice alike.
#pragma once

#include "cdialog.h"
#include "lcfdoc.h"

class CLCFSetPassword : public CDialog {
public:
    CLCFSetPassword(CWnd* pParent, CLCFDoc* pDoc, int nLevel);
    ~CLCFSetPassword() override;

    CString m_strNewPassword;     // edit 1004
    CString m_strOldPassword;     // edit 1006
    CString m_strConfirmPassword; // edit 1005
    CLCFDoc* m_pDoc;              // not owned
    int m_nLevel;                 // the level whose password changes

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // Names the password the first edit wants: the level's own, or level 1's at a level-1 login.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    void WipePasswords();

    DECLARE_MESSAGE_MAP()
};
