// The application object: start-up and the message loop with idle processing, document templates, the
// recent-file list and profile settings, the command line with the shell's switches, shell open and
// file-type registration.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "afxmsgs.h"
#include "ccmdtarget.h"
#include "cstring.h"

class CWnd;
class CDocument;
class CDocTemplate;
class CDocManager;

// The command line as the framework reads it: a file name and the framework's switches, "/dde" (the
// desktop's open request: hand the file to a running instance), "/p" and "/pt" (print, unsupported
// here), "/Register" and "/Unregister" (file types). A switch begins with "-" or, for the switches
// above only, with "/" (so that absolute paths stay file names).
class CCommandLineInfo : public CObject {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
    CCommandLineInfo() = default;
    ~CCommandLineInfo() override = default;

    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    int m_nShellCommand = FileNew;
    CString m_strFileName;
    CString m_strPrinterName;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
};

// The recent-file list: the newest first, at most m_nSize entries, kept in the profile.
class CRecentFileList {
public:
    CRecentFileList(UINT nStart, const char* lpszSection, const char* lpszEntryFormat, int nSize);
    virtual ~CRecentFileList() = default;
    int GetCount() const { return int(m_files.size()); }
    const CString& operator[](int nIndex) const { return m_files[size_t(nIndex)]; }
    virtual void Add(const char* lpszPathName);
    virtual void Remove(int nIndex);
    // Both take the initialisation file once; WriteList leaves it alone when the list is as it was read or
    // last written.
    virtual void ReadList();
    virtual void WriteList();

private:
    UINT m_nStart;
    CString m_strSectionName;
    CString m_strEntryFormat;
    int m_nSize;
    std::vector<CString> m_files;
    std::vector<CString> m_stored; // the list as the file held it when last read or written
};

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(const char* lpszAppName = nullptr);
    ~CWinApp() override;

    // Set before InitInstance.
    CString m_strAppName;
    const char* m_pszAppName = nullptr;
    const char* m_pszExeName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    char* m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWDEFAULT;
    CWnd* m_pMainWnd = nullptr;
    CDocManager* m_pDocManager = nullptr;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    std::vector<std::string> m_argv; // the arguments after the program name

    virtual BOOL InitInstance();
    // The message loop; idle passes run whenever no message is waiting. Returns ExitInstance's result.
    virtual int Run();
    // One idle pass (lCount counts the passes since the last message); TRUE asks for another.
    virtual BOOL OnIdle(LONG lCount);
    virtual int ExitInstance();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);

    // Templates and documents.
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(const char* lpszFileName);
    virtual void AddToRecentFileList(const char* lpszPathName);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);

    // Profile settings in the default initialisation file ($XDG_CONFIG_HOME/<program>.ini).
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    CString GetProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszDefault = nullptr);
    BOOL WriteProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszValue);

    // Command line and shell.
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    void EnableShellOpen();
    // Registers the templates' file types with the desktop: a MIME type per file type and a desktop entry
    // that starts this program with the shell switch, in the user's data folder; files are rewritten only
    // when their content differs. When a program is installed with a desktop entry of this name (in the
    // system's data folders), nothing is written, and an entry the registration wrote earlier (for this or
    // another executable) is taken away with its MIME types and icons: the installed program keeps the type.
    void RegisterShellFileTypes(BOOL bCompat = FALSE);
    // The desktop entry the program is installed with (a whole [Desktop Entry] file) and the icon resource
    // its Icon key names: when set, the registration writes this entry with this executable and the file
    // types in its Exec and MimeType lines, and the icon's pictures into the user's hicolor theme.
    const char* m_pszDesktopEntry = nullptr;
    UINT m_nIDDesktopIcon = 0;
    // The MIME type file the program is installed with (a whole shared-mime-info document): when set, a
    // file type it defines is registered with that definition as it stands, and the template's icon goes
    // into the user's hicolor theme under the icon name the definition gives.
    const char* m_pszMimeInfo = nullptr;
    void Enable3dControlsStatic() {}

    // Resources.
    HCURSOR LoadCursor(UINT nIDResource, UINT nLargeID = 0) const; // nLargeID: the drawing for a scaled screen

    // Loads Qt's own translations (standard buttons, edit menus) for an ISO 639 language ("de").
    BOOL LoadQtTranslations(const char* pszLanguage);

    // The framework's handlers of the standard commands.
    void OnFileNew();
    void OnFileOpen();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Runs idle passes until OnIdle asks for no more or a message arrives (for the loop and for tests).
    void RunIdle();
    // Processes every pending event and posted message, with idle passes in between, until nothing is left.
    void PumpMessages();

private:
    void OnAppExit();
    void UnregisterShellFileTypes();
    // The DDE service name that shell open uses (the program name).
    CString GetShellServiceName() const;
    BOOL OnOpenRecentFile(UINT nID);
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    BOOL m_bShellOpen = FALSE;
    BOOL StartShellServer();
    // Ends the open-request service of StartShellServer (its socket file goes); ExitInstance calls it.
    void StopShellServer();
    BOOL HandOverToRunningInstance(const char* lpszFileName);
    friend int AfxWinMain(int argc, char* argv[]);
    friend struct AfxShellServer;
    friend void AfxTermForTesting();

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
// The application's main window (null before InitInstance made it and after it is gone).
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
const char* AfxGetAppName();
// The framework's entry: the program's main() returns AfxWinMain(argc, argv). Makes the Qt application,
// runs InitInstance, the message loop and ExitInstance (ExitInstance also after a failed InitInstance).
int AfxWinMain(int argc, char* argv[]);
// Ends the program from outside its menu, as a termination signal (SIGTERM, SIGHUP, SIGINT) and the session
// manager's end of the session do: every open modal dialog, message box and pop-up menu ends as Cancel, and
// the main window closes as at File > Exit once the message loop is back at its outermost level. With
// bInteract (a session manager that allows it, and no modal loop open) the close runs at once and may ask,
// and FALSE means that the user kept the program open. Otherwise nobody is asked: every box is answered with
// the choice that keeps things as they are (No, Cancel) without being shown, its text going to standard error.
BOOL AfxEndSession(BOOL bInteract);
// True while the program ends without anyone to ask: an unattended end of the session, or a lost display.
bool AfxSessionEndsUnattended();

// Sets up the framework for a test program with its own Qt application: the event bridge, no loop.
void AfxInitForTesting(CWinApp* pApp, int argc = 0, char* argv[] = nullptr);
void AfxTermForTesting();

// The path of the default initialisation file.
CString AfxGetProfileFilePath();
