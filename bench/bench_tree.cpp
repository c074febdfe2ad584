// bench_tree: how fast the tree view builds the tree of a large control file in each of its three modes,
// against the plain-SQL read of the file's rows; how much memory a tree item costs; and how long the
// program takes from its start to the shown main window with the sample file, against a plain Qt program
// that builds the same main window. "--scale N" opens an N-times file by hand and prints its cost.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_files.h"
#include "bench_plan.h"
#include "bench_program.h"
#include "cframewnd.h"
#include "cview.h"
#include "lcfdoc.h"
#include "lcfview.h"
#include "module.h"
#include "rmadmin.h"
#include "stopwatch.h"
#include "tolvane.h"
#include "walks.h"

// POSIX leaves this declaration to the program. TimeToShown passes it to posix_spawn, which is how
// the children get the directories and the Qt platform that IsolateEnvironment sets.
extern char** environ;

namespace {
constexpr int kBaseLicences = 500, kBaseUsers = 5000, kInfobases = 200;
constexpr int kRepeats = 3;     // each tree is built this often; the best run counts
constexpr int kStartPairs = 21; // start-up: this many paired runs of the program and its yardstick
constexpr const char* kStartupChild = "--startup-child";
constexpr const char* kMemoryChild = "--memory-child";
constexpr const char* kOpenChild = "--open-child";
constexpr int kScaleRuns = 5; // --scale: interleaved runs of each side; medians

// The directory of the running executable. The child programs and the sample file are looked up
// from here, so the benchmark can be started from any working directory.
std::string ProgramDir() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    return std::filesystem::path(path).parent_path().string();
}

// The process's peak resident memory (VmHWM: unlike getrusage's figure it starts afresh with each program).
long PeakKilobytes() {
    long peak = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1)
                break;
        std::fclose(f);
    }
    return peak;
}

// The second number in statm is the resident size in pages. With pages of 4096 bytes each counts 4
// KB, so 25,600 pages give 102,400 KB. An unreadable file gives 0.
long ResidentKilobytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Makes one control file per scale and appends its path and its plan in step, so that paths[i] and
// plans[i] belong to scales[i] when both vectors come in empty. The first failure stops the rest.
// The store is up only inside this function, so it must have returned before a Program starts.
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
        // Each size begins as a copy of the seed file, which already has the infobases attached;
        // BuildPlan gets their identities along with the plan.
        std::filesystem::copy_file(seed, paths.back());
        bOk = BuildPlan(paths.back(), plans.back(), identities);
    }
    // The empty file of the memory baseline: the same window without a tree to speak of.
    bOk = bOk && RMX_CreateLCFA((dir + "/empty.lcf").c_str(), kBenchAdminPassword, kBenchUsersPassword) == 0;
    RM_Terminate(); // the program initialises the store itself
    return bOk;
}

// Find over the tree as it stands, against a bare walk of the same view's items reading each text (the
// least any search over the shown texts must do). Prints one line per search.
bool BenchFind(CLCFView* pView, const std::string& size, int nMode) {
    auto* pWidget = qobject_cast<QAbstractItemView*>(pView->GetTreeCtrl().GetWidget());
    if (!pWidget)
        return false;
    const QAbstractItemModel* pModel = pWidget->model();
    double walk = -1;
    qsizetype nChars = 0;
    for (int r = 0; r < kRepeats; ++r) {
        Stopwatch watch;
        nChars = 0;
        std::vector<QModelIndex> pending = {QModelIndex()};
        while (!pending.empty()) {
            const QModelIndex parent = pending.back();
            pending.pop_back();
            for (int row = 0, n = pModel->rowCount(parent); row < n; ++row) {
                const QModelIndex index = pModel->index(row, 0, parent);
                nChars += index.data(Qt::DisplayRole).toString().size();
                pending.push_back(index);
            }
        }
        const double ms = watch.Milliseconds();
        walk = walk < 0 ? ms : std::min(walk, ms);
    }
    struct Search {
        const char* label;
        const char* text;
        int nKind;
    } searches[] = {{"no match", "zq#x", -1}, {"users \"an\"", "an", LCFITEM_USER}, {"any \"e\"", "e", -1}};
    CTreeCtrl& tree = pView->GetTreeCtrl();
    const HTREEITEM hTop = tree.GetRootItem();
    // The middle entry under the control-file item: a search from there counts the matches before it.
    std::vector<HTREEITEM> entries;
    for (HTREEITEM h = tree.GetChildItem(hTop); h; h = tree.GetNextSiblingItem(h))
        entries.push_back(h);
    const HTREEITEM hMiddle = entries.empty() ? hTop : entries[entries.size() / 2];
    // The best of kRepeats searches, each the first after a change of the tree (an item added and deleted
    // under the control-file item): the counts the same search kept in the items hold except along the
    // changed item's path. Afresh: another search came between, so nothing counted before holds.
    const auto firstSearch = [&](const char* pszText, int nKind, HTREEITEM hFrom, bool bAfresh, int& nIndex,
                                 int& nCount) {
        double best = -1;
        tree.FindItem(pszText, nKind, hFrom, FALSE, &nIndex, &nCount);
        for (int r = 0; r < kRepeats; ++r) {
            tree.DeleteItem(tree.InsertItem("bench", hTop));
            if (bAfresh)
                tree.FindItem("bench", -1, hTop, FALSE, nullptr, nullptr);
            Stopwatch watch;
            tree.FindItem(pszText, nKind, hFrom, FALSE, &nIndex, &nCount);
            const double ms = watch.Milliseconds();
            best = best < 0 ? ms : std::min(best, ms);
        }
        return best;
    };
    for (const Search& search : searches) {
        int nIndex = 0, nCount = 0;
        const double middle = firstSearch(search.text, search.nKind, hMiddle, false, nIndex, nCount);
        const double top = firstSearch(search.text, search.nKind, hTop, false, nIndex, nCount);
        const double afresh = firstSearch(search.text, search.nKind, hMiddle, true, nIndex, nCount);
        // F3: on from the match, the tree unchanged.
        const HTREEITEM hFound = tree.FindItem(search.text, search.nKind, hTop, FALSE, &nIndex, &nCount);
        double next = -1;
        for (int r = 0; r < kRepeats; ++r) {
            Stopwatch watch;
            tree.FindItem(search.text, search.nKind, hFound, FALSE, &nIndex, &nCount);
            const double ms = watch.Milliseconds();
            next = next < 0 ? ms : std::min(next, ms);
        }
        const double worst = std::max({top, middle, afresh});
        std::printf("%-5s %4d %-12s %8d matches | first %6.2f ms, from the middle %6.2f ms, next %6.2f ms | new "
                    "search from the middle %6.2f ms | walk %6.2f ms (%lld chars) %5.2fx | %s 16 ms\n",
                    size.c_str(), nMode, search.label, nCount, top, middle, next, afresh, walk,
                    static_cast<long long>(nChars), worst / walk, worst <= 16.0 ? "within" : "OVER");
    }
    std::fflush(stdout);
    return true;
}

