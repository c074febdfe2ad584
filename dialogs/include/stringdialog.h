// CStringDialog: asks for one line of text, an infobase's password or the name of a user to add. Only its
// two static functions make one.
#pragma once

#include <vector>

#include "cdialog.h"

class CStringDialog : public CDialog {
public:
    ~CStringDialog() override;

    // Asks for the password of the infobase strName. IDOK or IDCANCEL; rPassword is assigned only on IDOK.
    static int GetPassword(CWnd* pParent, CString strName, CString& rPassword);
    // Asks for a user's name, naming the licence in the prompt when pszLicense is given (else the
    // template's own prompt stays). The edit starts with rUserName and offers the completions as the user
    // types. IDOK or IDCANCEL; rUserName is assigned only on IDOK.
    static int GetUserNameA(CWnd* pParent, CString& rUserName, const char* pszLicense,
                            const std::vector<CString>& completions = {});

    int m_nMaxChars = 0;                // most bytes the answer may have
    CString m_strPrompt;                // shown in static 1043 when not empty
    CString m_strValue;                 // the answer, edit 1044
    BOOL m_bPassword = FALSE;           // the answer is shown masked
    std::vector<CString> m_completions; // offered in edit 1044 as the user types
    CString m_strFileName;              // an infobase password's file, its name and its folder line
    CString m_strFolder;

protected:
    CStringDialog(UINT nIDTemplate, CWnd* pParent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
