// Start-up in its order and shut-down after every kind of start, on real control files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app_session.h"
#include "cframewnd.h"
#include "control_files.h"
#include "dde.h"
#include "helpstate.h"
#include "lcfdoc.h"
#include "lcfview.h"
#include "mainfrm.h"
#include "module.h"
#include "resource.h"
#include "resource_module.h"
#include "rmapi.h"

namespace {

// Whether the store is initialised: a call on a handle that was never opened says which.
bool StoreInitialised() {
    return RM_CloseLCF(0x7FFFFFF0u) != RM_E_NOTINIT;
}

// GetNextDocTemplate moves pos on by itself and leaves it null after the last template, so the
// loop needs no step of its own. List order and repeated IDs are kept; an application without
// templates gives an empty list.
std::vector<UINT> TemplateIds(CWinApp& app) {
    std::vector<UINT> ids;
    for (POSITION pos = app.GetFirstDocTemplatePosition(); pos;)
        ids.push_back(app.GetNextDocTemplate(pos)->GetResourceID());
    return ids;
}

TEST(StartUp, WithoutAFileShowsTheMainWindowWithNoDocument) {
    AppSession session;
    // A failed ASSERT leaves the test at once; the session's destructor then runs End() itself,
    // because the start was marked but the end was not.
    ASSERT_TRUE(session.Start());
    EXPECT_TRUE(session.m_boxes.empty());
    CMainFrame* pMain = session.MainFrame();
    ASSERT_NE(pMain, nullptr);
    EXPECT_TRUE(pMain->IsWindowVisible());
    EXPECT_EQ(session.ActiveChild(), nullptr) << "no empty document is made";
    EXPECT_EQ(gAppInstance, session.m_app.m_hInstance);

    // Order and repeats count here. IDR_LCFFORMTYPE stands twice, so IDs alone cannot tell those
    // two templates apart, and the global and licence templates are compared by pointer below.
    EXPECT_EQ(TemplateIds(session.m_app), (std::vector<UINT>{IDR_LCFTYPE, IDR_LCFFORMTYPE, IDR_LCFFORMTYPE}));
    ASSERT_NE(session.m_app.m_pGlobalTemplate, nullptr);
    ASSERT_NE(session.m_app.m_pLicenseTemplate, nullptr);
    EXPECT_NE(session.m_app.m_pGlobalTemplate, session.m_app.m_pLicenseTemplate);

    // The bars: the toolbar from resource 100 and the status bar's five panes.
    auto* pToolBar = dynamic_cast<CToolBar*>(pMain->GetDlgItem(AFX_IDW_TOOLBAR));
    ASSERT_NE(pToolBar, nullptr);
    EXPECT_GT(pToolBar->GetCount(), 0);
    EXPECT_EQ(pToolBar->GetBarStyle() & (CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC),
              DWORD(CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC));
    auto* pStatusBar = dynamic_cast<CStatusBar*>(pMain->GetDlgItem(AFX_IDW_STATUS_BAR));
    ASSERT_NE(pStatusBar, nullptr);
    ASSERT_EQ(pStatusBar->GetCount(), 6);
    const UINT expected[] = {ID_SEPARATOR,      ID_INDICATOR_LEVEL, ID_INDICATOR_CHANGES,
                             ID_INDICATOR_CAPS, ID_INDICATOR_NUM,   ID_INDICATOR_SCRL};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pStatusBar->GetItemID(i), expected[i]) << "pane " << i;

    // Without this probe the one after End() would prove nothing: it would also hold if the store
    // had never been initialised.
    EXPECT_TRUE(StoreInitialised());
    session.End();
    EXPECT_FALSE(StoreInitialised()) << "shut-down releases the store";
}

TEST(StartUp, WithAControlFileOpensItInATreeView) {
    AppSession session;
    // The session must exist first, since its environment owns the directory. The store is
    // initialised only while the file is made, so Start() still has to initialise it itself.
    const std::string path = MakeAcmeControlFile(session.m_env.dir.path());
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(session.Start({path}));
    EXPECT_TRUE(session.m_boxes.empty());
    auto* pView = session.ActiveViewAs<CLCFView>();
    ASSERT_NE(pView, nullptr);
    CLCFDoc* pDoc = session.ActiveDocument();
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(std::filesystem::path(pDoc->GetPathName().str()), std::filesystem::path(path));
    EXPECT_NE(pDoc->m_hLCF, 0u);
    EXPECT_EQ(pDoc->GetAccessMask(), 0u) << "opening does not log in";
    EXPECT_EQ(pView->GetTreeCtrl().GetItemText(pView->GetTreeCtrl().GetRootItem()), pDoc->GetTitle());
    EXPECT_TRUE(session.MainFrame()->IsWindowVisible());
}

