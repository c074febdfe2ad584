// Start-up and shut-down of the application, and its command map.
#include "tolvane.h"

#include "aboutdlg.h"
#include "childfrm.h"
#include "desktop_entry.h"
#include "document_ui.h"
#include "globalview.h"
#include "lcfdoc.h"
#include "lcfview.h"
#include "licenseview.h"
#include "localeinfo.h"
#include "localeloader.h"
#include "mainfrm.h"
#include "module.h"
#include "msgbox.h"
#include "nfohelp.h"
#include "resource.h"
#include "resource_module.h"
#include "rmadmin.h"
#include "rmapi.h"

#include <cstdio>

HINSTANCE gAppInstance = nullptr;

namespace {
constexpr const char* kLocaleRegKey = "Software\\Velmor\\4\\DefaultLocale";
constexpr const char* kResourcePattern = "Qvr%s%s";
constexpr size_t kLoaderErrorSize = 1024;

// A library that loads but whose resource table is missing or damaged, or lacks the main window's menu,
// cannot make the main window: the loader passes it over for the next language.
BOOL CheckResourceLibrary(HMODULE hLibrary, char* pszWhy, size_t cbWhy) {
    ResourceData data;
    const char* why = nullptr;
    if (!GetResourceBlob(hLibrary, data))
        why = "its resource table is missing or damaged";
    else if (!FindResourceData(hLibrary, ResourceType::Menu, IDR_MAINFRAME, data))
        why = "it has no menu for the main window (resource 101)";
    if (!why)
        return TRUE;
    std::snprintf(pszWhy, cbWhy, "%s", why);
    return FALSE;
}
} // namespace

BEGIN_MESSAGE_MAP(CTolvaneApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, &CTolvaneApp::OnAppAbout)
ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
END_MESSAGE_MAP()

CTolvaneApp::CTolvaneApp() = default;

BOOL CTolvaneApp::InitInstance() {
    gAppInstance = m_hInstance;
    // A run's status tells only of its own lost changes.
    CLCFDoc::TakeChangesLost();

    // Every menu, dialog, string and toolbar lives in the resource library: it comes first.
    char szError[kLoaderErrorSize] = "";
    LCID lcid = 0;
    Locale_SetLibraryCheck(&CheckResourceLibrary);
    HMODULE hResources = Locale_LoadResourceDLL(m_hInstance, m_lpCmdLine, kLocaleRegKey, kResourcePattern, &lcid,
                                                szError, sizeof szError);
    if (!hResources) {
        AfxMessageBox(szError, MB_OK, 0);
        m_nStartFailure = 1;
        return FALSE;
    }
    AfxSetResourceHandle(hResources);
    // The store's refusals speak the resources' language too.
    RMX_SetLanguage(lcid);
    // The toolkit's own dialogs (the file dialog of the add-infobase command) speak the resources' language.
    char szLanguage[16] = "";
    if (GetLocaleInfoA(lcid, LOCALE_SISO639LANGNAME, szLanguage, int(sizeof szLanguage)) > 0)
        LoadQtTranslations(szLanguage);

    Enable3dControlsStatic();
    LoadStdProfileSettings(4);

    CLCFDoc::SetUI(&TolvaneDocUI());
    AddDocTemplate(new CMultiDocTemplate(IDR_LCFTYPE, RUNTIME_CLASS(CLCFDoc), RUNTIME_CLASS(CChildFrame),
                                         RUNTIME_CLASS(CLCFView)));
    m_pGlobalTemplate = new CMultiDocTemplate(IDR_LCFFORMTYPE, RUNTIME_CLASS(CLCFDoc), RUNTIME_CLASS(CChildFrame),
                                              RUNTIME_CLASS(CLCFGlobalView));
    AddDocTemplate(m_pGlobalTemplate);
    m_pLicenseTemplate = new CMultiDocTemplate(IDR_LCFFORMTYPE, RUNTIME_CLASS(CLCFDoc), RUNTIME_CLASS(CChildFrame),
                                               RUNTIME_CLASS(CLicenseView));
    AddDocTemplate(m_pLicenseTemplate);

    auto* pMainFrame = new CMainFrame;
    // A frame whose window was made and then failed destroys itself and clears the main window again.
    m_pMainWnd = pMainFrame;
    if (!pMainFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
        if (m_pMainWnd == pMainFrame) {
            m_pMainWnd = nullptr;
            delete pMainFrame;
        }
        // The library passed the loader's check, yet something the main window needs is damaged in it.
        char szLibrary[MAX_PATH] = "";
        GetModuleFileNameA(hResources, szLibrary, sizeof szLibrary);
        Locale_FormatLoadFailure(szLibrary, "The main window could not be made from it; the library is damaged.",
                                 szError, sizeof szError);
        AfxMessageBox(szError, MB_OK, 0);
        m_nStartFailure = 1;
        return FALSE;
    }

    EnableShellOpen();
    m_pszDesktopEntry = kDesktopEntry;
    m_nIDDesktopIcon = IDR_MAINFRAME;
    m_pszMimeInfo = kMimeInfo;
    RegisterShellFileTypes(FALSE);

    if (RM_Initialize(RM_INTERFACE_VERSION) != 0) {
        CLCFDoc::DisplayLastError();
        return FALSE;
    }

    // Without a file name the command line asks for a new file; control files are never made here.
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileNew)
        cmdInfo.m_nShellCommand = CCommandLineInfo::FileNothing;
    // Where the user left the window last time, unless the start asked for a show state of its own: placed
    // before the file opens, since a long build shows the window while it loads.
    const int nCmdShow = pMainFrame->RestorePlacement(m_nCmdShow);
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;

    pMainFrame->ShowWindow(nCmdShow);
    pMainFrame->UpdateWindow();
    return TRUE;
}

int CTolvaneApp::ExitInstance() {
    // Also after a failed start: the store is released whether or not it was initialised.
    RM_Terminate();
    NFOHelpExit();
    const int nCode = CWinApp::ExitInstance();
    // Changes that a file could not save are lost: whoever ended the program (a script's signal, a session
    // manager) learns it from the status, as from the display's loss.
    const bool bChangesLost = CLCFDoc::TakeChangesLost();
    if (m_nStartFailure)
        return m_nStartFailure;
    return bChangesLost ? 1 : nCode;
}

void CTolvaneApp::OnAppAbout() {
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}
