// Help requests in the running program, answered by stand-in readers: which topic each request sends, how the
// program finds or starts a reader, and what happens while it waits for one.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <sstream>

#include "app_session.h"
#include "cdialog.h"
#include "cframewnd.h"
#include "childfrm.h"
#include "control_files.h"
#include "dde_wire.h"
#include "helpstate.h"
#include "lcfdoc.h"
#include "lcfview.h"
#include "licenseview.h"
#include "mainfrm.h"
#include "module.h"
#include "msgbox.h"
#include "nfohelp.h"
#include "reader_doubles.h"
#include "resource.h"
#include "test_env.h"

namespace {

// The topic request of a command the reader got.
std::string RequestOf(const std::string& command) {
    // Both searches run from the end, so the closing NUL and any bar in the file path do no harm:
    // [Help("/x/Help.NFL|TRUE|en/contents")] gives en/contents. A command without either mark
    // comes back whole, so a failed comparison shows what really arrived.
    const size_t bar = command.rfind('|');
    const size_t end = command.rfind("\")]");
    return bar == std::string::npos || end == std::string::npos ? command : command.substr(bar + 1, end - bar - 1);
}

// Runs the action on the next modal dialog once it shows, then closes the dialog.
void OnNextModal(std::function<void(QWidget*)> action) {
    // The caller blocks inside the modal dialog, so this has to be armed before the dialog opens.
    // The timer then fires from the dialog's own event loop, every 10 ms until a modal widget is
    // up.
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action]() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        // Stopped before the action runs: a help request handles events while it waits, and
        // another tick would press the key a second time. The timer is inside its own signal here,
        // hence deleteLater rather than delete.
        timer->stop();
        timer->deleteLater();
        action(w);
        if (auto* d = qobject_cast<QDialog*>(w))
            d->done(QDialog::Rejected);
    });
    timer->start(10);
}

// F1 on the dialog's focused control (the dialog itself while none of its controls has the focus yet).
void PressF1(QWidget* dialog) {
    // The focus may be nowhere or in another window, and a key sent there would ask for a
    // different topic. Only the dialog or one of its descendants is accepted; otherwise the dialog
    // gets the key.
    QWidget* f = QApplication::focusWidget();
    QTest::keyClick(f && (f == dialog || dialog->isAncestorOf(f)) ? f : dialog, Qt::Key_F1);
}

} // namespace

class HelpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = MakeAcmeControlFile(m_session.m_env.dir.path());
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(m_session.Start({path}));
        m_pMain = m_session.MainFrame();
        ASSERT_NE(m_pMain, nullptr);
    }
    void TearDown() override {
        EndReader(ReaderPartnerPid());
        NFOHelpExit();
    }

    // Builds the editor frame straight from the licence template, without going through a menu
    // command. The edit ID is set on the document before the frame and its view exist. The result
    // is null if the new frame's active view is of another class, so callers check it.
    CLicenseView* OpenEditor() {
        CLCFDoc* pDoc = m_session.ActiveDocument();
        pDoc->m_dwEditLicenseID = 0;
        CDocTemplate* pTemplate = m_session.m_app.m_pLicenseTemplate;
        CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDoc, nullptr);
        pTemplate->InitialUpdateFrame(pFrame, pDoc, TRUE);
        m_session.Pump();
        return dynamic_cast<CLicenseView*>(pFrame->GetActiveView());
    }

    // Walks the document's views rather than taking the active one, because an open licence editor
    // is a view of the same document. GetNextView moves pos on, and the loop stops at the first
    // tree view; null means there is none.
    CLCFView* TreeView() {
        CLCFView* pView = nullptr;
        POSITION pos = m_session.ActiveDocument()->GetFirstViewPosition();
        while (pos && !pView)
            pView = dynamic_cast<CLCFView*>(m_session.ActiveDocument()->GetNextView(pos));
        return pView;
    }
    QWidget* TreeWidget() { return TreeView()->GetDlgItem(IDC_TREE)->GetWidget(); }

    // The NUL that ends the command is part of what the reader receives. It is added as a
    // one-character string because a literal "\0" would be read as empty text and add nothing.
    std::string ExpectedCommand(const std::string& request) const {
        return "[Help(\"" + std::string(TOLVANE_BIN_DIR) + "/Help.NFL|TRUE|" + request + "\")]" + std::string(1, '\0');
    }

    AppSession m_session;
    CMainFrame* m_pMain = nullptr;
};

