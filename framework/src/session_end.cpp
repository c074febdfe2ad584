// Ending the program from outside its menu: a termination signal, the session manager's end of the session,
// or the loss of the display.
//
// Signals reach the event loop through a pipe (the handler only writes the signal's number into it). Every
// modal loop open then ends as Cancel; once the loop is back at its outermost level the main window closes
// as at File > Exit. Unattended (a signal, or a session manager that allows no interaction) nobody is asked:
// every box is answered with the choice that keeps things as they are, its text goes to standard error.
//
// When the display goes, Qt's X connection layer prints "The X11 connection broke" and ends the process
// with exit(): no event is delivered any more, and what exit() destroys afterwards (Qt's and our statics,
// with widgets still alive) is not safe to run. The message comes through Qt's message handler before the
// exit, on the user-interface thread, with everything still intact: there each document runs its close
// step without windows, the application its shut-down, and the process ends at once with status 1.
#include "session_end.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include "afxmsgs.h"
#include "cdoctemplate.h"
#include "cdocument.h"
#include "cwinapp.h"
#include "cwnd.h"
#include "inputwait.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kRetryMs = 10;

int s_signalPipe[2] = {-1, -1};
bool s_bEnding = false;
bool s_bUnattended = false;
bool s_bDisplayLost = false;
bool s_bLoopRunning = false;
bool s_bStarting = false;
bool s_bClosed = false;
QtMessageHandler s_previousHandler = nullptr;

void OnSignal(int signo) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    (void)!write(s_signalPipe[1], &byte, 1);
    errno = saved;
}

const char* SignalName(int signo) {
    switch (signo) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    default:
        return "a signal";
    }
}

// Every modal loop and pop-up ends as Cancel: dialogs and boxes are rejected, menus closed, a drag dropped.
void CancelModalLoops() {
    QDrag::cancel();
    for (int guard = 0; guard < 100 && QApplication::activePopupWidget(); ++guard)
        QApplication::activePopupWidget()->close();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
}

// True while any loop inside the outermost one is open, or a handler waits: the close must not run under it.
// The outermost loop is the framework's message loop once it runs; before it, the start is still going on.
// Without the framework's loop (a test that pumps the events itself) it is the caller's.
bool InsideNestedLoop() {
    const int outermost = s_bLoopRunning ? 1 : 0;
    return s_bStarting || QThread::currentThread()->loopLevel() > outermost || CInputDiscardingWait::IsWaiting();
}

// The close as at File > Exit; FALSE when the program stays open (a refusal, only when someone was asked).
BOOL CloseMainWindow() {
    CWnd* pMain = AfxGetMainWnd();
    if (!pMain) {
        // Without a main window nothing else ends the loop.
        QCoreApplication::exit(0);
        return TRUE;
    }
    pMain->SendMessage(WM_CLOSE);
    return AfxGetMainWnd() ? FALSE : TRUE;
}

void FinishEnd() {
    if (!s_bEnding)
        return;
    if (InsideNestedLoop()) {
        // Whatever opened since (a box after a cancelled dialog) ends too.
        CancelModalLoops();
        QTimer::singleShot(kRetryMs, &FinishEnd);
        return;
    }
    s_bClosed = CloseMainWindow();
    if (!s_bClosed && s_bUnattended) {
        // Nobody could have kept it open: whatever refused, the documents close and the window goes.
        std::fprintf(stderr, "%s: a window refused to close; the program closes all the same.\n", AfxGetAppName());
        if (CWinApp* app = AfxGetApp())
            app->CloseAllDocuments(TRUE);
        if (CWnd* pMain = AfxGetMainWnd())
            pMain->DestroyWindow();
        s_bClosed = TRUE;
    }
    // Closed, the program ends with its loop; kept open (only someone who was asked can), it goes on.
    s_bEnding = false;
    s_bUnattended = false;
}

