// The licence editor (form 149): one licence of a control file, its name and four descriptive texts, opened
// as a further view on the document. It creates the licence when it was opened for a new one, rewrites it
// otherwise, and follows the other views' hints.
#pragma once

#include "baseformview.h"
#include "cstring.h"
#include "ctabctrl.h"
#include "rmapi.h"

class CLCFDoc;
struct NMHDR;

class CLicenseView : public CBaseFormView {
    DECLARE_DYNCREATE(CLicenseView)
protected:
    CLicenseView();

public:
    CLCFDoc* GetDocument() const;

    void DoDataExchange(CDataExchange* pDX) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Asks whether to save the changes (Yes, No, Cancel); FALSE keeps the program open.
    BOOL SaveForClose() override;
    // Shows the page of a focused control that is hidden, then scrolls it into view.
    void ShowFocusCtrl(HWND hWndCtrl) override;
    // The licence shown, for the licence kind; never a licence that is not created yet.
    unsigned long GetActiveID(int nKind) override;

    int m_nTab = 0;
    BOOL m_bModified = FALSE;
    RMLICENSEA m_data{};
    // The licence shown; 0 while the editor holds a licence that does not exist yet.
    unsigned long m_dwLicenseID = 0;
    BOOL m_bInDataExchange = FALSE;
    CTabCtrl m_tabCtrl;

    // The record of a new licence.
    static const RMLICENSEA m_dataDefault;
    // The user every new licence receives; resource string 216 replaces it when it exists.
    static CString szStrGuest;

protected:
    void OnSave();
    void OnCmdClose();
    void OnSelchangeTab(NMHDR* pNMHDR, LRESULT* pResult);

    // TRUE when the record is saved or nothing needed saving.
    BOOL SaveChanges();
    // Groups of controls: 1 the editing controls (with licence-changing rights), 8 the Save button
    // (while modified).
    void SetControlEnabling(int nGroups);
    void SetControlEnabling(const UINT* pIDs, int nCount, BOOL bEnable);
    // Shows the page m_nTab and hides the others; with bFocus the page's first field takes the focus.
    void SetControlVisibility(BOOL bFocus);

    DECLARE_MESSAGE_MAP()
};