// Sends F1 from each control that is visible, enabled and reachable by Tab, and expects the
// editor's topic from every one.
TEST_F(HelpClientTest, F1InTheLicenceEditorSendsItsTopicWhicheverControlHasTheFocus) {
    FakeReader reader;
    ASSERT_TRUE(reader.Serving());
    ASSERT_EQ(m_session.ActiveDocument()->LcfLogin(1, kAdminPassword), 0); // every field takes the focus
    CLicenseView* pView = OpenEditor();
    ASSERT_NE(pView, nullptr);
    std::vector<QWidget*> controls;
    for (QWidget* w : pView->GetWidget()->findChildren<QWidget*>())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            controls.push_back(w);
    // Guards against a hollow pass: with an empty list the loop below would check nothing.
    ASSERT_GE(controls.size(), 3u);
    for (QWidget* w : controls) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_F1);
        ASSERT_FALSE(reader.m_commands.empty());
        EXPECT_EQ(reader.m_commands.back(), ExpectedCommand("en/licence-editor")) << w->metaObject()->className();
    }
    // The commands are not cleared between keys, so equal counts mean that no key press sent two
    // requests or none.
    EXPECT_EQ(reader.m_commands.size(), controls.size());
    // One conversation served every request.
    EXPECT_EQ(reader.m_nConnections, 1);
}

// Each row is one way to ask and the topic it must send. The rows run in order in one session
// against one reader, so every row has to leave the program as the next one needs it.
TEST_F(HelpClientTest, EachWayOfAskingSendsItsTopic) {
    FakeReader reader;
    ASSERT_TRUE(reader.Serving());
    const struct {
        const char* what;
        std::function<void()> ask;
        const char* request;
    } rows[] = {
        {"F1 in the tree",
         [&] {
             TreeWidget()->setFocus();
             QTest::keyClick(TreeWidget(), Qt::Key_F1);
         },
         "en/tree-view"},
        {"Shift+F1, then a click in the tree",
         [&] {
             QTest::keyClick(TreeWidget(), Qt::Key_F1, Qt::ShiftModifier);
             // A widget with a focus proxy hands its input to another widget, so the click goes to
             // the proxy where there is one.
             QTest::mouseClick(TreeWidget()->focusProxy() ? TreeWidget()->focusProxy() : TreeWidget(), Qt::LeftButton);
         },
         "en/tree-view"},
        {"Shift+F1, then a command",
         [&] {
             QTest::keyClick(TreeWidget(), Qt::Key_F1, Qt::ShiftModifier);
             m_pMain->SendMessage(WM_COMMAND, ID_LICENSE_NEW);
         },
         "en/new-licence"},
        {"Help Topics", [&] { m_pMain->SendMessage(WM_COMMAND, ID_HELP_FINDER); }, "en/contents"},
        {"the contents command", [&] { m_pMain->WinHelp(0, HELP_CONTENTS); }, "en/contents"},
        {"the main frame's own context", [&] { m_pMain->WinHelp(HID_BASE_RESOURCE + IDR_MAINFRAME); }, "en/contents"},
        {"F1 in a message box",
         [&] {
             // An empty hook lets a real message box open, which OnNextModal needs to find. The
             // call returns the hook that was set before, and it is put back once the box has
             // closed.
             MessageBoxHook hook = AfxSetMessageBoxHook({});
             OnNextModal(PressF1);
             AfxMessageBox(IDS_VALUE_REQUIRED, MB_OK);
             AfxSetMessageBoxHook(hook);
         },
         "en/contents"},
        {"F1 in the open dialog",
         [&] {
             CFileDialog dlg(TRUE);
             OnNextModal(PressF1);
             dlg.DoModal();
         },
         "en/open-dialog"},
        {"F1 in the add-infobase file dialog",
         [&] {
             CFileDialog dlg(TRUE, "nfo", nullptr, OFN_ALLOWMULTISELECT);
             // Set before DoModal, this replaces the dialog's usual topic: the plain open dialog
             // in the row above sends en/open-dialog.
             dlg.m_nIDHelp = IDH_ADDNFO_DIALOG;
             OnNextModal(PressF1);
             dlg.DoModal();
         },
         "en/add-infobases-dialog"},
    };
    for (const auto& r : rows) {
        // Emptied before each row, so a count of exactly one below rules out both a lost request
        // and a doubled one.
        reader.m_commands.clear();
        r.ask();
        m_session.Pump();
        ASSERT_EQ(reader.m_commands.size(), 1u) << r.what;
        EXPECT_EQ(RequestOf(reader.m_commands[0]), r.request) << r.what;
        // A help mode left on would turn the next row's click or command into a request of its
        // own.
        EXPECT_FALSE(m_pMain->m_bHelpMode) << r.what;
    }
}

