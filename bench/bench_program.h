// The program as main() starts it, on one control file, inside a benchmark's own process.
#pragma once

#include <QTabBar>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_files.h"
#include "cframewnd.h"
#include "lcfdoc.h"
#include "lcfview.h"
#include "msgbox.h"
#include "resource.h"
#include "rmadmin.h"
#include "tolvane.h"

class Program {
public:
    explicit Program(const std::string& path) : m_args{"tolvane", path} {
        for (std::string& a : m_args)
            m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
        AfxInitForTesting(&m_app, 2, m_argv.data());
    }
    ~Program() {
        if (m_bStarted) {
            if (m_app.m_pMainWnd)
                m_app.m_pMainWnd->SendMessage(WM_CLOSE);
            m_app.PumpMessages();
            m_app.ExitInstance();
        }
        AfxTermForTesting();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    BOOL Start() {
        m_bStarted = true;
        return m_app.InitInstance();
    }
    CLCFView* TreeView() {
        auto* pMain = dynamic_cast<CMDIFrameWnd*>(m_app.m_pMainWnd);
        CMDIChildWnd* pChild = pMain ? pMain->MDIGetActive() : nullptr;
        return pChild ? dynamic_cast<CLCFView*>(pChild->GetActiveView()) : nullptr;
    }
    QWidget* MainWidget() const { return m_app.m_pMainWnd ? m_app.m_pMainWnd->GetWidget() : nullptr; }
    CWnd* MainWnd() const { return m_app.m_pMainWnd; }
    void Pump() { m_app.PumpMessages(); }
    // Picks a view-by mode on the view's tab strip, as a click on its tab does; FALSE when the view has none.
    BOOL ChooseMode(CLCFView* pView, int nMode) {
        CWnd* pTabs = pView->GetDlgItem(IDC_VIEWBY);
        auto* pBar = pTabs ? pTabs->GetWidget()->findChild<QTabBar*>() : nullptr;
        if (!pBar)
            return FALSE;
        pBar->setCurrentIndex(nMode);
        Pump();
        return pView->GetViewBy() == nMode;
    }

private:
    CTolvaneApp m_app;
    std::vector<std::string> m_args;
    std::vector<char*> m_argv;
    bool m_bStarted = false;
};

// Starts the program on its file and logs in at level 1; the tree view, or null (said on standard error with the
// benchmark's name).
inline CLCFView* StartLoggedIn(Program& program, const char* bench, const std::string& path) {
    if (!program.Start() || !program.TreeView()) {
        std::fprintf(stderr, "%s: the program did not open %s\n", bench, path.c_str());
        return nullptr;
    }
    CLCFView* pView = program.TreeView();
    if (pView->GetDocument()->LcfLogin(1, kBenchAdminPassword) != 0) {
        std::fprintf(stderr, "%s: the login failed: %s\n", bench, RM_GetErrorA());
        return nullptr;
    }
    return pView;
}

// Answers every question (the delete question) with Yes; any other box is said on standard error and counted in
// nOtherBoxes, which the benchmark then treats as a failure.
inline void AnswerQuestionsYes(const char* bench, int& nOtherBoxes) {
    AfxSetMessageBoxHook([bench, &nOtherBoxes](const MessageBoxShown& box) {
        if ((box.type & MB_TYPEMASK) == MB_YESNO)
            return IDYES;
        std::fprintf(stderr, "%s: unexpected message: %s\n", bench, box.text.c_str());
        ++nOtherBoxes;
        return IDOK;
    });
}

// Every directory the program writes to (registry, profile, file types, DDE) in the benchmark's own.
inline void IsolateEnvironment(const std::string& dir) {
    for (const char* name : {"config", "data", "runtime"})
        std::filesystem::create_directories(dir + "/" + name);
    std::filesystem::permissions(dir + "/runtime", std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir + "/runtime").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}