// Takes a copy, so sorting does not disturb the caller's order. An odd count gives the middle
// value, the sixth of eleven; an even count the mean of the middle two, so 4, 1, 3, 2 give 2.5. An
// empty list gives -1.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int BenchTrees(const std::string& dir, const std::vector<int>& scales, std::vector<std::string>& paths) {
    std::vector<BenchPlan> plans;
    if (!MakeFiles(dir, scales, paths, plans))
        return 1;

    std::printf("\n%-5s %11s | %9s | %22s | %4s %9s %9s %9s %8s %9s %9s\n", "size", "memberships", "SQL read",
                "first build (map)", "mode", "items", "rebuild", "items/s", "vs SQL", "RSS", "peak RSS");
    for (size_t i = 0; i < scales.size(); ++i) {
        std::vector<LicenceRows> rows;
        if (WalkThroughSql(paths[i], rows) < 0) // every plan checked to read the same rows
            return 1;
        const double map = MapBindingsOnly(rows);
        Program program(paths[i]);
        Stopwatch firstWatch;
        if (!program.Start() || !program.TreeView()) {
            std::fprintf(stderr, "bench_tree: the program did not open %s\n", paths[i].c_str());
            return 1;
        }
        const double first = firstWatch.Milliseconds();
        CLCFView* pView = program.TreeView();
        for (int nMode = 0; nMode < 3; ++nMode) {
            if (!program.ChooseMode(pView, nMode))
                return 1;
            // Interleaved with the SQL read (the fastest of its plans in each round); medians.
            std::vector<double> rebuilds, reads, ratios;
            for (int r = 0; r < kScaleRuns; ++r) {
                double read = -1;
                for (int nPlan = 0; nPlan < SqlPlanCount(); ++nPlan) {
                    std::vector<LicenceRows> planRows;
                    const double ms = WalkThroughSqlPlan(paths[i], nPlan, planRows);
                    if (ms < 0)
                        return 1;
                    read = read < 0 ? ms : std::min(read, ms);
                }
                Stopwatch watch;
                pView->PopulateTree();
                rebuilds.push_back(watch.Milliseconds());
                reads.push_back(read);
                ratios.push_back(rebuilds.back() / read);
            }
            const double best = Median(rebuilds), sql = Median(reads), ratio = Median(ratios);
            const UINT nItems = pView->GetTreeCtrl().GetCount();
            char firstText[64] = "";
            if (nMode == 0)
                std::snprintf(firstText, sizeof firstText, "%7.0f ms (%5.1f ms %2.0f%%)", first, map,
                              100.0 * map / first);
            const std::string size = nMode == 0 ? std::to_string(scales[i]) + "x" : "";
            const std::string memberships = nMode == 0 ? std::to_string(plans[i].Memberships()) : "";
            std::printf("%-5s %11s | %6.1f ms | %22s | %4d %9u %6.0f ms %9.0f %7.1fx %6ld MB %6ld MB\n", size.c_str(),
                        memberships.c_str(), sql, firstText, nMode, nItems, best, nItems / (best / 1000.0), ratio,
                        ResidentKilobytes() / 1024, PeakKilobytes() / 1024);
            std::fflush(stdout);
        }
    }
    std::printf("\nfind (Edit > Find, F3): CTreeCtrl::FindItem from the top and from the middle entry, each the first\n"
                "search after a change of the tree, and the next one (F3) from the match, best of %d, against a\n"
                "bare walk of the same view's items reading each text (ratio: the slower first search to the walk)\n",
                kRepeats);
    for (size_t i = 0; i < scales.size(); ++i) {
        Program program(paths[i]);
        if (!program.Start() || !program.TreeView())
            return 1;
        CLCFView* pView = program.TreeView();
        for (int nMode = 0; nMode < 3; ++nMode) {
            if (!program.ChooseMode(pView, nMode))
                return 1;
            if (!BenchFind(pView, std::to_string(scales[i]) + "x", nMode))
                return 1;
        }
    }
    std::printf("\nfirst build: the program's start on the file until its first tree (mode 0) is built, which\n"
                "meets every entry for the first time; (map): the catalogue maps' own binding of those entries,\n"
                "replayed on fresh maps sized as the document sizes them, and its share. rebuild: PopulateTree of\n"
                "the whole tree in that mode, catalogues filled, medians of %d rounds, each beside the SQL read:\n"
                "every licence with its users and infobases by plain SQL in one read transaction, the fastest\n"
                "plan of the round; vs SQL: the median of the rounds' rebuild / SQL read (modes 1 and 2 list each\n"
                "licence under every member of that kind, so\n"
                "they hold and read some ten times the rows of the SQL read); RSS after the rebuild, and the\n"
                "process's peak so far.\n",
                kScaleRuns);
    return 0;
}

