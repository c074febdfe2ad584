// bench_views: what keeping every open view of a file in step costs. In the benchmark file at a scale (1x:
// 500 licences, 5,000 users, 200 infobases), (a) 1,000 users are pasted into a licence through the tree view
// alone and then with three more views open, one in each mode, each following every change at every place
// it shows; (b) an infobase is attached to a licence of 5,000 users and the view by user follows the hint,
// under each of the 5,000 users.
#include <unistd.h>

#include <QApplication>
#include <QStandardItemModel>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bench_files.h"
#include "bench_plan.h"
#include "bench_program.h"
#include "bench_tree_input.h"
#include "cdoctemplate.h"
#include "cframewnd.h"
#include "lcfdoc.h"
#include "lcfview.h"
#include "msgbox.h"
#include "stopwatch.h"
#include "tolvane.h"

namespace {
constexpr int kInfobases = 200;
constexpr int kPasted = 1000;
constexpr int kBigUsers = 5000;
int kRepeats = 5; // each figure is the median of this many rounds (BENCH_VIEWS_ROUNDS), the sides interleaved
constexpr const char* kSourceLicence = "Pasted users";
constexpr const char* kBigLicence = "Big licence";

struct BenchFile {
    std::string path, target;
    std::vector<std::string> pasted;
    int nAttachInfobase = 0; // the infobase attached to the big licence, by its index
    std::string attachFrom;  // a licence that includes it
    long nMemberships = 0;
    std::vector<NFOID> identities;
};

// The benchmark file at a scale, with a licence that holds users the target licence has not, and a licence
// of 5,000 users with one infobase.
bool MakeFile(const std::string& seed, const std::vector<NFOID>& identities, int nScale, BenchFile& file) {
    BenchPlan plan = MakePlan(500 * nScale, 5000 * nScale, kInfobases, 43u);
    file.target = plan.licences.front().name;
    const std::set<std::string> members(plan.licences.front().users.begin(), plan.licences.front().users.end());
    LicencePlan source{kSourceLicence, {}, {}};
    for (int i = 0; int(source.users.size()) < kPasted && i < plan.nUsers; ++i)
        if (!members.count(BenchUserName(i)))
            source.users.push_back(BenchUserName(i));
    file.pasted = source.users;
    LicencePlan big{kBigLicence, {}, {0}};
    for (int i = 0; i < kBigUsers; ++i)
        big.users.push_back(BenchUserName(i));
    // An infobase the big licence has not, and a licence to copy its entry from.
    for (const LicencePlan& licence : plan.licences)
        for (int nInfobase : licence.infobases)
            if (nInfobase != 0 && file.attachFrom.empty()) {
                file.attachFrom = licence.name;
                file.nAttachInfobase = nInfobase;
            }
    plan.licences.push_back(source);
    plan.licences.push_back(big);
    file.nMemberships = plan.Memberships();
    file.identities = identities;
    std::filesystem::copy_file(seed, file.path, std::filesystem::copy_options::overwrite_existing);
    return BuildPlan(file.path, plan, identities);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The same attaches as the view's paste makes, straight to the store (timed), and detached again.
double DirectPaste(HLCF hLCF, const BenchFile& file) {
    Stopwatch add;
    for (const std::string& user : file.pasted)
        if (RM_AddUserA(hLCF, file.target.c_str(), user.c_str()) != 0)
            return -1;
    const double ms = add.Milliseconds();
    for (const std::string& user : file.pasted)
        if (RM_RemoveUserA(hLCF, file.target.c_str(), user.c_str()) != 0)
            return -1;
    return ms;
}

// In mode 0: the users of the source licence copied and pasted into the target (timed), then selected there
// and deleted again.
double ViewPaste(CLCFView* pView, const BenchFile& file) {
    CTreeCtrl& tree = pView->GetTreeCtrl();
    HTREEITEM hRoot = tree.GetRootItem();
    HTREEITEM hSource = ChildByText(tree, hRoot, kSourceLicence);
    HTREEITEM hTarget = ChildByText(tree, hRoot, file.target);
    if (!hSource || !hTarget || SelectChildren(pView, hSource, [](HTREEITEM) { return true; }) != kPasted)
        return -1;
    pView->SendMessage(WM_COMMAND, ID_EDIT_COPY);
    const CLCFView::CopyBuf& clipboard = pView->GetClipboard();
    const std::set<DWORD> pasted(clipboard.m_pIDs, clipboard.m_pIDs + clipboard.m_nCount);
    tree.SelectItem(hTarget);
    // Timed until the program waits for input again, every view laid out.
    Stopwatch paste;
    pView->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    QApplication::processEvents();
    const double ms = paste.Milliseconds();
    if (SelectChildren(pView, hTarget, [&](HTREEITEM h) {
            return pView->TreeItemKind(h) == LCFITEM_USER && pasted.count(DWORD(pView->TreeItemID(h)));
        }) != kPasted)
        return -1;
    CLCFView::CopyBuf list;
    if (!pView->CopySelection(list) || !pView->DeleteSelection(list, FALSE))
        return -1;
    return ms;
}

CLCFView* OpenView(Program& program, CLCFDoc* pDoc, int nMode) {
    CDocTemplate* pTemplate = pDoc->GetDocTemplate();
    CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDoc, nullptr);
    if (!pFrame)
        return nullptr;
    pTemplate->InitialUpdateFrame(pFrame, pDoc, TRUE);
    program.Pump();
    auto* pView = dynamic_cast<CLCFView*>(pFrame->GetActiveView());
    return pView && program.ChooseMode(pView, nMode) ? pView : nullptr;
}

// The plain way to do what the view by user does for the attached infobase: read the big licence's users
// through the document, and put one row under each of 5,000 rows of a plain item model.
double PlainUpdate(CLCFDoc* pDoc, unsigned long dwBig) {
    std::vector<double> times;
    for (int r = 0; r < kRepeats; ++r) {
        QStandardItemModel model;
        for (int i = 0; i < kBigUsers; ++i)
            model.appendRow(new QStandardItem(QString::fromStdString(BenchUserName(i))));
        Stopwatch watch;
        std::vector<std::string> users;
        auto collect = [](const char* pszName, int, unsigned long, long lContext) -> int {
            reinterpret_cast<std::vector<std::string>*>(lContext)->push_back(pszName);
            return 1;
        };
        pDoc->LcfItemEnum(LCFITEM_LICENSE, dwBig, LCFITEM_USER, collect, reinterpret_cast<long>(&users));
        for (size_t i = 0; i < users.size(); ++i)
            model.item(int(i))->appendRow(new QStandardItem(QStringLiteral("Infobase")));
        times.push_back(watch.Milliseconds());
        if (users.size() != size_t(kBigUsers))
            return -1;
    }
    return Median(times);
}

// How many users of the view by user list the infobase under the big licence.
int ListingsWith(CLCFView* pView, unsigned long dwBig, unsigned long dwNfo) {
    CTreeCtrl& tree = pView->GetTreeCtrl();
    int n = 0;
    for (HTREEITEM hUser = tree.GetChildItem(tree.GetRootItem()); hUser; hUser = tree.GetNextSiblingItem(hUser))
        if (HTREEITEM hBig = tree.FindChildItem(hUser, LCFITEM_LICENSE, dwBig))
            n += tree.FindChildItem(hBig, LCFITEM_NFO, dwNfo) ? 1 : 0;
    return n;
}

// The view by licence of a second document: the copy of the file opened beside the first, logged in.
CLCFView* OpenCopy(Program& program, const std::string& path) {
    CDocument* pOpened = AfxGetApp()->OpenDocumentFile(path.c_str());
    program.Pump();
    auto* pDoc = dynamic_cast<CLCFDoc*>(pOpened);
    if (!pDoc || pDoc->LcfLogin(1, kBenchAdminPassword) != 0)
        return nullptr;
    POSITION pos = pDoc->GetFirstViewPosition();
    return pos ? dynamic_cast<CLCFView*>(pDoc->GetNextView(pos)) : nullptr;
}

double Lowest(const std::vector<double>& values) {
    return values.empty() ? -1 : *std::min_element(values.begin(), values.end());
}
double Highest(const std::vector<double>& values) {
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

int Bench(int nScale, const BenchFile& file) {
    // Two equal files side by side in one program: the first with its view by licence alone, the second with
    // a view in each mode beside its own; the rounds of the two alternate, so that both meet the same load.
    const std::string copy = file.path + ".views.lcf";
    std::filesystem::copy_file(file.path, copy, std::filesystem::copy_options::overwrite_existing);
    Program program(file.path);
    CLCFView* pView = StartLoggedIn(program, "bench_views", file.path);
    if (!pView)
        return 1;
    CLCFDoc* pDocAlone = pView->GetDocument();
    int nOtherBoxes = 0;
    AnswerQuestionsYes("bench_views", nOtherBoxes);
    CLCFView* pViewWith = OpenCopy(program, copy);
    if (!pViewWith) {
        std::fprintf(stderr, "bench_views: the program did not open %s: %s\n", copy.c_str(), RM_GetErrorA());
        return 1;
    }
    CLCFDoc* pDoc = pViewWith->GetDocument();
    std::vector<CLCFView*> others;
    UINT nItems = 0;
    for (int nMode = 0; nMode < 3; ++nMode) {
        CLCFView* pOther = OpenView(program, pDoc, nMode);
        if (!pOther)
            return 1;
        nItems += pOther->GetTreeCtrl().GetCount();
        others.push_back(pOther);
    }
    auto* pMain = dynamic_cast<CMDIFrameWnd*>(program.MainWnd());

    // (a) the paste in rounds: the store's calls and the view alone on the first file, then the store's calls
    // and the paste with a view in each mode on the second, and again.
    std::vector<double> directAlone, directWith, aloneTimes, withTimes, ratios, oneTimes[3];
    for (int r = 0; r < kRepeats; ++r) {
        pMain->MDIActivate(pView->GetParentFrame());
        program.Pump();
        directAlone.push_back(DirectPaste(pDocAlone->m_hLCF, file));
        aloneTimes.push_back(ViewPaste(pView, file));
        pMain->MDIActivate(pViewWith->GetParentFrame());
        program.Pump();
        directWith.push_back(DirectPaste(pDoc->m_hLCF, file));
        withTimes.push_back(ViewPaste(pViewWith, file));
        if (directAlone.back() < 0 || aloneTimes.back() < 0 || directWith.back() < 0 || withTimes.back() < 0 ||
            nOtherBoxes) {
            std::fprintf(stderr, "bench_views: a paste round failed: %s\n", RM_GetErrorA());
            return 1;
        }
        ratios.push_back(withTimes.back() / aloneTimes.back());
    }
    // One further view in each mode in turn beside the first file's view, against rounds of it alone.
    std::vector<double> aloneAgain;
    CLCFView* pOne = OpenView(program, pDocAlone, 0);
    for (int nMode = 0; pOne && nMode < 3; ++nMode) {
        if (!program.ChooseMode(pOne, nMode))
            return 1;
        pMain->MDIActivate(pView->GetParentFrame());
        program.Pump();
        for (int r = 0; r < kRepeats; ++r) {
            oneTimes[nMode].push_back(ViewPaste(pView, file));
            if (oneTimes[nMode].back() < 0)
                return 1;
        }
    }
    if (!pOne)
        return 1;
    const double direct = Median(directAlone), alone = Median(aloneTimes), withViews = Median(withTimes);
    const double oneView[3] = {Median(oneTimes[0]), Median(oneTimes[1]), Median(oneTimes[2])};

    // (b) an infobase attached to the big licence, as the view by user follows it.
    CLCFView* pByUser = others[2];
    const unsigned long dwBig = pDoc->GetLicenseID(kBigLicence);
    const unsigned long dwNfo = pDoc->GetNfoID(&file.identities[size_t(file.nAttachInfobase)], "");
    const unsigned long dwFrom = pDoc->GetLicenseID(file.attachFrom.c_str());
    std::vector<double> attaches, detaches;
    for (int r = 0; r < kRepeats; ++r) {
        if (pDoc->LcfLicenseItemAdd(dwBig, LCFITEM_NFO, dwNfo, dwFrom) != 0) {
            std::fprintf(stderr, "bench_views: the attach failed: %s\n", RM_GetErrorA());
            return 1;
        }
        CLCFDocUpdate update(LCFITEM_LICENSE, DWORD(dwBig), LCFITEM_NFO, DWORD(dwNfo));
        Stopwatch add;
        pByUser->OnUpdate(nullptr, LCFHINT_ITEM_ADD, &update);
        QApplication::processEvents();
        attaches.push_back(add.Milliseconds());
        if (ListingsWith(pByUser, dwBig, dwNfo) != kBigUsers) {
            std::fprintf(stderr, "bench_views: the view by user does not list the infobase under every user\n");
            return 1;
        }
        if (pDoc->LcfLicenseItemRemove(dwBig, LCFITEM_NFO, dwNfo) != 0)
            return 1;
        Stopwatch remove;
        pByUser->OnUpdate(nullptr, LCFHINT_ITEM_REMOVE, &update);
        QApplication::processEvents();
        detaches.push_back(remove.Milliseconds());
        if (ListingsWith(pByUser, dwBig, dwNfo) != 0)
            return 1;
    }
    const double attach = Median(attaches), detach = Median(detaches);
    const double plain = PlainUpdate(pDoc, dwBig);
    if (plain < 0)
        return 1;

    std::printf("\n%dx: %d licences, %d users, %ld memberships; the three further views hold %u items\n", nScale,
                500 * nScale + 2, 5000 * nScale, file.nMemberships, nItems);
    std::printf("  (a) paste of %d users, alone and with the views in alternate rounds: store calls %8.1f ms | view "
                "by licence alone %8.1f ms (%5.2fx the store) | with a view in each mode %8.1f ms (%5.2fx its "
                "store calls %.1f ms) | with / alone %5.2f (aim <= 3); each round's ratio: median %5.2f, %5.2f to "
                "%5.2f\n",
                kPasted, direct, alone, alone / direct, withViews, withViews / Median(directWith), Median(directWith),
                withViews / alone, Median(ratios), Lowest(ratios), Highest(ratios));
    std::printf("      the pastes alone %.1f to %.1f ms, with the views %.1f to %.1f ms\n", Lowest(aloneTimes),
                Highest(aloneTimes), Lowest(withTimes), Highest(withTimes));
    std::printf("      one further view (after those rounds): in mode 0 %8.1f ms (%5.2fx alone), in mode 1 %8.1f ms "
                "(%5.2fx), in mode 2 %8.1f ms (%5.2fx)\n",
                oneView[0], oneView[0] / alone, oneView[1], oneView[1] / alone, oneView[2], oneView[2] / alone);
    std::printf("  (b) an infobase attached to a licence of %d users, the view by user: %6.1f ms (aim < 100 ms), "
                "%5.2fx the plain update %6.1f ms; detached again %6.1f ms (%5.2fx)\n",
                kBigUsers, attach, attach / plain, plain, detach, detach / plain);
    std::fflush(stdout);
    AfxSetMessageBoxHook({});
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> scales;
    for (int i = 1; i < argc; ++i) {
        const int n = std::atoi(argv[i]);
        if (n <= 0) {
            std::fprintf(stderr, "usage: bench_views [SCALE...]   (default: 1 10)\n");
            return 2;
        }
        scales.push_back(n);
    }
    if (scales.empty())
        scales = {1, 10};
    if (const char* pszRounds = std::getenv("BENCH_VIEWS_ROUNDS"); pszRounds && std::atoi(pszRounds) > 0)
        kRepeats = std::atoi(pszRounds);
    char templ[] = "/tmp/tolvane-bench-views-XXXXXX";
    if (!mkdtemp(templ)) {
        std::perror("bench_views: mkdtemp");
        return 1;
    }
    IsolateEnvironment(templ);
    int nResult = 1;
    // The infobase files are made by worker processes, before any thread of the user interface exists.
    std::printf("Making %d infobase files and the seed file...\n", kInfobases);
    std::fflush(stdout);
    std::vector<std::string> infobaseFiles = MakeInfobaseFiles(templ, kInfobases);
    const std::string seed = std::string(templ) + "/seed.lcf";
    std::vector<NFOID> identities;
    if (!infobaseFiles.empty() && RM_Initialize(RM_INTERFACE_VERSION) == 0) {
        identities = MakeSeedFile(seed, infobaseFiles);
        RM_Terminate();
    }
    if (!identities.empty()) {
        QApplication qapp(argc, argv);
        nResult = 0;
        for (int nScale : scales) {
            BenchFile file;
            file.path = std::string(templ) + "/bench" + std::to_string(nScale) + ".lcf";
            RM_Initialize(RM_INTERFACE_VERSION);
            const bool bMade = MakeFile(seed, identities, nScale, file);
            RM_Terminate(); // the program initialises the store itself
            if (!bMade || Bench(nScale, file) != 0) {
                nResult = 1;
                break;
            }
            std::filesystem::remove(file.path);
            std::filesystem::remove(file.path + ".views.lcf");
        }
        std::printf("\n(a) PasteSelection of the users onto the licence in the tree view by licence, through the "
                    "document and the store, with the hints to the other views; two equal files open side by side, "
                    "the first alone and the second with a view in each mode, their rounds alternating. Store calls: "
                    "RM_AddUserA for the same users on the document's handle.\n(b) the view by user's OnUpdate "
                    "for hint 4 (and 5) after the document attached (detached) the infobase; the plain update: "
                    "the licence's users read through the document and one row put under each of %d rows of a "
                    "QStandardItemModel.\nMedians of %d rounds.\n",
                    kBigUsers, kRepeats);
    }
    std::filesystem::remove_all(templ);
    return nResult;
}
