// The about box (dialog template 102), shown by the application's about command.
#pragma once

#include "cdialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};