// ---- Memory per tree item -----------------------------------------------------------------------------

// In a child process: the program on the file with three tree views (modes 0, 1, 2); prints the resident
// memory and the number of tree items.
int MemoryChild(int argc, char** argv, const char* pszPath) {
    QApplication qapp(argc, argv);
    Program program(pszPath);
    if (!program.Start() || !program.TreeView())
        return 1;
    // Counts the first view, which the program opens by itself; the loop adds the views for modes
    // 1 and 2, so the sum covers all three trees.
    long nItems = program.TreeView()->GetTreeCtrl().GetCount();
    for (int nMode = 1; nMode <= 2; ++nMode) {
        CLCFView* pFirst = program.TreeView();
        program.MainWnd()->SendMessage(WM_COMMAND, ID_WINDOW_NEW);
        program.Pump();
        CLCFView* pView = program.TreeView();
        // TreeView() returns the view of the active child window. If that is still the earlier
        // one, no new window came up, and its items would be counted twice.
        if (!pView || pView == pFirst)
            return 1;
        if (!program.ChooseMode(pView, nMode)) // builds the tree in that mode
            return 1;
        nItems += pView->GetTreeCtrl().GetCount();
    }
    program.Pump();
    // Gives freed heap memory back to the system, so that the resident figure shows what the trees
    // hold and not what building them used for a while. The peak is not lowered by this.
    malloc_trim(0);
    // BenchMemory reads these three numbers in this order. They are taken while the three views
    // are still open, as the Program ends only when the function returns.
    std::printf("%ld %ld %ld\n", ResidentKilobytes(), PeakKilobytes(), nItems);
    std::fflush(stdout);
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
            // The native window may not exist yet, hence the test of windowHandle() before
            // isExposed(). Without the event processing the window would never become exposed.
            while (pMain && !(pMain->windowHandle() && pMain->windowHandle()->isExposed()))
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // The parent stops its clock at this line, and BenchScale also reads the peak from it.
            // The flush is needed because stdout is a pipe here; otherwise the line would arrive
            // only after the program had closed down.
            std::printf("shown %ld\n", PeakKilobytes());
            std::fflush(stdout);
            nResult = 0;
        }
    }
    return nResult;
}

// In a child process: the program's start on the file, until its tree has painted for the first time (the
// tree is built before the window is shown). Prints "shown <items> <peak KB>".
int OpenChild(int argc, char** argv, const char* pszPath) {
    QApplication qapp(argc, argv);
    int nResult = 1;
    {
        Program program(pszPath);
        bool bPainted = false;
        struct PaintWatch : QObject {
            bool* pbPainted;
            explicit PaintWatch(bool* p) : pbPainted(p) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint)
                    *pbPainted = true;
                return false;
            }
        } watch(&bPainted);
        // The tree's widget exists once the view is made, before its window is shown: the filter goes on as
        // soon as the application makes it.
        struct Watcher : QObject {
            QObject* pWatch;
            explicit Watcher(QObject* p) : pWatch(p) {}
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::Show)
                    if (auto* pView = qobject_cast<QAbstractItemView*>(o))
                        pView->viewport()->installEventFilter(pWatch);
                return false;
            }
        } watcher(&watch);
        qapp.installEventFilter(&watcher);
        if (program.Start() && program.TreeView()) {
            while (!bPainted)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::printf("shown %u %ld\n", program.TreeView()->GetTreeCtrl().GetCount(), PeakKilobytes());
            std::fflush(stdout);
            nResult = 0;
        }
        qapp.removeEventFilter(&watcher);
    }
    return nResult;
}

