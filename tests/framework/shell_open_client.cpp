// The second process of the shell-open queue test: hands each file of the "requests" file in the directory
// given as its argument (one a line) to the running instance, and notes in "results" there, one a line,
// whether it was handed over or opened here.
#include <QApplication>
#include <cstdio>
#include <fstream>
#include <string>

#include "afxwin.h"

namespace {

class ShellClientApp : public CWinApp {
public:
    ShellClientApp() : CWinApp("FrameworkTest") {}
    CDocument* OpenDocumentFile(const char*) override {
        static CDocument s_document;
        return &s_document;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2)
        return 2;
    const std::string dir = argv[1];
    QApplication qtApp(argc, argv);
    ShellClientApp app;
    AfxInitForTesting(&app);
    std::ifstream requests(dir + "/requests");
    std::ofstream results(dir + "/results.tmp");
    for (std::string path; std::getline(requests, path);) {
        app.m_argv = {"/dde", path};
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        results << (app.ProcessShellCommand(info) ? "here" : "handed") << "\n";
    }
    results.close();
    std::rename((dir + "/results.tmp").c_str(), (dir + "/results").c_str());
    AfxTermForTesting();
    return 0;
}
