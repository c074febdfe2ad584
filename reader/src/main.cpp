// velmorhelp: the infobase reader that shows the program's help. Started by the program with "-VelmorHelp"
// and "-C<settings key>", it serves help commands over DDE and keeps running until its window is closed.
// "--register" only records it as the program that opens infobases, then ends.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string>

#include "module.h"
#include "pathsplit.h"
#include "reader_service.h"
#include "reader_window.h"
#include "rmapi.h"

namespace {

std::string ExecutablePath() {
    char path[MAX_PATH] = {};
    return GetModuleFileNameA(nullptr, path, sizeof path) ? std::string(path) : std::string();
}

std::string DirectoryOf(const std::string& path) {
    char dir[MAX_PATH] = {};
    SplitPath(path.c_str(), nullptr, 0, dir, sizeof dir, nullptr, 0, nullptr, 0);
    return dir;
}

} // namespace

int main(int argc, char** argv) {
    std::string settingsKey;
    bool registerOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-C", 2) == 0 && argv[i][2] != '\0')
            settingsKey = argv[i] + 2;
        else if (std::strcmp(argv[i], "--register") == 0)
            registerOnly = true;
        // "-VelmorHelp" says a program started the reader for its help; it changes nothing here.
    }
    const std::string self = ExecutablePath();
    RegisterReader(self);
    if (registerOnly)
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmor Help"));
    QApplication::setQuitOnLastWindowClosed(true);
    if (RM_Initialize(RM_INTERFACE_VERSION) != RM_OK) {
        std::fprintf(stderr, "velmorhelp: the rights store could not be initialised.\n");
        return 1;
    }
    int rc = 0;
    {
        ReaderWindow window(DirectoryOf(self), settingsKey);
        ReaderService service(window);
        if (!service.Start()) {
            std::fprintf(stderr, service.InUse() ? "velmorhelp: another reader serves help already.\n"
                                                 : "velmorhelp: help cannot be served: its socket folder could not be "
                                                   "used.\n");
            rc = 1;
        } else {
            window.show();
            rc = QApplication::exec();
        }
    }
    RM_Terminate();
    return rc;
}
