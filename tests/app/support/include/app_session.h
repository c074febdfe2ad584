// The program run inside a test: its own environment, a real CTolvaneApp started on a command line as
// main() would start it, message boxes recorded and answered, and an orderly end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cview.h"
#include "msgbox.h"
#include "test_dirs.h"
#include "tolvane.h"

class CChildFrame;
class CMainFrame;
class CView;
class CLCFDoc;

class AppSession {
public:
    AppSession();
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    // Runs InitInstance with these arguments after the program's name. After a failed start the main
    // window goes, as the framework does; ExitInstance is left to End().
    BOOL Start(const std::vector<std::string>& args = {});
    // Closes the main window (when there is one) and runs ExitInstance; its result.
    int End();

    // Processes everything posted and pending, with idle passes, until nothing is left.
    void Pump();

    CMainFrame* MainFrame() const;
    CChildFrame* ActiveChild() const;
    CView* ActiveView() const;
    CLCFDoc* ActiveDocument() const;
    template <class T> T* ActiveViewAs() const { return dynamic_cast<T*>(ActiveView()); }

    IsolatedEnvironment m_env;
    CTolvaneApp m_app;
    // Overrides the executable's handle when set: libraries are then looked for beside this module.
    HINSTANCE m_hInstance = nullptr;
    // Every message box shown, in order, and how the next ones are answered.
    std::vector<MessageBoxShown> m_boxes;
    std::function<int(const MessageBoxShown&)> m_answer = [](const MessageBoxShown&) { return IDOK; };

private:
    std::vector<std::string> m_args;
    std::vector<char*> m_argv;
    MessageBoxHook m_previousHook;
    bool m_bStarted = false;
    bool m_bEnded = false;
};

// A Qt application for the whole test program, made on first use.
void EnsureQtApplication();