TEST_F(HelpClientTest, TheNoticeBarAndItsButtonSendTheNoticeBarTopic) {
    FakeReader reader;
    ASSERT_TRUE(reader.Serving());
    // Another program changes the file; a second later the user touches the tree and the bar shows.
    const std::string lcf = m_session.ActiveDocument()->GetPathName().str();
    const std::string command =
        std::string(TOLVANE_BIN_DIR) + "/lcftool attach '" + lcf + "' --licence Warehouse --user carol >/dev/null 2>&1";
    // The change comes from a separate process, so the program can learn of it only through the
    // file. The password goes in through standard input, and 0 means the tool succeeded.
    ASSERT_EQ(test_env::RunWithInputLine(command, kAdminPassword), 0);
    usleep(1100 * 1000);
    TreeWidget()->setFocus();
    // Shift alone counts as input to the tree but neither moves the selection nor asks for help.
    QTest::keyClick(TreeWidget(), Qt::Key_Shift);
    m_session.Pump();
    auto* pFrame = DYNAMIC_DOWNCAST(CMDIChildWnd, TreeView()->GetParentFrame());
    ASSERT_NE(pFrame, nullptr);
    ASSERT_TRUE(pFrame->IsNoticeBarShown());
    auto* bar = pFrame->GetWidget()->findChild<QFrame*>("AfxNoticeBar");
    ASSERT_NE(bar, nullptr);
    auto* label = bar->findChild<QLabel*>();
    auto* button = bar->findChild<QPushButton*>();
    ASSERT_TRUE(label && button);
    const struct {
        const char* what;
        std::function<void()> ask;
        const char* request;
    } rows[] = {
        {"F1 on the Reload button",
         [&] {
             button->setFocus();
             QTest::keyClick(button, Qt::Key_F1);
         },
         "en/notice-bar"},
        {"Shift+F1, then a click on the bar's text",
         [&] {
             QTest::keyClick(TreeWidget(), Qt::Key_F1, Qt::ShiftModifier);
             QTest::mouseClick(label, Qt::LeftButton);
         },
         "en/notice-bar"},
        {"Shift+F1, then a click on the Reload button",
         [&] {
             QTest::keyClick(TreeWidget(), Qt::Key_F1, Qt::ShiftModifier);
             QTest::mouseClick(button, Qt::LeftButton);
         },
         "en/notice-bar"},
        {"F1 in the tree below the bar",
         [&] {
             TreeWidget()->setFocus();
             QTest::keyClick(TreeWidget(), Qt::Key_F1);
         },
         "en/tree-view"},
        {"Reload's command in Shift+F1 mode",
         [&] {
             QTest::keyClick(TreeWidget(), Qt::Key_F1, Qt::ShiftModifier);
             m_pMain->SendMessage(WM_COMMAND, ID_EDIT_RELOAD);
         },
         "en/reload"},
    };
    for (const auto& r : rows) {
        reader.m_commands.clear();
        r.ask();
        m_session.Pump();
        ASSERT_EQ(reader.m_commands.size(), 1u) << r.what;
        EXPECT_EQ(RequestOf(reader.m_commands[0]), r.request) << r.what;
        EXPECT_FALSE(m_pMain->m_bHelpMode) << r.what;
        // Asking for help reloads nothing: the bar stays until Reload runs.
        EXPECT_TRUE(pFrame->IsNoticeBarShown()) << r.what;
    }
}

// Goes through registrations that lead to no serving reader. The marker file tells whether the
// script was run at all, which separates a reader that was not started from one that started and
// ended.
TEST_F(HelpClientTest, WithoutAReaderTheRequestIsDroppedSilently) {
    VelmorHelpSetStartWait(30000);
    TempDir bin;
    const std::string marker = bin / "started";
    const std::string script = "#!/bin/sh\ntouch '" + marker + "'\n";
    test_env::WriteFile(bin / "velmorhelp", script);
    chmod((bin / "velmorhelp").c_str(), 0755);
    // The script's folder comes first in PATH, so a look-up of the bare name would find and run
    // it, and the marker would give that away.
    ScopedEnv path("PATH", bin.path() + ":" + (getenv("PATH") ? getenv("PATH") : ""));
    const struct {
        const char* what;
        std::string value; // "" : no reader registered
        bool started;
    } rows[] = {
        {"no reader registered", "", false},
        {"a reader that does not exist", bin / "missing/velmorhelp", false},
        {"a bare name, never looked up through PATH", "velmorhelp", false},
        {"a reader that ends at once, before it serves", bin / "velmorhelp", true},
    };
    for (const auto& r : rows) {
        std::filesystem::remove(marker);
        // Nothing takes a registration back between rows, so the row without one has to come
        // first.
        if (!r.value.empty())
            RegisterReaderValue(r.value);
        QElapsedTimer timer;
        timer.start();
        m_pMain->WinHelp(HID_BASE_RESOURCE + IDD_LCFVIEW);
        EXPECT_EQ(s_hConvSys, nullptr) << r.what;
        EXPECT_TRUE(m_session.m_boxes.empty()) << r.what;
        EXPECT_EQ(std::filesystem::exists(marker), r.started) << r.what;
        // The wait for a started reader ends when it exits, long before the 30 seconds.
        EXPECT_LT(timer.elapsed(), 15000) << r.what;
    }
    // The next request tries again from the top.
    FakeReader reader;
    // The script that ends at once is still registered here, but a reader is now serving, so the
    // request reaches it without a start.
    m_pMain->WinHelp(HID_BASE_RESOURCE + IDD_LCFVIEW);
    EXPECT_EQ(reader.m_commands.size(), 1u);
}

