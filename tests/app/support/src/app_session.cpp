#include "app_session.h"

#include <QApplication>
#include <QCursor>

#include "childfrm.h"
#include "cview.h"
#include "lcfdoc.h"
#include "mainfrm.h"

void EnsureQtApplication() {
    if (QApplication::instance())
        return;
    // Static because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "tolvane-test";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: windows of every test are made under it.
    new QApplication(argc, argv);
}

AppSession::AppSession() {
    EnsureQtApplication();
    m_previousHook = AfxSetMessageBoxHook([this](const MessageBoxShown& box) {
        m_boxes.push_back(box);
        return m_answer(box);
    });
}

AppSession::~AppSession() {
    // Covers a test that left early through an ASSERT; m_bEnded prevents a second ExitInstance.
    if (m_bStarted && !m_bEnded)
        End();
    AfxTermForTesting();
    // The hook captures this session, so it must not outlive it.
    AfxSetMessageBoxHook(m_previousHook);
}

BOOL AppSession::Start(const std::vector<std::string>& args) {
    m_args = {"tolvane"};
    m_args.insert(m_args.end(), args.begin(), args.end());
    m_argv.clear();
    for (std::string& a : m_args)
        m_argv.push_back(a.data());
    m_argv.push_back(nullptr);
    AfxInitForTesting(&m_app, int(m_args.size()), m_argv.data());
    if (m_hInstance)
        m_app.m_hInstance = m_hInstance;
    m_bStarted = true;
    // The pointer where a new process has it, away from every window: one left by an earlier test over the
    // place of a toolbar button would show that button's prompt in the new window.
    QCursor::setPos(0, 0);
    const BOOL bStarted = m_app.InitInstance();
    if (!bStarted && m_app.m_pMainWnd)
        m_app.m_pMainWnd->DestroyWindow();
    Pump();
    return bStarted;
}

int AppSession::End() {
    if (m_app.m_pMainWnd) {
        m_app.m_pMainWnd->SendMessage(WM_CLOSE);
        Pump();
    }
    m_bEnded = true;
    return m_app.ExitInstance();
}

void AppSession::Pump() {
    m_app.PumpMessages();
}

CMainFrame* AppSession::MainFrame() const {
    return dynamic_cast<CMainFrame*>(m_app.m_pMainWnd);
}

CChildFrame* AppSession::ActiveChild() const {
    CMainFrame* pMain = MainFrame();
    return pMain ? dynamic_cast<CChildFrame*>(pMain->MDIGetActive()) : nullptr;
}

CView* AppSession::ActiveView() const {
    CChildFrame* pChild = ActiveChild();
    return pChild ? pChild->GetActiveView() : nullptr;
}

CLCFDoc* AppSession::ActiveDocument() const {
    CView* pView = ActiveView();
    return pView ? dynamic_cast<CLCFDoc*>(pView->GetDocument()) : nullptr;
}