// Spawns the program of args with the file actions (destroyed here) and the environment, and reads the first line it
// writes to the pipe fds (whose write end the actions hand it): milliseconds from the start to that line, -1 when
// it wrote none or did not end with status 0. The line itself goes to pLine.
double TimeFirstLine(const std::vector<std::string>& args, posix_spawn_file_actions_t& actions, char* const envp[],
                     const int fds[2], std::string* pLine) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (std::string& a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Stopwatch watch;
    pid_t pid = 0;
    const int nSpawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    double ms = -1;
    if (nSpawned == 0) {
        char line[256] = "";
        FILE* f = fdopen(fds[0], "r");
        if (f && std::fgets(line, sizeof line, f)) {
            ms = watch.Milliseconds();
            if (pLine)
                *pLine = line;
        }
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

// Starts a program and waits for its first line, which begins with "shown" for the start-up runs;
// milliseconds from the start to that line, -1 on failure. The line itself goes to pLine.
double TimeToShown(const std::vector<std::string>& args, std::string* pLine = nullptr) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    return TimeFirstLine(args, actions, environ, fds, pLine);
}

// Starts a program with bench_first_paint preloaded and waits until it says it painted its window: milliseconds
// from the start, -1 on failure. The program's own output goes nowhere.
double TimeToFirstPaint(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    constexpr int kPaintFd = 3;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The read end may hold the very number the write end goes to: it is closed first.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kPaintFd);
    if (fds[1] != kPaintFd)
        posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<std::string> env = {"LD_PRELOAD=" + ProgramDir() + "/libbench_first_paint.so",
                                    "BENCH_FIRST_PAINT_FD=" + std::to_string(kPaintFd)};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "BENCH_FIRST_PAINT_FD=", 21) != 0)
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string line;
    const double ms = TimeFirstLine(args, actions, envp.data(), fds, &line);
    return line.compare(0, 5, "shown") == 0 ? ms : -1;
}

int BenchMemory(const std::string& dir, const std::string& path) {
    const std::string self = ProgramDir() + "/bench_tree";
    long rss[2] = {0, 0}, peak[2] = {0, 0}, items[2] = {0, 0};
    const std::string files[2] = {dir + "/empty.lcf", path};
    for (int k = 0; k < 2; ++k) {
        std::string line;
        if (TimeToShown({self, kMemoryChild, files[k]}, &line) < 0 ||
            std::sscanf(line.c_str(), "%ld %ld %ld", &rss[k], &peak[k], &items[k]) != 3) {
            std::fprintf(stderr, "bench_tree: the memory run on %s failed\n", files[k].c_str());
            return 1;
        }
    }
    const long nItems = items[1] - items[0];
    std::printf("\nMemory with three tree views (modes 0, 1, 2), resident after the builds:\n");
    std::printf("  empty control file:  %7ld KB (peak %ld KB)\n", rss[0], peak[0]);
    std::printf("  %-20s %7ld KB (peak %ld KB), %ld tree items\n",
                (std::filesystem::path(path).stem().string() + ":").c_str(), rss[1], peak[1], nItems);
    std::printf("  per tree item:       %7.0f bytes above the empty window\n", (rss[1] - rss[0]) * 1024.0 / nItems);
    return 0;
}

int BenchStartup(const std::string& sample) {
    const std::string self = ProgramDir() + "/bench_tree";
    const std::string plain = ProgramDir() + "/bench_plain_window";
    const std::string bare = ProgramDir() + "/bench_bare_window";
    std::vector<double> program, window, bareWindow, ratios;
    // The three programs take turns in each round, so a slow spell of the machine tends to hit
    // them alike. The ratio is formed per round and the median taken of the ratios, which need not
    // equal the ratio of the two medians.
    for (int r = 0; r < kStartPairs; ++r) {
        const double p = TimeToShown({self, kStartupChild, sample});
        const double w = TimeToShown({plain, sample});
        const double b = TimeToShown({bare});
        if (p < 0 || w < 0 || b < 0) {
            std::fprintf(stderr, "bench_tree: a program did not show its window\n");
            return 1;
        }
        program.push_back(p);
        window.push_back(w);
        bareWindow.push_back(b);
        ratios.push_back(p / w);
    }
    // Sorted here for the spread: front() and back() below are then the smallest and the largest
    // ratio.
    std::sort(ratios.begin(), ratios.end());
    // IsolateEnvironment must have run before: it sets QT_QPA_PLATFORM if the user has not, so
    // getenv does not return null for the %s.
    std::printf("\nStart to shown main window (platform %s, %d paired runs, median):\n", std::getenv("QT_QPA_PLATFORM"),
                kStartPairs);
    std::printf("  tolvane with %s:         %7.1f ms\n", std::filesystem::path(sample).filename().c_str(),
                Median(program));
    std::printf("  plain Qt, the same window:      %7.1f ms\n", Median(window));
    std::printf("  bare QMainWindow program:       %7.1f ms\n", Median(bareWindow));
    std::printf("  ratio to the same window:       %7.2fx (median of the pairs; spread %.2f to %.2f)\n", Median(ratios),
                ratios.front(), ratios.back());
    return 0;
}

