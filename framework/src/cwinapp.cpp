/*
 * Runs the application from start to end: AfxWinMain sets up Qt and the one CWinApp object, calls
 * InitInstance, and then Run turns Qt's event loop with idle passes until it ends. Document
 * commands are passed to a document manager that exists only once a template has been added.
 * Settings and the recent file list live in an ini file that is read again for each request and
 * changed through ini::Update. The shared state is the application pointer, which the CWinApp
 * constructor sets and so must exist before AfxWinMain runs.
 */
#include "cwinapp.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "afx_bridge.h"
#include "cdialog.h"
#include "cdoctemplate.h"
#include "cdocument.h"
#include "cframewnd.h"
#include "cursors.h"
#include "ini_file.h"
#include "message_queue.h"
#include "module.h"
#include "session_end.h"
#include "xdgdirs.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {
CWinApp* s_pApp = nullptr;
// When this is not empty it is used as the settings file in place of the computed path.
std::string s_profilePath;
// Qt does not take ownership of an installed translator, so it must be kept alive here while it is
// in use.
std::vector<std::unique_ptr<QTranslator>> s_translators;
} // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, &CWinApp::OnOpenRecentFile)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

CWinApp* AfxGetApp() {
    return s_pApp;
}
HINSTANCE AfxGetInstanceHandle() {
    return s_pApp ? s_pApp->m_hInstance : nullptr;
}
const char* AfxGetAppName() {
    return s_pApp ? s_pApp->m_pszAppName : "";
}

// Registers itself as the application, so the object constructed last is the one AfxGetApp
// returns. m_pszAppName points into m_strAppName and is valid only as long as that string is not
// changed.
CWinApp::CWinApp(const char* lpszAppName) {
    s_pApp = this;
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        m_pszAppName = m_strAppName;
    }
    m_pDocManager = nullptr;
}

CWinApp::~CWinApp() {
    delete m_pDocManager;
    m_pDocManager = nullptr;
    // Cleared only when it still points here, because another application object may have
    // registered since.
    if (s_pApp == this)
        s_pApp = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

BOOL CWinApp::PreTranslateMessage(MSG*) {
    return FALSE;
}

// TRUE asks for another pass. RunIdle calls with 0, which refreshes the frames and returns TRUE,
// then with 1, which returns FALSE and ends the round.
BOOL CWinApp::OnIdle(LONG lCount) {
    if (lCount <= 0) {
        // First pass: frames refresh their captions and their bars' buttons from the update handlers.
        if (auto* main = dynamic_cast<CFrameWnd*>(m_pMainWnd)) {
            main->OnUpdateCmdUI(main, TRUE);
            // Every child frame's caption follows its document (the caption changes only when it differs).
            if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(main))
                if (CWnd* client = CWnd::FromHandle(mdi->m_hWndMDIClient))
                    for (CWnd* c = client->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
                        if (auto* child = dynamic_cast<CMDIChildWnd*>(c))
                            child->OnUpdateFrameTitle(TRUE);
        }
        return TRUE;
    }
    return FALSE;
}

void CWinApp::RunIdle() {
    // Cleared before the passes, so that a request for idle work made during them is not lost. A
    // message that arrives also ends the passes early, since it goes first.
    AfxClearIdleDue();
    for (LONG n = 0; OnIdle(n); ++n)
        if (!MessageQueue::Instance().IsEmpty())
            break;
}

// Works off events, posted messages and idle passes until none is left, without entering Qt's
// event loop. The limit of 10000 rounds ends it even when handlers keep posting new messages.
void CWinApp::PumpMessages() {
    for (int round = 0; round < 10000; ++round) {
        // processEvents leaves deferred deletions alone when no event loop is running, so they are
        // sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        bool any = false;
        while (AfxProcessOnePostedMessage())
            any = true;
        if (AfxIdleDue()) {
            RunIdle();
            any = true;
        }
        // Handling the last events can post a message or ask for idle work, so both are checked
        // once more before returning.
        if (!any && MessageQueue::Instance().IsEmpty()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (MessageQueue::Instance().IsEmpty() && !AfxIdleDue())
                return;
        }
    }
}

int CWinApp::Run() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // Idle passes run when the loop is about to wait, that is when no message is waiting.
    QMetaObject::Connection c = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this]() {
        if (AfxIdleDue() && MessageQueue::Instance().IsEmpty())
            RunIdle();
    });
    // Closing the last window must not end the loop by itself, so Qt's own rule for that is turned
    // off.
    QApplication::setQuitOnLastWindowClosed(false);
    AfxSetMessageLoopRunning(true);
    QApplication::exec();
    AfxSetMessageLoopRunning(false);
    // The connected function uses this object, so it is cut off before ExitInstance starts to wind
    // things up.
    QObject::disconnect(c);
    return ExitInstance();
}

