// bench_tree: how fast the tree view builds the tree of a large control file in each of its three modes,
// against the plain-SQL read of the file's rows; and how long the program takes from its start to the
// shown main window with the sample file, against a bare QMainWindow program started the same way.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_files.h"
#include "bench_plan.h"
#include "bench_program.h"
#include "cframewnd.h"
#include "cview.h"
#include "lcfview.h"
#include "module.h"
#include "stopwatch.h"
#include "tolvane.h"
#include "walks.h"

extern char** environ;

namespace {
constexpr int kBaseLicences = 500, kBaseUsers = 5000, kInfobases = 200;
constexpr int kRepeats = 3;      // each tree is built this often; the best run counts
constexpr int kStartRepeats = 5; // each program is started this often; the best run counts
constexpr const char* kStartupChild = "--startup-child";

std::string ProgramDir() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    return std::filesystem::path(path).parent_path().string();
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long ResidentKilobytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool MakeFiles(const std::string& dir, const std::vector<int>& scales, std::vector<std::string>& paths,
               std::vector<BenchPlan>& plans) {
    std::printf("Making %d infobase files and the control files...\n", kInfobases);
    std::fflush(stdout);
    std::vector<std::string> infobaseFiles = MakeInfobaseFiles(dir, kInfobases);
    if (infobaseFiles.empty())
        return false;
    if (RM_Initialize(RM_INTERFACE_VERSION) != 0)
        return false;
    const std::string seed = dir + "/seed.lcf";
    std::vector<NFOID> identities = MakeSeedFile(seed, infobaseFiles);
    bool bOk = !identities.empty();
    for (size_t i = 0; bOk && i < scales.size(); ++i) {
        plans.push_back(
            MakePlan(kBaseLicences * scales[i], kBaseUsers * scales[i], kInfobases, 42u + unsigned(scales[i])));
        paths.push_back(dir + "/bench" + std::to_string(scales[i]) + "x.lcf");
        std::filesystem::copy_file(seed, paths.back());
        bOk = BuildPlan(paths.back(), plans.back(), identities);
    }
    RM_Terminate(); // the program initialises the store itself
    return bOk;
}

int BenchTrees(const std::string& dir, const std::vector<int>& scales) {
    std::vector<std::string> paths;
    std::vector<BenchPlan> plans;
    if (!MakeFiles(dir, scales, paths, plans))
        return 1;

    std::printf("\n%-5s %11s | %9s | %4s %9s %10s %12s %8s %9s %9s\n", "size", "memberships", "SQL read", "mode",
                "items", "build", "items/s", "vs SQL", "RSS", "peak RSS");
    for (size_t i = 0; i < scales.size(); ++i) {
        std::vector<LicenceRows> rows;
        double sql = -1;
        for (int r = 0; r < kRepeats; ++r) {
            const double ms = WalkThroughSql(paths[i], rows);
            if (ms < 0)
                return 1;
            sql = sql < 0 ? ms : std::min(sql, ms);
        }
        Program program(paths[i]);
        if (!program.Start() || !program.TreeView()) {
            std::fprintf(stderr, "bench_tree: the program did not open %s\n", paths[i].c_str());
            return 1;
        }
        CLCFView* pView = program.TreeView();
        for (int nMode = 0; nMode < 3; ++nMode) {
            pView->m_nViewBy = nMode;
            double best = -1;
            for (int r = 0; r < kRepeats; ++r) {
                Stopwatch watch;
                pView->PopulateTree();
                const double ms = watch.Milliseconds();
                best = best < 0 ? ms : std::min(best, ms);
            }
            const UINT nItems = pView->m_tree.GetCount();
            const std::string size = nMode == 0 ? std::to_string(scales[i]) + "x" : "";
            const std::string memberships = nMode == 0 ? std::to_string(plans[i].Memberships()) : "";
            std::printf("%-5s %11s | %6.1f ms | %4d %9u %7.0f ms %12.0f %7.1fx %6ld MB %6ld MB\n", size.c_str(),
                        memberships.c_str(), sql, nMode, nItems, best, nItems / (best / 1000.0), best / sql,
                        ResidentKilobytes() / 1024, PeakKilobytes() / 1024);
            std::fflush(stdout);
        }
    }
    std::printf("\nbuild: PopulateTree of the whole tree in that mode, best of %d; SQL read: every licence with its\n"
                "users and infobases by plain SQL on the same file, best of %d; vs SQL: build / SQL read (the\n"
                "modes by infobase and by user list each licence under every member of that kind, so they hold\n"
                "and read more rows than the SQL read); RSS after the build and the process's peak so far.\n",
                kRepeats, kRepeats);
    return 0;
}

// ---- Time to the shown main window -------------------------------------------------------------------

// In a child process: the program's start on the file, until its main window is on the screen.
int StartupChild(int argc, char** argv, const char* pszPath) {
    QApplication qapp(argc, argv);
    int nResult = 1;
    {
        Program program(pszPath);
        if (program.Start()) {
            QWidget* pMain = program.MainWidget();
            while (pMain && !(pMain->windowHandle() && pMain->windowHandle()->isExposed()))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::printf("shown\n");
            std::fflush(stdout);
            nResult = 0;
        }
    }
    return nResult;
}

// Starts a program and waits for its "shown" line; milliseconds from the start, -1 on failure.
double TimeToShown(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Stopwatch watch;
    pid_t pid = 0;
    const int nSpawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    double ms = -1;
    if (nSpawned == 0) {
        char line[64] = "";
        FILE* f = fdopen(fds[0], "r");
        if (f && std::fgets(line, sizeof line, f) && std::string(line) == "shown\n")
            ms = watch.Milliseconds();
        if (f)
            std::fclose(f);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ms = -1;
    } else {
        close(fds[0]);
    }
    return ms;
}

int BenchStartup(const std::string& sample) {
    const std::string self = ProgramDir() + "/bench_tree";
    const std::string bare = ProgramDir() + "/bench_bare_window";
    double program = -1, window = -1;
    for (int r = 0; r < kStartRepeats; ++r) {
        const double p = TimeToShown({self, kStartupChild, sample});
        const double w = TimeToShown({bare});
        if (p < 0 || w < 0) {
            std::fprintf(stderr, "bench_tree: a program did not show its window\n");
            return 1;
        }
        program = program < 0 ? p : std::min(program, p);
        window = window < 0 ? w : std::min(window, w);
    }
    std::printf("\nStart to shown main window (platform %s, best of %d):\n", std::getenv("QT_QPA_PLATFORM"),
                kStartRepeats);
    std::printf("  tolvane with %s: %7.1f ms\n", std::filesystem::path(sample).filename().c_str(), program);
    std::printf("  bare QMainWindow program:  %7.1f ms\n", window);
    std::printf("  ratio:                     %7.2fx\n", program / window);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == kStartupChild)
        return StartupChild(argc, argv, argv[2]);

    std::vector<int> scales;
    for (int i = 1; i < argc; ++i) {
        int scale = std::atoi(argv[i]);
        if (scale < 1 || scale > 16) {
            std::fprintf(stderr, "usage: bench_tree [SCALE...]   (whole numbers 1 to 16; default 1 2)\n");
            return 2;
        }
        scales.push_back(scale);
    }
    if (scales.empty())
        scales = {1, 2};
    const std::string sample = ProgramDir() + "/../examples/sample.lcf";
    if (!std::filesystem::exists(sample)) {
        std::fprintf(stderr, "bench_tree: the sample control file %s is missing; build the target sample\n",
                     sample.c_str());
        return 1;
    }

    char templ[] = "/tmp/tolvane-bench-tree-XXXXXX";
    if (!mkdtemp(templ)) {
        std::perror("bench_tree: mkdtemp");
        return 1;
    }
    IsolateEnvironment(templ);
    int nResult;
    {
        QApplication qapp(argc, argv);
        nResult = BenchTrees(templ, scales);
    }
    if (nResult == 0)
        nResult = BenchStartup(std::filesystem::canonical(sample).string());
    std::filesystem::remove_all(templ);
    return nResult;
}
