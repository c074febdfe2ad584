// The program as main() starts it, on one control file, inside a benchmark's own process.
#pragma once

#include <string>
#include <vector>

#include "cframewnd.h"
#include "lcfview.h"
#include "tolvane.h"

class Program {
public:
    explicit Program(const std::string& path) : m_args{"tolvane", path} {
        for (std::string& a : m_args) m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
        AfxInitForTesting(&m_app, 2, m_argv.data());
    }
    ~Program() {
        if (m_bStarted) {
            if (m_app.m_pMainWnd) m_app.m_pMainWnd->SendMessage(WM_CLOSE);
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
    void Pump() { m_app.PumpMessages(); }

private:
    CTolvaneApp m_app;
    std::vector<std::string> m_args;
    std::vector<char*> m_argv;
    bool m_bStarted = false;
};
