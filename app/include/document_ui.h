// The program's side of what the document's commands reach above the document: its form views, the
// templates of the licence editor and the settings view, and the login, user-name and add-infobase dialogs.
#pragma once

#include "lcfdoc_ui.h"

class CTolvaneDocUI : public CLCFDocUI {
public:
    unsigned long ViewActiveID(CView* pView, int nKind) override;
    CDocTemplate* LicenseTemplate() override;
    CDocTemplate* GlobalTemplate() override;
    void RunLogin(CWnd* pParent, CLCFDoc* pDoc) override;
    int AskUserName(CWnd* pParent, CString& rUserName, const char* pszLicense,
                    const std::vector<CString>& names) override;
    void RunAddInfobase(CWnd* pParent, CLCFDoc* pDoc, unsigned long dwLicense) override;
    BOOL ConfirmLicenseOverTyping(CLCFDoc* pDoc, unsigned long dwLicense) override;
    BOOL HoldsTyping(CLCFDoc* pDoc) override;
    void RunChanges(CWnd* pParent, CLCFDoc* pDoc) override;
};

// The one instance, handed to CLCFDoc::SetUI at start-up.
CTolvaneDocUI& TolvaneDocUI();
