// The about box (dialog template 102), shown by the application's about command: the program's title,
// and the product version and legal notice from the executable's own version block.
#pragma once

#include "cdialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Puts "ProductVersion" and "LegalCopyright" of the file's English table into their controls; a control
    // whose value is missing or empty keeps its template text.
    void ExtractVersionInfo(const char* pszPath);
};