// Also called after a failed InitInstance, so it must cope with a start that never loaded the
// recent file list; SaveStdProfileSettings checks for that.
int CWinApp::ExitInstance() {
    StopShellServer();
    SaveStdProfileSettings();
    return 0;
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    if (m_pMainWnd)
        m_pMainWnd->WinHelp(dwData, nCmd);
}

BOOL CWinApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- Templates and documents -----------------------------------------------------------------------------

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    // The manager is made with the first template. A program without templates has none, so each
    // method below tests for null.
    if (!m_pDocManager)
        m_pDocManager = new CDocManager;
    m_pDocManager->AddDocTemplate(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const {
    return m_pDocManager ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
    return m_pDocManager ? m_pDocManager->GetNextDocTemplate(pos) : nullptr;
}

CDocument* CWinApp::OpenDocumentFile(const char* lpszFileName) {
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(lpszFileName) : nullptr;
}

BOOL CWinApp::SaveAllModified() {
    // With no manager there is nothing to save, and TRUE lets the caller go on.
    return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments(bEndSession);
}

void CWinApp::OnFileNew() {
    if (m_pDocManager)
        m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen() {
    if (m_pDocManager)
        m_pDocManager->OnFileOpen();
}

void CWinApp::OnAppExit() {
    // Leaving by the menu takes the same way as closing the main window, so its WM_CLOSE handling
    // applies to both.
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID) {
    if (!m_pRecentFileList)
        return FALSE;
    // The list position is the distance from the first ID: ID_FILE_MRU_FILE1 + 2 opens entry 2,
    // the third file. An ID beyond the present entries is refused below.
    int index = int(nID - ID_FILE_MRU_FILE1);
    if (index < 0 || index >= m_pRecentFileList->GetCount())
        return FALSE;
    // A copy is taken because opening a document may reorder the list while the path is still
    // needed. The command counts as handled even when the file does not open.
    CString path = (*m_pRecentFileList)[index];
    // A file that cannot be opened any more leaves the list.
    if (!OpenDocumentFile(path))
        m_pRecentFileList->Remove(index);
    return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pRecentFileList && m_pRecentFileList->GetCount() > 0);
}

// ---- Profile -----------------------------------------------------------------------------------------------

CString AfxGetProfileFilePath() {
    if (!s_profilePath.empty())
        return CString(s_profilePath);
    const char* name = AfxGetApp() && AfxGetApp()->m_pszExeName ? AfxGetApp()->m_pszExeName : "tolvane";
    return CString(XdgConfigHome() + "/" + name + ".ini");
}

namespace {
// The initialisation file, with its folder made when it is missing.
std::string ProfilePath() {
    std::string path = AfxGetProfileFilePath().str();
    size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        MakeDirectories(path.substr(0, slash), 0700);
    return path;
}

// The file is read anew at each call, so changes written by another running program are seen. The
// result of loading is not checked: an entry that is not in doc is simply not found, and the
// caller falls back on its default.
ini::Document ReadProfile() {
    ini::Document doc;
    ini::Load(ProfilePath(), ini::Syntax::Profile, doc);
    return doc;
}
} // namespace

CString CWinApp::GetProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszDefault) {
    const ini::Document doc = ReadProfile();
    const ini::Entry* entry = doc.Find(lpszSection ? lpszSection : "", lpszEntry ? lpszEntry : "");
    return entry ? CString(entry->data) : CString(lpszDefault);
}

// A null value removes the entry.
BOOL CWinApp::WriteProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszValue) {
    const std::string section = lpszSection ? lpszSection : "", name = lpszEntry ? lpszEntry : "";
    // The function given to Update tells whether it changed the document; for a removal that is
    // the answer of Erase. Update's result 0 is success.
    return ini::Update(ProfilePath(), ini::Syntax::Profile, [&](ini::Document& doc) {
               if (!lpszValue)
                   return doc.Erase(section, name);
               doc.Set(section, ini::Entry{name, ini::kText, lpszValue});
               return true;
           }) == 0;
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
    // With 0 no list is made, and the methods that use the list then do nothing.
    if (nMaxMRU == 0)
        return;
    // The start number 0 makes the first entry File1, as the list adds 1 to each position.
    m_pRecentFileList = std::make_unique<CRecentFileList>(0, "Recent File List", "File%d", int(nMaxMRU));
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(const char* lpszPathName) {
    // A path with a line break is not listed: it could not be shown or handed on as one line.
    if (m_pRecentFileList && lpszPathName && *lpszPathName && !std::strpbrk(lpszPathName, "\r\n")) {
        // The list holds each file once, under its canonical path (as given when it does not exist).
        char canonical[PATH_MAX];
        m_pRecentFileList->Add(realpath(lpszPathName, canonical) ? canonical : lpszPathName);
        // Written at once: a second program started now sees the same list.
        m_pRecentFileList->WriteList();
    }
}

CRecentFileList::CRecentFileList(UINT nStart, const char* lpszSection, const char* lpszEntryFormat, int nSize)
    : m_nStart(nStart), m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat), m_nSize(nSize) {}