TEST(StartUp, AControlFileThatCannotBeOpenedEndsTheStartWithTheStoresMessage) {
    AppSession session;
    const std::string path = session.m_env.dir / "missing.lcf";
    EXPECT_FALSE(session.Start({path}));
    ASSERT_EQ(session.m_boxes.size(), 1u);
    EXPECT_NE(session.m_boxes[0].text.find("missing.lcf"), std::string::npos) << session.m_boxes[0].text;
    EXPECT_EQ(session.m_boxes[0].type & MB_TYPEMASK, MB_OK);
    EXPECT_EQ(session.m_boxes[0].helpId, 208u);
    EXPECT_EQ(session.m_app.m_pMainWnd, nullptr);
    // A failed start does not release the store by itself; that is left to ExitInstance, which
    // End() runs next.
    EXPECT_TRUE(StoreInitialised());
    session.End();
    EXPECT_FALSE(StoreInitialised()) << "shut-down runs after a failed start too";
}

TEST(StartUp, WithoutAResourceLibraryOneBoxNamesTheLastLibraryTried) {
    AppSession session;
    // The program as if installed alone in an empty directory: a module of its own there.
    const std::string bin = session.m_env.dir / "bin";
    std::filesystem::create_directories(bin);
    // Libraries are looked for beside the module, and a copy in bin has no resource library next
    // to it, unlike the original in the build folder.
    std::filesystem::copy_file(std::string(TOLVANE_BIN_DIR) + "/libnetuser.so", bin + "/tolvane");
    HMODULE hModule = LoadLibraryA((bin + "/tolvane").c_str());
    ASSERT_NE(hModule, nullptr);
    // Has to be set before Start(), which puts it over the application's own handle just before
    // InitInstance runs.
    session.m_hInstance = hModule;
    // Initialised beforehand, so that shut-down can be seen to release it.
    ASSERT_EQ(RM_Initialize(RM_INTERFACE_VERSION), 0);

    EXPECT_FALSE(session.Start());
    ASSERT_EQ(session.m_boxes.size(), 1u);
    const std::string head = "Unable to load the user interface resource library:\r\n" + bin + "/QvrENU4.dll\r\n";
    EXPECT_EQ(session.m_boxes[0].text.substr(0, head.size()), head) << session.m_boxes[0].text;
    EXPECT_GT(session.m_boxes[0].text.size(), head.size()) << "the system's text follows";
    EXPECT_EQ(session.m_boxes[0].type, MB_OK);
    EXPECT_EQ(session.m_boxes[0].helpId, 0u);
    EXPECT_EQ(session.m_app.m_pMainWnd, nullptr);
    EXPECT_TRUE(TemplateIds(session.m_app).empty()) << "nothing after the loader ran";

    session.End();
    EXPECT_FALSE(StoreInitialised());
    FreeLibrary(hModule);
}

// A copy of a resource library with its first `what` bytes replaced by as many X: with "QVRS", the magic of
// its resource table, the table is damaged; with "QvrResources", the name of its table's symbol, it has no
// table. The file stays a sound library that loads as data.
void PlantDamagedLibrary(const std::string& from, const std::string& to, const std::string& what) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = bytes.find(what);
    ASSERT_NE(at, std::string::npos);
    // An equal number of bytes goes in, "QVRS" becoming "XXXX", so nothing behind it moves and
    // offsets inside the library stay right.
    bytes.replace(at, what.size(), std::string(what.size(), 'X'));
    // The temporary stream closes at the end of the statement, so the copy is written out before
    // the caller loads anything.
    std::ofstream(to, std::ios::binary) << bytes;
}

