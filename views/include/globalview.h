// The settings view of a control file (form 132), opened as a further view on the document: the user picks
// an access level and changes its password through the password dialog.
#pragma once

#include "afxctrls.h"
#include "baseformview.h"
#include "rmapi.h"

class CLCFDoc;

class CLCFGlobalView : public CBaseFormView {
    DECLARE_DYNCREATE(CLCFGlobalView)
protected:
    CLCFGlobalView();

public:
    CLCFDoc* GetDocument() const;

    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    // Applies the enabling that follows the login.
    void SetControlEnabling();

    RMLCFHEADER m_header{};
    CComboBox m_comboLevel;

protected:
    void OnPasswordSet();
    // The password button: enabled when the login may change the chosen level's password.
    void SetPasswordControlEnabling();

    DECLARE_MESSAGE_MAP()
};