// Moves or adds a path to the front. With room for three, A, B, C becomes C, A, B after adding C,
// and D, A, B after adding D.
void CRecentFileList::Add(const char* lpszPathName) {
    // Copied first, because the given text may belong to an entry that is erased or moved below.
    CString path(lpszPathName);
    for (size_t i = 0; i < m_files.size(); ++i)
        if (m_files[i] == path) {
            m_files.erase(m_files.begin() + long(i));
            break;
        }
    m_files.insert(m_files.begin(), path);
    if (int(m_files.size()) > m_nSize)
        m_files.resize(size_t(m_nSize));
}

void CRecentFileList::Remove(int nIndex) {
    if (nIndex >= 0 && nIndex < int(m_files.size()))
        m_files.erase(m_files.begin() + nIndex);
}

// Empty or missing entries are skipped and the rest close up: with only File1 and File3 in the
// file, they become positions 0 and 1.
void CRecentFileList::ReadList() {
    m_files.clear();
    const ini::Document doc = ReadProfile();
    for (int i = 0; i < m_nSize; ++i) {
        CString entry;
        entry.Format(m_strEntryFormat, int(m_nStart) + i + 1);
        const ini::Entry* file = doc.Find(m_strSectionName.str(), entry.str());
        if (file && !file->data.empty())
            m_files.push_back(CString(file->data));
    }
    // The state as read is kept so that WriteList can tell whether anything has changed.
    m_stored = m_files;
}

void CRecentFileList::WriteList() {
    if (m_files == m_stored)
        return;
    // Every entry of the list in one update of the file.
    const std::string section = m_strSectionName.str();
    const int error = ini::Update(ProfilePath(), ini::Syntax::Profile, [&](ini::Document& doc) {
        bool changed = false;
        // Runs over all the places, not only the used ones, so that old entries go when the list
        // has become shorter. With four places and two files, File1 and File2 are set, File3 and
        // File4 erased.
        for (int i = 0; i < m_nSize; ++i) {
            CString entry;
            entry.Format(m_strEntryFormat, int(m_nStart) + i + 1);
            if (i < int(m_files.size())) {
                doc.Set(section, ini::Entry{entry.str(), ini::kText, m_files[size_t(i)].str()});
                changed = true;
            } else {
                changed |= doc.Erase(section, entry.str());
            }
        }
        return changed;
    });
    // After a failed write m_stored keeps its old value, so the next call sees a difference and
    // tries again.
    if (error == 0)
        m_stored = m_files;
}

// ---- Resources ----------------------------------------------------------------------------------------------

