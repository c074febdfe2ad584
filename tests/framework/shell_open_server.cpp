// The running instance of the shell-open test: serves shell open requests, leaves "ready" in the directory
// given as its argument once it does, writes the first file it is asked to open to "opened" there and ends.
#include <QApplication>
#include <fstream>
#include <string>

#include "afxwin.h"

namespace {

class ShellServerApp : public CWinApp {
public:
    explicit ShellServerApp(std::string dir) : CWinApp("FrameworkTest"), m_dir(std::move(dir)) {}
    CDocument* OpenDocumentFile(const char* lpszFileName) override {
        std::ofstream(m_dir + "/opened") << lpszFileName;
        PostQuitMessage(0);
        static CDocument s_document;
        return &s_document;
    }

private:
    std::string m_dir;
};

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2)
        return 2;
    const std::string dir = argv[1];
    QApplication qtApp(argc, argv);
    ShellServerApp app(dir);
    AfxInitForTesting(&app);
    app.EnableShellOpen();
    CCommandLineInfo nothing;
    nothing.m_nShellCommand = CCommandLineInfo::FileNothing;
    if (!app.ProcessShellCommand(nothing))
        return 1;
    std::ofstream(dir + "/ready") << "ready";
    app.Run();
    AfxTermForTesting();
    return 0;
}