// A reader that is there but hung: its socket takes the connection and nobody answers. Help gives up after the
// execute time-out without starting a second reader (which would only be refused the service).
TEST_F(HelpClientTest, AReaderThatTakesTheConnectionButDoesNotAnswerIsUnreachable) {
    VelmorHelpSetStartWait(30000);
    TempDir bin;
    const std::string marker = bin / "started";
    test_env::WriteFile(bin / "velmorhelp", "#!/bin/sh\ntouch '" + marker + "'\n");
    chmod((bin / "velmorhelp").c_str(), 0755);
    RegisterReaderValue(bin / "velmorhelp");
    using namespace platform_detail::dde;
    // The socket is bound at the very path where the program looks for the reader's service.
    const std::string path = SocketDirectory() + "/" + SocketFileName("Velmor HELP");
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The kernel completes connections to a listening socket by itself, so the program connects
    // although accept is never called here. The backlog of 4 has room for both rounds.
    ASSERT_EQ(listen(listener, 4), 0);
    // The second round shows that the failed request left nothing behind: it again gives up in
    // under 2 seconds, far below the 30-second start wait, and again starts no reader.
    for (int round = 0; round < 2; ++round) {
        QElapsedTimer timer;
        timer.start();
        m_pMain->WinHelp(HID_BASE_RESOURCE + IDD_LCFVIEW);
        EXPECT_LT(timer.elapsed(), 2000) << "round " << round;
        EXPECT_EQ(s_hConvSys, nullptr);
        EXPECT_FALSE(std::filesystem::exists(marker)) << "no second reader is started";
        EXPECT_TRUE(m_session.m_boxes.empty());
    }
    close(listener);
    // Closing the socket leaves its file in place, and a later bind to the same path would fail on
    // it.
    unlink(path.c_str());
}

// The reader would answer only after 5000 ms, so a request that returns in under 4500 ms must have
// ended by its own time-out. The timer at 200 ms falls inside that wait and can fire only if the
// program handles events meanwhile.
TEST_F(HelpClientTest, AReaderThatNeverAnswersEndsTheRequestAndInputMeanwhileIsDropped) {
    SilentReader reader(5000);
    ASSERT_TRUE(reader.Serving());
    CLicenseView* pView = OpenEditor();
    ASSERT_NE(pView, nullptr);
    auto* name = qobject_cast<QLineEdit*>(pView->GetDlgItem(IDC_LICENSE_NAME)->GetWidget());
    ASSERT_NE(name, nullptr);
    name->setFocus();
    const QString before = name->text();
    bool fired = false;
    // While the program waits: typing, a click and a posted close command.
    QTimer::singleShot(200, [&] {
        fired = true;
        QTest::keyClicks(name, "xyz");
        QTest::mouseClick(name, Qt::LeftButton);
        m_pMain->PostMessage(WM_COMMAND, ID_FILE_CLOSEVIEW);
    });
    QElapsedTimer timer;
    timer.start();
    m_pMain->WinHelp(HID_BASE_RESOURCE + IDD_LICENSEVIEW);
    const qint64 elapsed = timer.elapsed();
    EXPECT_TRUE(fired); // the program kept handling its events meanwhile
    EXPECT_EQ(reader.Commands(), 1);
    EXPECT_LT(elapsed, 4500); // the request ended with its time-out, not with the reader's late answer
    EXPECT_EQ(name->text(), before);
    // Typing and clicks are dropped, but a posted command is kept: the editor is still active
    // right after the request, and the close takes effect in the Pump that follows.
    EXPECT_EQ(m_session.ActiveView(), pView); // the close waited
    m_session.Pump();
    EXPECT_NE(m_session.ActiveView(), pView); // and ran after the request
}