// A library with a damaged resource table is passed over like a missing one; when no other is left, one box
// names it and the start ends with a failure status.
TEST(StartUp, ALibraryWithADamagedResourceTableIsPassedOverOrNamed) {
    // damage holds the bytes overwritten in the German library, english tells whether a sound
    // English one lies beside it, and started is the result expected from Start(). The first row
    // shows the fallback; the other two leave nothing to fall back to.
    struct Case {
        const char* what;
        const char* damage;
        bool english;
        bool started;
    } const cases[] = {{"German damaged, English sound", "QVRS", true, true},
                       {"German damaged alone", "QVRS", false, false},
                       {"German without a table alone", "QvrResources", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppSession session;
        const std::string bin = session.m_env.dir / "bin";
        std::filesystem::create_directories(bin);
        std::filesystem::copy_file(std::string(TOLVANE_BIN_DIR) + "/libnetuser.so", bin + "/tolvane");
        PlantDamagedLibrary(std::string(TOLVANE_BIN_DIR) + "/QvrDEU4.dll", bin + "/QvrDEU4.dll", c.damage);
        if (c.english)
            std::filesystem::copy_file(std::string(TOLVANE_BIN_DIR) + "/QvrENU4.dll", bin + "/QvrENU4.dll");
        HMODULE hModule = LoadLibraryA((bin + "/tolvane").c_str());
        ASSERT_NE(hModule, nullptr);
        session.m_hInstance = hModule;
        EXPECT_EQ(session.Start({"-l1031"}), c.started);
        if (c.started) {
            EXPECT_TRUE(session.m_boxes.empty());
            ASSERT_NE(session.MainFrame(), nullptr);
            CString file;
            file.LoadString(ID_FILE_OPEN);
            EXPECT_NE(file.str().find("Open an existing"), std::string::npos) << "English texts: " << file.str();
            EXPECT_EQ(session.End(), 0);
        } else {
            ASSERT_EQ(session.m_boxes.size(), 1u);
            const std::string& text = session.m_boxes[0].text;
            EXPECT_NE(text.find(bin + "/QvrDEU4.dll"), std::string::npos) << text;
            // Both kinds of damage, the broken magic and the missing symbol, give this same
            // reason.
            EXPECT_NE(text.find("resource table is missing or damaged"), std::string::npos) << text;
            EXPECT_EQ(session.m_app.m_pMainWnd, nullptr);
            EXPECT_NE(session.End(), 0) << "the exit status tells the failure";
        }
        // The framework's resource handle is cleared before the module goes, so that the next pass
        // does not begin with one set in this pass.
        AfxSetResourceHandle(nullptr);
        FreeLibrary(hModule);
    }
}

// The reader's side of a help conversation, served by the test.
struct FakeReader {
    // Serves both DDE instances of the test. A non-null answer to XTYP_CONNECT accepts the
    // conversation; DDEML sends XTYP_DISCONNECT to the partner of the side that disconnects, so an
    // end made by the client is counted through the server's instance.
    static HDDEDATA Callback(UINT uType, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
        if (uType == XTYP_CONNECT)
            return reinterpret_cast<HDDEDATA>(1);
        if (uType == XTYP_DISCONNECT)
            ++s_nDisconnects;
        return nullptr;
    }
    static int s_nDisconnects;
};
int FakeReader::s_nDisconnects = 0;

TEST(ShutDown, EndsTheHelpConversationAndTheDdeInstance) {
    AppSession session;
    ASSERT_TRUE(session.Start());

    // Must be 0 going in: DdeInitialize takes any other value as an existing instance to be
    // changed.
    DWORD idServer = 0;
    ASSERT_EQ(DdeInitializeA(&idServer, FakeReader::Callback, APPCLASS_STANDARD, 0), DMLERR_NO_ERROR);
    HSZ hszService = DdeCreateStringHandleA(idServer, "Velmor HELP", CP_WINANSI);
    ASSERT_NE(DdeNameService(idServer, hszService, nullptr, DNS_REGISTER), nullptr);

    // The help client as a first help request leaves it.
    ASSERT_EQ(DdeInitializeA(&idInst, FakeReader::Callback, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
    bHelpInitialized = TRUE;
    // String handles belong to the instance that made them, so the client needs its own for the
    // name the server already has.
    HSZ hszClientService = DdeCreateStringHandleA(idInst, "Velmor HELP", CP_WINANSI);
    HSZ hszTopic = DdeCreateStringHandleA(idInst, "System", CP_WINANSI);
    s_hConvSys = DdeConnect(idInst, hszClientService, hszTopic, nullptr);
    ASSERT_NE(s_hConvSys, nullptr);
    // Kept because shut-down sets idInst to 0, and the old number is needed to show that the
    // instance itself has ended.
    const DWORD idClient = idInst;

    FakeReader::s_nDisconnects = 0;
    session.End();
    EXPECT_EQ(idInst, 0u);
    EXPECT_FALSE(bHelpInitialized);
    EXPECT_EQ(s_hConvSys, nullptr);
    EXPECT_EQ(DdeCreateStringHandleA(idClient, "x", CP_WINANSI), nullptr) << "the client instance is gone";
    // The notice may reach the server's instance only after End() has returned. The loop waits at
    // most 20 times and stops at the first disconnect, so a lost one fails the test instead of
    // hanging it.
    for (int i = 0; i < 20 && FakeReader::s_nDisconnects == 0; ++i)
        DdeWaitForActivity(idServer, 100);
    EXPECT_EQ(FakeReader::s_nDisconnects, 1) << "the reader saw the conversation end";

    DdeUninitialize(idServer);
}

} // namespace

// The store's refusals speak the language of the resource library the program loaded.
TEST(StoreLanguage, FollowsTheLanguageOfTheResourceLibrary) {
    // The expected message is before, the path and after joined: with -l1033, "Control file ",
    // then the path of missing.lcf, then " does not exist."
    const struct {
        const char* option;
        const char* before;
        const char* after;
    } rows[] = {{"-l1031", "Die Steuerdatei ", " gibt es nicht."}, {"-l1033", "Control file ", " does not exist."}};
    for (const auto& row : rows) {
        AppSession session;
        ASSERT_TRUE(session.Start({row.option}));
        const std::string missing = session.m_env.dir.path() + "/missing.lcf";
        HLCF hLCF = 0;
        // Asked of the store directly, without the program's document code, so the language must
        // already have been set by Start().
        EXPECT_EQ(RM_OpenLCFA(missing.c_str(), &hLCF), RM_E_IO) << row.option;
        const char* text = RM_GetErrorA();
        EXPECT_EQ(std::string(text ? text : ""), row.before + missing + row.after) << row.option;
        session.End();
    }
}