// The installed way: the real program on the sample file against the plain window, each until its first paint,
// in pairs (the first start of each, which registers the file type in the fresh profile, not counted).
int BenchRealStartup(const std::string& sample, int nPairs) {
    const std::string program = ProgramDir() + "/tolvane";
    const std::string plain = ProgramDir() + "/bench_plain_window";
    const double p0 = TimeToFirstPaint({program, sample}), w0 = TimeToFirstPaint({plain, sample});
    if (p0 < 0 || w0 < 0) {
        std::fprintf(stderr, "bench_tree: %s or the plain window did not paint its window\n", program.c_str());
        return 1;
    }
    std::vector<double> times, window, ratios;
    for (int r = 0; r < nPairs; ++r) {
        const double p = TimeToFirstPaint({program, sample});
        const double w = TimeToFirstPaint({plain, sample});
        if (p < 0 || w < 0) {
            std::fprintf(stderr, "bench_tree: a program did not paint its window\n");
            return 1;
        }
        times.push_back(p);
        window.push_back(w);
        ratios.push_back(p / w);
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t nQuarter = ratios.size() / 4;
    std::printf("\nThe program itself (%s), start to first paint (platform %s, %d paired runs, medians):\n",
                program.c_str(), std::getenv("QT_QPA_PLATFORM"), nPairs);
    std::printf("  tolvane with %s:         %7.1f ms\n", std::filesystem::path(sample).filename().c_str(),
                Median(times));
    std::printf("  plain Qt, the same window:      %7.1f ms\n", Median(window));
    std::printf("  ratio to the same window:       %7.3fx (median of the pairs; middle half %.3f to %.3f, spread %.2f "
                "to %.2f; aim <= 1.1)\n",
                Median(ratios), ratios[nQuarter], ratios[ratios.size() - 1 - nQuarter], ratios.front(), ratios.back());
    return 0;
}

double Exponent(double t1, double t2, double n1, double n2) {
    return std::log(t2 / t1) / std::log(n2 / n1);
}

constexpr const char* kDeleteChild = "--delete-elsewhere";

// The other program of DeleteLicencesElsewhere: deletes the licences named in NAMES (one a line) from FILE
// and commits.
int DeleteChild(const char* pszPath, const char* pszNames) {
    std::vector<std::string> names;
    if (FILE* f = std::fopen(pszNames, "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, f)) {
            std::string name(line);
            while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
                name.pop_back();
            names.push_back(name);
        }
        std::fclose(f);
    }
    int nFailed = names.empty() || RM_Initialize(RM_INTERFACE_VERSION) != 0;
    HLCF h = 0;
    nFailed = nFailed || RM_OpenLCFA(pszPath, &h) != 0 || RM_LCFLoginA(h, 1, kBenchAdminPassword) != 0;
    for (size_t i = 0; !nFailed && i < names.size(); ++i)
        nFailed = RM_RemoveLicenseA(h, names[i].c_str()) != 0;
    nFailed = nFailed || RM_CommitLCF(h) != 0;
    RM_CloseLCF(h);
    RM_Terminate();
    return nFailed;
}

// Another program deletes n licences of the file, spread over its plan, and commits. It is a program of its
// own (this one started again), as another program is: a child forked from this process would leave every
// page of the open file's trees to be copied on the program's next write, which no Reload meets in use.
bool DeleteLicencesElsewhere(const std::string& path, const BenchPlan& plan, size_t n) {
    const std::string namesPath = path + ".names";
    if (FILE* f = std::fopen(namesPath.c_str(), "w")) {
        const size_t step = std::max<size_t>(1, plan.licences.size() / n);
        for (size_t l = 0, k = 0; l < plan.licences.size() && k < n; l += step, ++k)
            std::fprintf(f, "%s\n", plan.licences[l].name.c_str());
        std::fclose(f);
    } else {
        return false;
    }
    const std::string self = ProgramDir() + "/bench_tree";
    std::vector<std::string> args = {self, kDeleteChild, path, namesPath};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    const bool bDone = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::filesystem::remove(namesPath);
    return bDone;
}

// The figures of one size, each side by side with its floor in the same run, medians of interleaved runs.
struct ScaleFigures {
    double sql = -1, open = -1, openFloor = -1, sw = -1, swFloor = -1, reload = -1, fresh = -1, findWorst = -1;
    unsigned nItems0 = 0, nItems2 = 0;
};

// --scale: the open of an N-times file by the program against the floor, the switch to mode 2 against the
// floor of that tree, Reload after another program deleted 1,000 licences against a fresh build, and Find.
int BenchScale(const std::string& dir, int scale, ScaleFigures& f) {
    std::vector<std::string> paths;
    std::vector<BenchPlan> plans;
    if (!MakeFiles(dir, {scale}, paths, plans))
        return 1;
    const std::string& path = paths[0];
    std::printf("\n%dx: %zu licences, %d users, %d infobases, %ld memberships\n", scale, plans[0].licences.size(),
                plans[0].nUsers, plans[0].nInfobases, plans[0].Memberships());
    std::vector<LicenceRows> rows;
    int nPlan = 0;
    f.sql = WalkThroughSql(path, rows, &nPlan, true);
    if (f.sql < 0)
        return 1;
    std::printf("  SQL read, fastest plan %d: %.1f ms\n", nPlan, f.sql);

    // Open: the program (in a child, as main() starts it) and the floor, interleaved.
    const std::string self = ProgramDir() + "/bench_tree", floor = ProgramDir() + "/bench_floor";
    std::vector<double> open, openFloor, ratios;
    long peak = 0, floorPeak = 0;
    for (int r = 0; r < kScaleRuns; ++r) {
        std::string line, floorLine;
        const double p = TimeToShown({self, kOpenChild, path}, &line);
        const double q = TimeToShown({floor, path, "0", std::to_string(nPlan)}, &floorLine);
        unsigned nProgram = 0, nFloor = 0;
        if (p < 0 || q < 0 || std::sscanf(line.c_str(), "shown %u %ld", &nProgram, &peak) != 2 ||
            std::sscanf(floorLine.c_str(), "shown %u %ld", &nFloor, &floorPeak) != 2) {
            std::fprintf(stderr, "bench_tree: an open of %s failed\n", path.c_str());
            return 1;
        }
        if (nProgram != nFloor) {
            std::fprintf(stderr, "bench_tree: the program shows %u items, the floor %u\n", nProgram, nFloor);
            return 1;
        }
        f.nItems0 = nProgram;
        open.push_back(p);
        openFloor.push_back(q);
        ratios.push_back(p / q);
    }
    f.open = Median(open);
    f.openFloor = Median(openFloor);
    std::printf("  open to the first painted tree: %.0f ms, floor %.0f ms (%u items each): %.2fx (median ratio "
                "%.2f); peak memory %ld MB, floor %ld MB\n",
                f.open, f.openFloor, f.nItems0, f.open / f.openFloor, Median(ratios), peak / 1024, floorPeak / 1024);
    std::fflush(stdout);

    // Switch to mode 2 in the program, against the floor's by-user tree; then Reload after another program
    // deleted 1,000 licences, against a fresh build in mode 2 (runs on copies of the file).
    std::vector<double> sw, swFloor, reload, fresh;
    for (int r = 0; r < kScaleRuns; ++r) {
        std::string floorLine;
        const double q = TimeToShown({floor, path, "2", std::to_string(nPlan)}, &floorLine);
        unsigned nFloor = 0;
        if (q < 0 || std::sscanf(floorLine.c_str(), "shown %u", &nFloor) != 1)
            return 1;
        swFloor.push_back(q);
        const std::string copy = dir + "/reload.lcf";
        std::filesystem::remove(copy);
        std::filesystem::copy_file(path, copy);
        Program program(copy);
        if (!program.Start() || !program.TreeView())
            return 1;
        CLCFView* pView = program.TreeView();
        program.Pump();
        Stopwatch swWatch;
        if (!program.ChooseMode(pView, 2))
            return 1;
        sw.push_back(swWatch.Milliseconds());
        f.nItems2 = pView->GetTreeCtrl().GetCount();
        if (f.nItems2 != nFloor) {
            std::fprintf(stderr, "bench_tree: mode 2 shows %u items, the floor %u\n", f.nItems2, nFloor);
            return 1;
        }
        if (!DeleteLicencesElsewhere(copy, plans[0], std::min<size_t>(1000, plans[0].licences.size() / 5)))
            return 1;
        Stopwatch reloadWatch;
        program.MainWnd()->SendMessage(WM_COMMAND, ID_EDIT_RELOAD);
        program.Pump();
        reload.push_back(reloadWatch.Milliseconds());
        Stopwatch freshWatch;
        pView->PopulateTree();
        fresh.push_back(freshWatch.Milliseconds());
    }
    f.sw = Median(sw);
    f.swFloor = Median(swFloor);
    f.reload = Median(reload);
    f.fresh = Median(fresh);
    std::printf("  switch to mode 2: %.0f ms, floor of that tree %.0f ms (%u items): %.2fx\n", f.sw, f.swFloor,
                f.nItems2, f.sw / f.swFloor);
    std::printf("  Reload in mode 2 after another program deleted %zu licences: %.0f ms, a fresh "
                "build %.0f ms: "
                "%.2fx\n",
                std::min<size_t>(1000, plans[0].licences.size() / 5), f.reload, f.fresh, f.reload / f.fresh);
    std::fflush(stdout);

    // Find, the first search after a change, in every mode.
    Program program(path);
    if (!program.Start() || !program.TreeView())
        return 1;
    CLCFView* pView = program.TreeView();
    for (int nMode = 0; nMode < 3; ++nMode)
        if (!program.ChooseMode(pView, nMode) || !BenchFind(pView, std::to_string(scale) + "x", nMode))
            return 1;
    return 0;
}

// Every size of --scale in turn (each in a directory of its own), then the growth between them.
int BenchScales(const std::string& dir, const std::vector<int>& scales) {
    std::vector<ScaleFigures> figures(scales.size());
    for (size_t i = 0; i < scales.size(); ++i) {
        const std::string sub = dir + "/" + std::to_string(scales[i]) + "x";
        std::filesystem::create_directories(sub);
        if (int nResult = BenchScale(sub, scales[i], figures[i]))
            return nResult;
        std::filesystem::remove_all(sub);
    }
    std::printf("\n%-5s | %9s | %9s %9s %6s | %9s %9s %6s | %9s %9s %6s\n", "size", "SQL", "open", "floor", "ratio",
                "mode 2", "floor", "ratio", "reload", "fresh", "ratio");
    for (size_t i = 0; i < scales.size(); ++i) {
        const ScaleFigures& f = figures[i];
        std::printf("%-5s | %6.1f ms | %6.0f ms %6.0f ms %6.2f | %6.0f ms %6.0f ms %6.2f | %6.0f ms %6.0f ms %6.2f\n",
                    (std::to_string(scales[i]) + "x").c_str(), f.sql, f.open, f.openFloor, f.open / f.openFloor, f.sw,
                    f.swFloor, f.sw / f.swFloor, f.reload, f.fresh, f.reload / f.fresh);
    }
    for (size_t i = 1; i < scales.size(); ++i) {
        const ScaleFigures &a = figures[i - 1], &b = figures[i];
        const double n1 = scales[i - 1], n2 = scales[i];
        std::printf("growth %dx -> %dx: open n^%.2f (floor n^%.2f), mode 2 n^%.2f (floor n^%.2f), reload n^%.2f\n",
                    scales[i - 1], scales[i], Exponent(a.open, b.open, n1, n2),
                    Exponent(a.openFloor, b.openFloor, n1, n2), Exponent(a.sw, b.sw, n1, n2),
                    Exponent(a.swFloor, b.swFloor, n1, n2), Exponent(a.reload, b.reload, n1, n2));
    }
    return 0;
}

// --make N DIR: the N-times file as DIR/benchNx.lcf, kept for profiling by hand.
int MakeFile(const std::string& dir, int scale) {
    std::vector<std::string> paths;
    std::vector<BenchPlan> plans;
    if (!MakeFiles(dir, {scale}, paths, plans))
        return 1;
    std::printf("%s\n", paths[0].c_str());
    return 0;
}

// --build FILE MODE: the program opens the file and its tree view switches to MODE (mode 0: builds its tree
// again); the switch's time. For a profiler run on a file --make made.
int BuildOnce(int argc, char** argv, const char* pszPath, int nMode) {
    QApplication qapp(argc, argv);
    Program program(pszPath);
    if (!program.Start() || !program.TreeView())
        return 1;
    Stopwatch watch;
    if (nMode == 0)
        program.TreeView()->PopulateTree(); // mode 0 is built already: built again
    else if (!program.ChooseMode(program.TreeView(), nMode))
        return 1;
    std::printf("mode %d: %.0f ms, %u items\n", nMode, watch.Milliseconds(),
                program.TreeView()->GetTreeCtrl().GetCount());
    // Then rebuilt in rounds beside the SQL read, as the tree benchmark measures it.
    std::vector<double> ratios, rebuilds;
    for (int r = 0; r < kScaleRuns; ++r) {
        double read = -1;
        for (int nPlan = 0; nPlan < SqlPlanCount(); ++nPlan) {
            std::vector<LicenceRows> rows;
            const double ms = WalkThroughSqlPlan(pszPath, nPlan, rows);
            read = read < 0 || (ms >= 0 && ms < read) ? ms : read;
        }
        Stopwatch again;
        program.TreeView()->PopulateTree();
        rebuilds.push_back(again.Milliseconds());
        ratios.push_back(rebuilds.back() / read);
    }
    std::printf("rebuilt: median %.1f ms, %.2f times the SQL read\n", Median(rebuilds), Median(ratios));
    return 0;
}

// --reload N [RUNS]: only the Reload of --scale, in RUNS rounds (default 9) on copies of the N-times file: each
// round opens the copy in mode 2, another program deletes licences, Reload, then a fresh build of the same
// mode. Prints every round's pair, the medians and the spread of the ratios (for a steady figure and for a
// profiler).
int BenchReloadOnly(int argc, char** argv, int scale, int nRuns) {
    char templ[] = "/tmp/tolvane-bench-reload-XXXXXX";
    if (!mkdtemp(templ))
        return 1;
    IsolateEnvironment(templ);
    QApplication qapp(argc, argv);
    std::vector<std::string> paths;
    std::vector<BenchPlan> plans;
    if (!MakeFiles(templ, {scale}, paths, plans))
        return 1;
    const size_t nDelete = std::min<size_t>(1000, plans[0].licences.size() / 5);
    std::vector<double> reload, fresh, ratios;
    for (int r = 0; r < nRuns; ++r) {
        const std::string copy = std::string(templ) + "/reload.lcf";
        std::filesystem::remove(copy);
        std::filesystem::copy_file(paths[0], copy);
        Program program(copy);
        if (!program.Start() || !program.TreeView())
            return 1;
        CLCFView* pView = program.TreeView();
        program.Pump();
        if (!program.ChooseMode(pView, 2) || !DeleteLicencesElsewhere(copy, plans[0], nDelete))
            return 1;
        Stopwatch reloadWatch;
        program.MainWnd()->SendMessage(WM_COMMAND, ID_EDIT_RELOAD);
        program.Pump();
        reload.push_back(reloadWatch.Milliseconds());
        Stopwatch freshWatch;
        pView->PopulateTree();
        fresh.push_back(freshWatch.Milliseconds());
        ratios.push_back(reload.back() / fresh.back());
        std::printf("  round %d: Reload %.0f ms, fresh build %.0f ms: %.2fx\n", r + 1, reload.back(), fresh.back(),
                    ratios.back());
        std::fflush(stdout);
    }
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("%dx, mode 2, Reload after another program deleted %zu licences: %.0f ms, a fresh build %.0f ms "
                "(medians of %d rounds): %.2fx; median ratio %.2f, ratios %.2f to %.2f\n",
                scale, nDelete, Median(reload), Median(fresh), nRuns, Median(reload) / Median(fresh), Median(ratios),
                *lo, *hi);
    std::filesystem::remove_all(templ);
    return 0;
}

// --find FILE: the program opens the file; Find in every mode, as --scale measures it.
int FindOnce(int argc, char** argv, const char* pszPath) {
    QApplication qapp(argc, argv);
    Program program(pszPath);
    if (!program.Start() || !program.TreeView())
        return 1;
    CLCFView* pView = program.TreeView();
    for (int nMode = 0; nMode < 3; ++nMode)
        if (!program.ChooseMode(pView, nMode) || !BenchFind(pView, std::filesystem::path(pszPath).stem(), nMode))
            return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--find")
        return FindOnce(argc, argv, argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--memory") // beside the file, the empty.lcf --make made
        return BenchMemory(std::filesystem::path(argv[2]).parent_path().string(), argv[2]);
    if (argc == 4 && std::string(argv[1]) == "--build")
        return BuildOnce(argc, argv, argv[2], std::atoi(argv[3]));
    if (argc == 4 && std::string(argv[1]) == "--make") {
        IsolateEnvironment(argv[3]);
        return MakeFile(argv[3], std::atoi(argv[2]));
    }
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--reload")
        return BenchReloadOnly(argc, argv, std::max(1, std::atoi(argv[2])),
                               argc == 4 ? std::max(1, std::atoi(argv[3])) : 9);
    if (argc == 4 && std::string(argv[1]) == kDeleteChild)
        return DeleteChild(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == kStartupChild)
        return StartupChild(argc, argv, argv[2]);
    if (argc == 3 && std::string(argv[1]) == kMemoryChild)
        return MemoryChild(argc, argv, argv[2]);
    if (argc == 3 && std::string(argv[1]) == kOpenChild)
        return OpenChild(argc, argv, argv[2]);

    std::vector<int> bigScales; // --scale N, as often as given
    bool bStartupOnly = false;
    std::vector<int> scales;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--startup") {
            bStartupOnly = true;
            continue;
        }
        if (std::string(argv[i]) == "--startup-real") {
            const std::string sample = ProgramDir() + "/../examples/sample.lcf";
            const int nPairs = i + 1 < argc ? std::max(21, std::atoi(argv[i + 1])) : 41;
            char dir[] = "/tmp/tolvane-bench-start-XXXXXX";
            if (!mkdtemp(dir))
                return 1;
            IsolateEnvironment(dir);
            const int n = BenchRealStartup(std::filesystem::canonical(sample).string(), nPairs);
            std::filesystem::remove_all(dir);
            return n;
        }
        if (std::string(argv[i]) == "--scale" && i + 1 < argc) {
            bigScales.push_back(std::atoi(argv[++i]));
            if (bigScales.back() < 1 || bigScales.back() > 64) {
                std::fprintf(stderr, "bench_tree: --scale takes a whole number from 1 to 64\n");
                return 2;
            }
            continue;
        }
        int scale = std::atoi(argv[i]);
        if (scale < 1 || scale > 16) {
            std::fprintf(stderr, "usage: bench_tree [SCALE...]   (whole numbers 1 to 16; default 1 2 4)\n"
                                 "       bench_tree --scale N... (open, switch, reload and find of N-times files\n"
                                 "                                against their floors, N 1 to 64)\n"
                                 "       bench_tree --startup    (only the start-up figure)\n"
                                 "       bench_tree --startup-real [PAIRS] (the program itself to its first paint)\n"
                                 "       bench_tree --reload N [RUNS] (only the Reload of --scale N, RUNS rounds)\n"
                                 "       bench_tree --make N DIR (keeps an N-times file in DIR)\n"
                                 "       bench_tree --build FILE MODE (opens it, switches to MODE: for a profiler)\n"
                                 "       bench_tree --find FILE  (opens it, Find in every mode)\n"
                                 "       bench_tree --memory FILE (memory per tree item, three views)\n");
            return 2;
        }
        scales.push_back(scale);
    }
    if (scales.empty())
        scales = {1, 2, 4};
    const std::string sample = ProgramDir() + "/../examples/sample.lcf";
    if (bigScales.empty() && !std::filesystem::exists(sample)) {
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
    if (!bigScales.empty()) {
        QApplication qapp(argc, argv);
        nResult = BenchScales(templ, bigScales);
    } else if (bStartupOnly) {
        nResult = BenchStartup(std::filesystem::canonical(sample).string());
    } else {
        std::vector<std::string> paths;
        {
            QApplication qapp(argc, argv);
            nResult = BenchTrees(templ, scales, paths);
        }
        if (nResult == 0)
            nResult = BenchMemory(templ, paths[0]);
        if (nResult == 0)
            nResult = BenchStartup(std::filesystem::canonical(sample).string());
    }
    std::filesystem::remove_all(templ);
    return nResult;
}
