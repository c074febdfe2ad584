// The application object: start-up in its fixed order, idle-time focus tracking, and shut-down.
#pragma once

#include "cdoctemplate.h"
#include "cwinapp.h"

class CTolvaneApp : public CWinApp {
public:
    CTolvaneApp();

    BOOL InitInstance() override;
    BOOL OnIdle(LONG lCount) override;
    int ExitInstance() override;

    // The templates of the settings view and the licence editor; the document manager owns them.
    CMultiDocTemplate* m_pGlobalTemplate = nullptr;
    CMultiDocTemplate* m_pLicenseTemplate = nullptr;
    // The focus window seen at the last idle pass.
    HWND m_hWndLastFocus = nullptr;
    // Other programs' commits to open files are looked for at most once a second on idle, and at once
    // when the active window changes.
    void CheckFilesChangedElsewhere();
    unsigned long long m_nLastChangeCheckMs = 0;
    HWND m_hWndLastActive = nullptr;

    void OnAppAbout();
    // Non-zero when start-up could not load a user interface: the program's exit status.
    int m_nStartFailure = 0;

    DECLARE_MESSAGE_MAP()
};

// The one application object (defined beside main(), so that tests can make their own).
extern CTolvaneApp theApp;
// The executable's instance handle, set first thing at start-up; help finds its files beside it.
extern HINSTANCE gAppInstance;