HCURSOR CWinApp::LoadCursor(UINT nIDResource, UINT nLargeID) const {
    return LoadCursorResourceHandle(nIDResource, nLargeID);
}
BOOL CWinApp::LoadQtTranslations(const char* pszLanguage) {
    if (!pszLanguage || !*pszLanguage || !QCoreApplication::instance())
        return FALSE;
    // The old translators are taken out of Qt before they are destroyed, or Qt would keep pointers
    // to deleted objects. If the new file cannot be loaded the old ones are gone all the same, and
    // the default locale has already changed.
    for (auto& t : s_translators)
        QCoreApplication::removeTranslator(t.get());
    s_translators.clear();
    // Qt's dialogs name file types in the default locale's language (the file dialog's type column);
    // dates and sizes stay in the system's regional format.
    const QLocale language(QString::fromLatin1(pszLanguage));
    // QLocale yields the C locale for a name it does not know; the system's locale is taken then.
    QLocale::setDefault(language.language() == QLocale::C ? QLocale::system() : language);
    auto t = std::make_unique<QTranslator>();
    // qtbase holds the texts of Qt's own dialogs, buttons and edit menus.
    if (!t->load(QStringLiteral("qtbase_") + QString::fromLatin1(pszLanguage),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return FALSE;
    // Moving the unique_ptr afterwards does not move the translator itself, so the pointer given
    // to Qt stays valid.
    QCoreApplication::installTranslator(t.get());
    s_translators.push_back(std::move(t));
    return TRUE;
}

// ---- Start-up -------------------------------------------------------------------------------------------------

namespace {
void SetUpHandles(CWinApp* app, int argc, char* argv[]) {
    // Static because the application keeps bare pointers into both strings, which must outlive
    // this call. A later call overwrites them.
    static std::string s_exeName, s_cmdLine;
    app->m_hInstance = GetModuleHandleA(nullptr);
    s_exeName = argc > 0 && argv && argv[0] ? argv[0] : "tolvane";
    size_t slash = s_exeName.rfind('/');
    if (slash != std::string::npos)
        s_exeName = s_exeName.substr(slash + 1);
    app->m_pszExeName = s_exeName.c_str();
    // A name given to the constructor wins; otherwise the program's file name, without its folder,
    // serves.
    if (!app->m_pszAppName) {
        app->m_strAppName = s_exeName.c_str();
        app->m_pszAppName = app->m_strAppName;
    }
    // The command line after the program's name, as one text; arguments with blanks are quoted.
    s_cmdLine.clear();
    app->m_argv.clear();
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        app->m_argv.push_back(a);
        if (!s_cmdLine.empty())
            s_cmdLine += ' ';
        // m_argv keeps the arguments as they came, while the joined text quotes those with a space
        // or tab: a.txt and my file become a.txt "my file".
        s_cmdLine += a.find_first_of(" \t") == std::string::npos ? a : "\"" + a + "\"";
    }
    app->m_lpCmdLine = s_cmdLine.data();
    app->m_nCmdShow = SW_SHOWDEFAULT;
}
} // namespace

// Does the set-up of AfxWinMain that tests need, but makes no QApplication, does not call
// InitInstance and runs no loop. With argc 0 a made-up program name stands in, which SetUpHandles
// copies, so the local array may go.
void AfxInitForTesting(CWinApp* pApp, int argc, char* argv[]) {
    AfxInstallEventBridge();
    if (pApp) {
        s_pApp = pApp;
        char name[] = "tolvane";
        char* fallback[] = {name, nullptr};
        SetUpHandles(pApp, argc ? argc : 1, argc ? argv : fallback);
    }
}

void AfxTermForTesting() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd)
        app->m_pMainWnd->DestroyWindow();
    if (app) {
        // Messages left by the window's destruction are handled while the document manager still
        // exists.
        app->PumpMessages();
        delete app->m_pDocManager;
        app->m_pDocManager = nullptr;
        // The next test's program serves open requests of its own, in its own runtime folder.
        app->StopShellServer();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {
// Whether the command line only registers or unregisters the file types ("/Register", "/Unregister" and
// their "/RegServer" forms, with "/" or "-"): such a start shows no window, so it needs no display.
bool OnlyRegistration(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // The first character is tested before a + 1 is read, so an empty argument ends here. One
        // match is enough, whatever other arguments are given.
        if ((a[0] == '/' || a[0] == '-') &&
            (strcasecmp(a + 1, "register") == 0 || strcasecmp(a + 1, "regserver") == 0 ||
             strcasecmp(a + 1, "unregister") == 0 || strcasecmp(a + 1, "unregserver") == 0))
            return true;
    }
    return false;
}
} // namespace

int AfxWinMain(int argc, char* argv[]) {
    // A registration from a terminal works without a display too.
    if (OnlyRegistration(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads QT_QPA_PLATFORM while this object is constructed, so the variable has to be set
    // above. A value the user has set is kept.
    QApplication qapp(argc, argv);
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    // The bridge is installed before InitInstance, which may create the first windows.
    AfxInstallEventBridge();
    AfxInstallSessionEnd();
    // Comes after the QApplication, which removes the options meant for Qt from argc and argv; the
    // program's command line then holds only the rest.
    SetUpHandles(app, argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(app->m_pszExeName));
    int code;
    // Marks the time of InitInstance alone. While the program is starting, AfxWaitingSince counts
    // the wait from the program's start.
    AfxSetStarting(true);
    const BOOL bStarted = app->InitInstance();
    AfxSetStarting(false);
    if (!bStarted) {
        // A failed start still ends the framework's way.
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        code = app->ExitInstance();
    } else {
        code = app->Run();
    }
    if (app->m_pMainWnd)
        app->m_pMainWnd->DestroyWindow();
    // Widgets marked for later deletion go while their documents' manager still exists. The second
    // call below removes what deleting the manager has marked in turn, as no event loop runs any
    // more to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete app->m_pDocManager;
    // Set to null because the destructor of the application object deletes the manager too.
    app->m_pDocManager = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