// The X connection of the application, when it runs on X and the connection has failed.
bool XConnectionBroken() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    // libxcb is loaded with Qt's X plugin; the program itself does not link it.
    using HasError = int (*)(xcb_connection_t*);
    static auto hasError = reinterpret_cast<HasError>(dlsym(RTLD_DEFAULT, "xcb_connection_has_error"));
    return hasError && hasError(x11->connection()) != 0;
}

void EndWithoutDisplay() {
    s_bDisplayLost = true;
    std::fprintf(stderr, "%s: the display is gone; the open files are saved and closed.\n", AfxGetAppName());
    if (CWinApp* app = AfxGetApp()) {
        for (POSITION pos = app->GetFirstDocTemplatePosition(); pos;) {
            CDocTemplate* pTemplate = app->GetNextDocTemplate(pos);
            for (POSITION docPos = pTemplate->GetFirstDocPosition(); docPos;)
                if (CDocument* pDoc = pTemplate->GetNextDoc(docPos))
                    pDoc->OnDisplayLost();
        }
        app->ExitInstance();
    }
    std::fflush(nullptr);
    _exit(1);
}

void MessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (s_previousHandler)
        s_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    const QCoreApplication* app = QCoreApplication::instance();
    if (s_bDisplayLost || !app || QThread::currentThread() != app->thread())
        return;
    // Qt's words before it ends the process; a failed connection counts as well, whatever Qt says.
    if (message.startsWith(QLatin1String("The X11 connection broke")) || XConnectionBroken())
        EndWithoutDisplay();
}

} // namespace

void AfxInstallSessionEnd() {
    if (s_signalPipe[0] >= 0 || !QCoreApplication::instance())
        return;
    s_previousHandler = qInstallMessageHandler(&MessageHandler);
    if (pipe2(s_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "%s: no pipe for signals (%s); SIGTERM ends the program without closing its files.\n",
                     AfxGetAppName(), std::strerror(errno));
        s_signalPipe[0] = s_signalPipe[1] = -1;
    } else {
        auto* notifier = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, [] {
            unsigned char byte = 0;
            while (read(s_signalPipe[0], &byte, 1) == 1) {
                if (s_bEnding)
                    continue;
                std::fprintf(stderr, "%s: %s received; the open files are saved and closed as at File > Exit.\n",
                             AfxGetAppName(), SignalName(byte));
                AfxEndSession(FALSE);
            }
        });
        struct sigaction action {};
        action.sa_handler = &OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signo : kSignals)
            sigaction(signo, &action, nullptr);
    }
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(gui, &QGuiApplication::commitDataRequest, [](QSessionManager& manager) {
            // Asking is allowed only after the session manager has granted it.
            if (!AfxEndSession(manager.allowsInteraction()))
                manager.cancel();
        });
        // The session is saved by closing: there is no state to restore at the next log-in.
        QObject::connect(gui, &QGuiApplication::saveStateRequest,
                         [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); });
    }
}

void AfxSetMessageLoopRunning(bool bRunning) {
    s_bLoopRunning = bRunning;
}

void AfxSetStarting(bool bStarting) {
    s_bStarting = bStarting;
}

bool AfxIsStarting() {
    return s_bStarting;
}

BOOL AfxEndSession(BOOL bInteract) {
    if (s_bEnding)
        return TRUE;
    s_bEnding = true;
    s_bUnattended = !bInteract;
    CancelModalLoops();
    if (bInteract && !InsideNestedLoop()) {
        // The session manager waits for the answer: the close runs now, and someone may keep the program open.
        FinishEnd();
        return s_bClosed;
    }
    // The cancelled loops unwind first; then the close. Nobody can be asked meanwhile.
    s_bUnattended = true;
    QTimer::singleShot(0, &FinishEnd);
    return TRUE;
}

bool AfxSessionEndsUnattended() {
    return (s_bEnding && s_bUnattended) || s_bDisplayLost;
}