TEST_F(HelpClientTest, HelpAskedForAgainWhileARequestWaitsIsDropped) {
    // A reader that starts but never serves: the program waits for it (shortened here) and gives up.
    VelmorHelpSetStartWait(1500);
    TempDir bin;
    const std::string started = bin / "started";
    // The shell writes its process ID and then becomes sleep through exec, so the ID stays valid
    // for ending it. Appending with >> gives a second reader a line of its own, which the count at
    // the end would show.
    test_env::WriteFile(bin / "reader", "#!/bin/sh\necho $$ >> '" + started + "'\nexec sleep 20\n");
    chmod((bin / "reader").c_str(), 0755);
    RegisterReaderValue(bin / "reader");
    bool fired = false;
    // Armed before the F1 below, which blocks until the start wait of 1500 ms is over; 300 ms
    // lands within it.
    QTimer::singleShot(300, [&] {
        fired = true;
        QTest::keyClick(TreeWidget(), Qt::Key_F1);             // dropped with the rest of the input
        m_pMain->WinHelp(HID_BASE_RESOURCE + IDD_LICENSEVIEW); // dropped: a request is being handled
    });
    TreeWidget()->setFocus();
    QTest::keyClick(TreeWidget(), Qt::Key_F1);
    m_session.Pump();
    EXPECT_TRUE(fired);
    EXPECT_EQ(s_hConvSys, nullptr);
    std::istringstream pids(test_env::ReadFile(started));
    std::vector<pid_t> readers;
    for (pid_t pid; pids >> pid;)
        readers.push_back(pid);
    // Every reader found is ended before the count is checked, so a surplus one does not sleep on
    // after a failure.
    for (pid_t pid : readers)
        EndReader(pid);
    EXPECT_EQ(readers.size(), 1u); // one request started one reader
}

// The capture and the help mode are both confirmed to be on together first, so it is WinHelp that
// ends them, and the request itself must still go out.
TEST_F(HelpClientTest, HelpEndsTrackingModesAndTheContextHelpMode) {
    FakeReader reader;
    CWnd* pTree = TreeView();
    pTree->SetCapture();
    m_pMain->SendMessage(WM_COMMAND, ID_CONTEXT_HELP);
    ASSERT_TRUE(m_pMain->m_bHelpMode);
    ASSERT_EQ(CWnd::GetCapture(), pTree);
    m_pMain->WinHelp(HID_BASE_COMMAND + ID_FILE_OPEN);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_FALSE(m_pMain->m_bHelpMode);
    ASSERT_EQ(reader.m_commands.size(), 1u);
    EXPECT_EQ(RequestOf(reader.m_commands[0]), "en/file-open");
}

// Uses no fixture because the instance handle has to be replaced before the session starts. The
// first request is made without Help.NFL in the folder and the second after it was created, so the
// program must look for the file anew for each request, even within one conversation.
TEST(HelpInfobase, TheCommandNamesHelpNflBesideTheProgramElseTheBareName) {
    AppSession session;
    // The program as if installed in a folder of its own, with its English resources beside it.
    const std::string bin = session.m_env.dir / "bin";
    std::filesystem::create_directories(bin);
    // A copy of the program's library takes the program's place, so that the loaded module's path
    // lies in the new folder and Help.NFL is looked for there.
    std::filesystem::copy_file(std::string(TOLVANE_BIN_DIR) + "/libnetuser.so", bin + "/tolvane");
    std::filesystem::copy_file(std::string(TOLVANE_BIN_DIR) + "/QvrENU4.dll", bin + "/QvrENU4.dll");
    HMODULE hModule = LoadLibraryA((bin + "/tolvane").c_str());
    ASSERT_NE(hModule, nullptr);
    session.m_hInstance = hModule;
    ASSERT_TRUE(session.Start());
    FakeReader reader;
    session.MainFrame()->WinHelp(0, HELP_FINDER);
    test_env::WriteFile(bin + "/Help.NFL", "");
    session.MainFrame()->WinHelp(0, HELP_FINDER);
    const std::string nul(1, '\0');
    // Comparing the whole list checks the number and order of the requests too: first the bare
    // name, then the full path.
    EXPECT_EQ(reader.m_commands, (std::vector<std::string>{"[Help(\"VelmorHlp.NFO|TRUE|en/contents\")]" + nul,
                                                           "[Help(\"" + bin + "/Help.NFL|TRUE|en/contents\")]" + nul}));
    // The order matters: the session uses the module as its instance, so the library is freed only
    // after the help client and the session have ended.
    NFOHelpExit();
    session.End();
    FreeLibrary(hModule);
}
