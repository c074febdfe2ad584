// The program of the lifecycle test: a whole start through AfxWinMain, with an application that notes each
// call the framework makes in the file "calls" of the directory given as its second argument. Its first
// argument is "run" for a start that succeeds and "fail" for one whose InitInstance fails. The exit status
// is AfxWinMain's result.
#include <fstream>
#include <string>

#include "afxwin.h"

namespace {

class LifecycleApp : public CWinApp {
public:
    LifecycleApp(bool bInitOk, std::string dir) : m_bInitOk(bInitOk), m_dir(std::move(dir)) {}
    BOOL InitInstance() override {
        Note("init");
        return m_bInitOk;
    }
    BOOL OnIdle(LONG lCount) override {
        Note("idle " + std::to_string(lCount));
        if (lCount == 1)
            PostQuitMessage(0);
        return CWinApp::OnIdle(lCount);
    }
    int ExitInstance() override {
        Note("exit");
        CWinApp::ExitInstance();
        return 3;
    }

private:
    void Note(const std::string& what) { std::ofstream(m_dir + "/calls", std::ios::app) << what << "\n"; }

    bool m_bInitOk;
    std::string m_dir;
};

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3)
        return 2;
    LifecycleApp app(std::string(argv[1]) == "run", argv[2]);
    char name[] = "lifecycle";
    char* appArgv[] = {name, nullptr};
    return AfxWinMain(1, appArgv);
}
