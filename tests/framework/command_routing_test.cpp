// Message maps, command routing, enabling, send and post, idle passes, child-frame closing.
#include <QAction>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>

#include "framework_fixture.h"

namespace {

// Sends commands and messages through an MDI set of main frame, child frame, document, view and
// application, and checks which handler answers and when. Handlers leave a word in the shared
// g_log, so its content and order are the evidence. The fixture's SetUp empties the log, then
// builds the main frame, the template, a document and its view, in that order. A test then sends,
// posts or triggers something, calls Pump where the effect is queued, and compares the log.
// Several command ids are mapped by more than one class on purpose, so that the log shows who was
// asked first.
std::vector<std::string> g_log;
// The state OnUpdateGuarded reports for kGuarded. It is file-wide so that a test can flip it
// without reaching into the view, and SetUp sets it back to false so that no test inherits it.
bool g_enableGuarded = false;

const UINT kGuarded = 110;
const UINT kLogMessage = WM_USER + 1;
const UINT kSendAndPost = WM_USER + 2;

// Maps 101 and 102, which the child frame and the main frame map as well. A single "doc" in the
// log therefore shows that the document came before both frames.
class RouteDoc : public CDocument {
    DECLARE_DYNCREATE(RouteDoc)
public:
    void OnDoc() { g_log.push_back("doc"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(RouteDoc, CDocument)
BEGIN_MESSAGE_MAP(RouteDoc, CDocument)
ON_COMMAND(101, &RouteDoc::OnDoc)
ON_COMMAND(102, &RouteDoc::OnDoc)
END_MESSAGE_MAP()

class RouteBaseView : public CView {
    DECLARE_DYNAMIC(RouteBaseView)
public:
    // Mapped to 100 and 105. RouteView maps 100 again but not 105, so for a RouteView only 105
    // ends up here.
    void OnBase() { g_log.push_back("base"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNAMIC(RouteBaseView, CView)
BEGIN_MESSAGE_MAP(RouteBaseView, CView)
ON_COMMAND(100, &RouteBaseView::OnBase)
ON_COMMAND(105, &RouteBaseView::OnBase)
END_MESSAGE_MAP()

class RouteView : public RouteBaseView {
    DECLARE_DYNCREATE(RouteView)
public:
    void OnView() { g_log.push_back("view"); }
    void OnGuarded() { g_log.push_back("guarded"); }
    void OnUpdateGuarded(CCmdUI* pCmdUI) { pCmdUI->Enable(g_enableGuarded); }
    // The sender marks the origin in WPARAM: 1 stands for posted, and other values are logged as
    // sent.
    LRESULT OnLog(WPARAM w, LPARAM) {
        g_log.push_back(w == 1 ? "posted" : "sent");
        return 0;
    }
    // Posts before it sends, so that plain calling order would log "posted" first. The expected
    // log is "sent", "handler end", "posted", because the posted message has to wait until this
    // handler has returned.
    LRESULT OnSendAndPost(WPARAM, LPARAM) {
        PostMessage(kLogMessage, 1);
        SendMessage(kLogMessage, 2);
        g_log.push_back("handler end");
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(RouteView, RouteBaseView)
BEGIN_MESSAGE_MAP(RouteView, RouteBaseView)
ON_COMMAND(100, &RouteView::OnView)
ON_COMMAND(kGuarded, &RouteView::OnGuarded)
ON_UPDATE_COMMAND_UI(kGuarded, &RouteView::OnUpdateGuarded)
ON_MESSAGE(kLogMessage, &RouteView::OnLog)
ON_MESSAGE(kSendAndPost, &RouteView::OnSendAndPost)
END_MESSAGE_MAP()

class RouteChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(RouteChild)
public:
    void OnChild() { g_log.push_back("child"); }
    // Logs the request and does not call the base class, so the frame stays open. The close test
    // relies on this when it checks that the window still exists.
    void OnClose() { g_log.push_back("close request"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(RouteChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(RouteChild, CMDIChildWnd)
ON_WM_CLOSE()
ON_COMMAND(101, &RouteChild::OnChild)
ON_COMMAND(102, &RouteChild::OnChild)
ON_COMMAND(103, &RouteChild::OnChild)
END_MESSAGE_MAP()

class RouteMain : public CMDIFrameWnd {
    DECLARE_DYNCREATE(RouteMain)
public:
    void OnMain() { g_log.push_back("main"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(RouteMain, CMDIFrameWnd)
BEGIN_MESSAGE_MAP(RouteMain, CMDIFrameWnd)
ON_COMMAND(101, &RouteMain::OnMain)
ON_COMMAND(102, &RouteMain::OnMain)
ON_COMMAND(103, &RouteMain::OnMain)
ON_COMMAND(104, &RouteMain::OnMain)
END_MESSAGE_MAP()

class RouteApp : public RecordingApp {
public:
    // Mapped to 104 and 106. The main frame also has 104 and must win it, while 106 has no other
    // handler and must travel the whole route to the application.
    void OnApp() { g_log.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(RouteApp, RecordingApp)
ON_COMMAND(104, &RouteApp::OnApp)
ON_COMMAND(106, &RouteApp::OnApp)
END_MESSAGE_MAP()

class CommandRoutingTest : public FrameworkTest {
protected:
    // The object must derive from RecordingApp, because App() casts m_pApp to that type without a
    // check.
    CWinApp* NewApp() override { return new RouteApp; }
    // The frame must exist before the document is opened, since the child frame is placed in it.
    // The view is fetched through a named POSITION because GetNextView advances the variable it is
    // given. The closing Pump lets start-up messages and idle work run before a test begins.
    void SetUp() override {
        FrameworkTest::SetUp();
        g_log.clear();
        g_enableGuarded = false;
        m_main = MakeMainFrame<RouteMain>();
        m_template =
            new CMultiDocTemplate(2, RUNTIME_CLASS(RouteDoc), RUNTIME_CLASS(RouteChild), RUNTIME_CLASS(RouteView));
        m_pApp->AddDocTemplate(m_template);
        m_doc = m_template->OpenDocumentFile(nullptr);
        ASSERT_NE(m_doc, nullptr);
        POSITION pos = m_doc->GetFirstViewPosition();
        m_view = m_doc->GetNextView(pos);
        ASSERT_NE(m_view, nullptr);
        Pump();
    }
    RecordingApp& App() { return *static_cast<RecordingApp*>(m_pApp.get()); }

    RouteMain* m_main = nullptr;
    CMultiDocTemplate* m_template = nullptr;
    CDocument* m_doc = nullptr;
    CView* m_view = nullptr;
};

TEST_F(CommandRoutingTest, CommandsRouteViewDocumentChildFrameMainFrameApplication) {
    struct Case {
        UINT id;
        const char* handler;
    };
    // Each command is handled by the targets from its handler on down; the first in routing order wins.
    const Case cases[] = {{100, "view"}, {101, "doc"}, {102, "doc"}, {103, "child"}, {104, "main"}, {106, "app"}};
    for (const Case& c : cases) {
        g_log.clear();
        // SendMessage returns after the handler has run, so the log can be compared without a
        // Pump.
        m_main->SendMessage(WM_COMMAND, c.id, 0);
        EXPECT_EQ(g_log, std::vector<std::string>{c.handler}) << "command " << c.id;
    }
}

TEST_F(CommandRoutingTest, DerivedMapEntriesWinAndUnhandledOnesChainToTheBase) {
    m_main->SendMessage(WM_COMMAND, 100, 0);
    m_main->SendMessage(WM_COMMAND, 105, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"view", "base"}));
}

// Fires one command from five sources, first disabled and then enabled. Each source must give no
// log entry in the first round and exactly one in the second, which also catches a command that is
// delivered twice.
TEST_F(CommandRoutingTest, DisabledCommandRunsFromNoSource) {
    CToolBar bar;
    ASSERT_TRUE(bar.Create(m_main));
    ASSERT_TRUE(bar.LoadToolBar(1));
    auto* menuBar = static_cast<QMainWindow*>(m_main->GetWidget())->menuBar();
    QAction* menuItem = nullptr;
    // Looks only at the entries directly inside the top-level menus, and recognises the item by
    // the command id stored as a property on its action.
    for (QAction* top : menuBar->actions())
        if (top->menu())
            for (QAction* a : top->menu()->actions())
                if (a->property("afxCommandId").toUInt() == kGuarded)
                    menuItem = a;
    ASSERT_NE(menuItem, nullptr);

    struct Source {
        const char* name;
        std::function<void()> fire;
    };
    const Source sources[] = {
        {"menu", [&] { menuItem->trigger(); }},
        {"accelerator", [&] { QTest::keyClick(m_main->GetWidget(), Qt::Key_G, Qt::ControlModifier); }},
        {"toolbar", [&] { bar.ClickButton(kGuarded); }},
        {"posted to the frame", [&] { m_main->PostMessage(WM_COMMAND, kGuarded, 0); }},
        {"posted to the view", [&] { m_view->PostMessage(WM_COMMAND, kGuarded, 0); }},
    };
    for (bool enabled : {false, true}) {
        g_enableGuarded = enabled;
        // The message has no effect of its own. It gives the loop something to process, so that an
        // idle pass follows and the button picks up the changed flag.
        m_main->PostMessage(WM_NULL);
        Pump(); // the idle pass after the message brings the toolbar up to date
        EXPECT_EQ(bar.IsButtonEnabled(kGuarded), enabled);
        for (const Source& s : sources) {
            g_log.clear();
            s.fire();
            // Needed for the sources that post. Without it their command would still be queued
            // when the log is checked, and would run during the next source's turn.
            Pump();
            EXPECT_EQ(g_log.size(), enabled ? 1u : 0u) << s.name << (enabled ? " enabled" : " disabled");
        }
    }
}

TEST_F(CommandRoutingTest, SentMessageRunsAtOncePostedOneAfterTheCurrentMessage) {
    m_view->SendMessage(kSendAndPost);
    EXPECT_EQ(g_log, (std::vector<std::string>{"sent", "handler end"}));
    Pump();
    EXPECT_EQ(g_log, (std::vector<std::string>{"sent", "handler end", "posted"}));
}

// With busyPasses at 3 the counter must run 0, 1, 2, 3 after one message. With 0 the list must be
// exactly 0, 1. Both halves clear the record first, so that passes from SetUp or the first half do
// not count.
TEST_F(CommandRoutingTest, IdlePassesCountFromZeroAfterEachMessageWhileMoreAreWanted) {
    App().busyPasses = 3;
    App().idlePasses.clear();
    m_view->PostMessage(kLogMessage, 1);
    Pump();
    // Has to stop the test when it fails, because the next check reads up to begin() + 4.
    ASSERT_GE(App().idlePasses.size(), 4u);
    EXPECT_EQ(std::vector<LONG>(App().idlePasses.begin(), App().idlePasses.begin() + 4),
              (std::vector<LONG>{0, 1, 2, 3}));
    App().idlePasses.clear();
    App().busyPasses = 0;
    m_view->PostMessage(kLogMessage, 1);
    Pump();
    EXPECT_EQ(App().idlePasses, (std::vector<LONG>{0, 1}));
}

// Closes the child frame by two routes, the Qt close call and the Close entry of the system menu,
// found by its shortcut. Each must produce one "close request" and leave the frame in place.
TEST_F(CommandRoutingTest, ChildFrameCloseBoxAndSystemMenuOnlyAskTheFrame) {
    CFrameWnd* child = m_view->GetParentFrame();
    auto* sub = qobject_cast<QMdiSubWindow*>(child->GetWidget());
    ASSERT_NE(sub, nullptr);
    sub->close();
    Pump();
    QAction* close = nullptr;
    for (QAction* a : sub->systemMenu()->actions())
        if (a->shortcut() == QKeySequence(QKeySequence::Close))
            close = a;
    ASSERT_NE(close, nullptr);
    close->trigger();
    Pump();
    EXPECT_EQ(g_log, (std::vector<std::string>{"close request", "close request"}));
    EXPECT_TRUE(IsWindow(child->m_hWnd));
}

TEST_F(CommandRoutingTest, NewWindowOpensAFurtherViewThroughTheDocumentsTemplate) {
    m_main->SendMessage(WM_COMMAND, ID_WINDOW_NEW, 0);
    Pump();
    ASSERT_EQ(m_doc->GetViewCount(), 2);
    POSITION pos = m_doc->GetFirstViewPosition();
    CView* first = m_doc->GetNextView(pos);
    CView* second = m_doc->GetNextView(pos);
    EXPECT_TRUE(second->IsKindOf(RUNTIME_CLASS(RouteView)));
    EXPECT_NE(first->GetParentFrame(), second->GetParentFrame());
    // Closing one frame the framework's way leaves the document open in the other.
    second->GetParentFrame()->CFrameWnd::OnClose();
    Pump();
    EXPECT_EQ(m_doc->GetViewCount(), 1);
}

TEST_F(CommandRoutingTest, ContextMenuShowsTheEnablingAndPostsTheChosenCommand) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(1));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    for (bool enabled : {false, true}) {
        g_enableGuarded = enabled;
        g_log.clear();
        PopupMenuShown seen;
        // The hook stands in for a person: it keeps what the menu would have shown and picks
        // kGuarded, even in the round where that entry is disabled. The disabled choice must then
        // leave the log empty after Pump.
        AfxSetPopupMenuHook([&](const PopupMenuShown& s) {
            seen = s;
            return kGuarded;
        });
        ASSERT_TRUE(popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 40, 50, m_main));
        // The command arrives after the menu has gone, through the ordinary routing.
        EXPECT_TRUE(g_log.empty());
        Pump();
        EXPECT_EQ(g_log.size(), enabled ? 1u : 0u);
        EXPECT_EQ(seen.point.x, 40);
        EXPECT_EQ(seen.point.y, 50);
        ASSERT_EQ(seen.items.size(), 3u);
        EXPECT_EQ(seen.items[0].id, kGuarded);
        EXPECT_EQ(seen.items[0].enabled, enabled);
        EXPECT_EQ(seen.items[0].text, "&Guarded\tCtrl+G");
        EXPECT_FALSE(seen.items[1].enabled) << "a command nobody handles is disabled";
    }
}

} // namespace
