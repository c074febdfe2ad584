// bench_edit: editing through the tree view against the same store calls made directly. In the benchmark
// file (500 licences, 5,000 users, 200 infobases, or a multiple of the licences and users), 1,000 users are
// pasted into a licence and deleted from it again through the view, first with the view alone and then with a second
// tree view of the document open in each of the three modes, which follows every change through its update hint.
#include <unistd.h>

#include <QApplication>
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
constexpr int kLicences = 500, kUsers = 5000, kInfobases = 200;
constexpr int kPasted = 1000;
// Each measurement is made this often, the sides interleaved; the median counts (BENCH_EDIT_ROUNDS for more, as
// for a profiler).
int kRounds = 5;
constexpr const char* kSourceLicence = "Pasted users";

// The benchmark file, with one more licence that holds the users to paste: users the target licence has not.
bool MakeFile(const std::string& dir, const std::string& path, int scale, std::string& target,
              std::vector<std::string>& users) {
    std::printf("Making %d infobase files and the control file...\n", kInfobases);
    std::fflush(stdout);
    std::vector<std::string> infobaseFiles = MakeInfobaseFiles(dir, kInfobases);
    if (infobaseFiles.empty() || RM_Initialize(RM_INTERFACE_VERSION) != 0)
        return false;
    const std::string seed = dir + "/seed.lcf";
    std::vector<NFOID> identities = MakeSeedFile(seed, infobaseFiles);
    bool bOk = !identities.empty();
    if (bOk) {
        BenchPlan plan = MakePlan(kLicences * scale, kUsers * scale, kInfobases, 43u);
        target = plan.licences.front().name;
        const std::set<std::string> members(plan.licences.front().users.begin(), plan.licences.front().users.end());
        LicencePlan source{kSourceLicence, {}, {}};
        for (int i = 0; int(source.users.size()) < kPasted && i < kUsers * scale; ++i)
            if (!members.count(BenchUserName(i)))
                source.users.push_back(BenchUserName(i));
        users = source.users;
        plan.licences.push_back(source);
        std::filesystem::copy_file(seed, path);
        bOk = BuildPlan(path, plan, identities);
    }
    RM_Terminate(); // the program initialises the store itself
    return bOk;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The rounds' times of one side; paste and remove are their medians.
struct Times {
    double paste = -1, remove = -1;
    std::vector<double> pastes, removes;
    void Keep(double p, double r) {
        pastes.push_back(p);
        removes.push_back(r);
        paste = Median(pastes);
        remove = Median(removes);
    }
};

// The same attaches and detaches as the view's paste and delete make, straight to the store.
bool DirectRound(HLCF hLCF, const std::string& target, const std::vector<std::string>& users, Times& times) {
    Stopwatch add;
    for (const std::string& user : users)
        if (RM_AddUserA(hLCF, target.c_str(), user.c_str()) != 0)
            return false;
    const double paste = add.Milliseconds();
    Stopwatch remove;
    for (const std::string& user : users)
        if (RM_RemoveUserA(hLCF, target.c_str(), user.c_str()) != 0)
            return false;
    times.Keep(paste, remove.Milliseconds());
    return true;
}

// The same calls, each direction as one step of the document's undo list, as a command records it (the store's
// record of the rows and the step's name included).
bool StepRound(CLCFDoc* pDoc, const std::string& target, const std::vector<std::string>& users, Times& times) {
    Stopwatch add;
    {
        CLCFDoc::CStepScope step(pDoc);
        for (const std::string& user : users)
            if (RM_AddUserA(pDoc->m_hLCF, target.c_str(), user.c_str()) != 0)
                return false;
    }
    const double paste = add.Milliseconds();
    Stopwatch remove;
    {
        CLCFDoc::CStepScope step(pDoc);
        for (const std::string& user : users)
            if (RM_RemoveUserA(pDoc->m_hLCF, target.c_str(), user.c_str()) != 0)
                return false;
    }
    times.Keep(paste, remove.Milliseconds());
    return true;
}

// In mode 0: copy the users of the source licence, paste them into the target (timed), select them there
// and delete them as the delete command does, taking the selection into a list and deleting the list without
// asking (timed). With bForgetItems the tree is built again after the paste, so that the clipboard keeps no
// tree items.
bool ViewRound(CLCFView* pView, const std::string& target, Times& times, bool bForgetItems = false) {
    CTreeCtrl& tree = pView->GetTreeCtrl();
    HTREEITEM hRoot = tree.GetRootItem();
    HTREEITEM hSource = ChildByText(tree, hRoot, kSourceLicence);
    HTREEITEM hTarget = ChildByText(tree, hRoot, target);
    if (!hSource || !hTarget)
        return false;
    if (SelectChildren(pView, hSource, [](HTREEITEM) { return true; }) != kPasted)
        return false;
    pView->SendMessage(WM_COMMAND, ID_EDIT_COPY);
    const CLCFView::CopyBuf& clipboard = pView->GetClipboard();
    if (clipboard.m_nCount != kPasted)
        return false;
    const std::set<DWORD> pasted(clipboard.m_pIDs, clipboard.m_pIDs + kPasted);
    tree.SelectItem(hTarget); // a plain selection: the multiple selection ends

    Stopwatch paste;
    pView->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    const double msPaste = paste.Milliseconds();
    if (bForgetItems) {
        pView->PopulateTree();
        hTarget = ChildByText(tree, tree.GetRootItem(), target);
        if (!hTarget || clipboard.m_pItems)
            return false;
    }

    if (SelectChildren(pView, hTarget, [&](HTREEITEM h) {
            return pView->TreeItemKind(h) == LCFITEM_USER && pasted.count(DWORD(pView->TreeItemID(h)));
        }) != kPasted)
        return false;
    Stopwatch remove;
    CLCFView::CopyBuf list;
    if (!pView->CopySelection(list) || !pView->DeleteSelection(list, FALSE))
        return false;
    times.Keep(msPaste, remove.Milliseconds());
    return true;
}

void PrintRow(const char* pszWhat, const Times& view, const Times& direct) {
    std::printf("%-32s | %8.1f µs %7.2fx | %8.1f µs %7.2fx | %7.2fx\n", pszWhat, view.paste * 1000 / kPasted,
                view.paste / direct.paste, view.remove * 1000 / kPasted, view.remove / direct.remove,
                (view.paste + view.remove) / (direct.paste + direct.remove));
    std::fflush(stdout);
}

// A second view's share: what its hint costs per entry, and the whole against the view alone.
void PrintHintRow(const char* pszWhat, const Times& view, const Times& alone) {
    std::printf("%-32s | %8.1f µs %7.2fx | %8.1f µs %7.2fx | %7.2fx\n", pszWhat,
                (view.paste - alone.paste) * 1000 / kPasted, view.paste / alone.paste,
                (view.remove - alone.remove) * 1000 / kPasted, view.remove / alone.remove,
                (view.paste + view.remove) / (alone.paste + alone.remove));
    std::fflush(stdout);
}

int Bench(const std::string& path, const std::string& target, const std::vector<std::string>& users) {
    Program program(path);
    CLCFView* pView = StartLoggedIn(program, "bench_edit", path);
    if (!pView)
        return 1;
    CLCFDoc* pDoc = pView->GetDocument();
    // The one box a round shows is the delete question: yes. Anything else is a failure.
    int nOtherBoxes = 0;
    AnswerQuestionsYes("bench_edit", nOtherBoxes);

    // The store alone, the view alone and the view with a clipboard without items, round by round.
    Times direct, stepped, alone, forgotten;
    for (int r = 0; r < kRounds; ++r) {
        if (!DirectRound(pDoc->m_hLCF, target, users, direct) || !StepRound(pDoc, target, users, stepped)) {
            std::fprintf(stderr, "bench_edit: a store call failed: %s\n", RM_GetErrorA());
            return 1;
        }
        if (!ViewRound(pView, target, alone) || !ViewRound(pView, target, forgotten, true) || nOtherBoxes)
            return 1;
    }
    auto viewRounds = [&](Times& times) {
        for (int r = 0; r < kRounds; ++r)
            if (!ViewRound(pView, target, times) || nOtherBoxes)
                return false;
        return true;
    };

    std::printf("\n%d users pasted into \"%s\" and deleted again, medians of %d rounds (the first three rows\n"
                "interleaved); per entry and against the store:\n",
                kPasted, target.c_str(), kRounds);
    std::printf("%-32s | %20s | %20s | %8s\n", "", "paste", "delete", "both");
    std::printf("%-32s | %8.1f µs %8s | %8.1f µs %8s |\n", "store calls directly", direct.paste * 1000 / kPasted, "",
                direct.remove * 1000 / kPasted, "");
    PrintRow("tree view alone", alone, direct);
    PrintRow("  clipboard without items", forgotten, direct);
    std::printf("%-32s | %8.1f µs %7.2fx | %8.1f µs %7.2fx |\n", "store calls as one undo step",
                stepped.paste * 1000 / kPasted, stepped.paste / direct.paste, stepped.remove * 1000 / kPasted,
                stepped.remove / direct.remove);
    PrintRow("tree view alone / undo step", alone, stepped);

    if (const char* pszAlone = std::getenv("BENCH_EDIT_ALONE"); pszAlone && *pszAlone == '1') {
        AfxSetMessageBoxHook({});
        return 0; // the view alone only
    }
    // A second tree view, as the Window menu's new window opens one.
    CDocTemplate* pTemplate = pDoc->GetDocTemplate();
    CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDoc, nullptr);
    if (!pFrame)
        return 1;
    pTemplate->InitialUpdateFrame(pFrame, pDoc, TRUE);
    program.Pump();
    auto* pOther = dynamic_cast<CLCFView*>(pFrame->GetActiveView());
    if (!pOther)
        return 1;
    std::vector<std::pair<std::string, Times>> withViews;
    for (int nMode = 0; nMode < 3; ++nMode) {
        if (!program.ChooseMode(pOther, nMode))
            return 1;
        pOther->PopulateTree();
        const UINT nItems = pOther->GetTreeCtrl().GetCount();
        Times times;
        if (!viewRounds(times))
            return 1;
        char szWhat[64];
        std::snprintf(szWhat, sizeof szWhat, "+ view in mode %d (%u items)", nMode, nItems);
        PrintRow(szWhat, times, direct);
        withViews.emplace_back("hint to a view in mode " + std::to_string(nMode), times);
        if (pOther->GetTreeCtrl().GetCount() != nItems) {
            std::fprintf(stderr, "bench_edit: the second view did not come back to its %u items\n", nItems);
            return 1;
        }
    }
    std::printf("\nThe second view's hints, per entry, and the whole against the tree view alone:\n");
    for (const auto& [what, times] : withViews)
        PrintHintRow(what.c_str(), times, alone);
    std::printf("\npaste: PasteSelection of the clipboard onto the licence; delete: CopySelection and DeleteSelection\n"
                "of the pasted users under it, with its question answered; each through the document and the\n"
                "store, with the hints to the other views. Store calls: RM_AddUserA / RM_RemoveUserA for the same\n"
                "users on the document's handle. Ratios are view time / store time. \"clipboard without items\": the\n"
                "same after the clipboard forgot the tree items it was copied from (as a rebuilt tree makes it).\n");
    AfxSetMessageBoxHook({});
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const int scale = argc == 2 ? std::atoi(argv[1]) : 1;
    if (const char* pszRounds = std::getenv("BENCH_EDIT_ROUNDS"))
        kRounds = std::max(1, std::atoi(pszRounds));
    if (argc > 2 || scale < 1 || scale > 64) {
        std::fprintf(stderr, "usage: bench_edit [SCALE]   (the file's licences and users times SCALE, 1 to 64)\n");
        return 2;
    }
    char templ[] = "/tmp/tolvane-bench-edit-XXXXXX";
    if (!mkdtemp(templ)) {
        std::perror("bench_edit: mkdtemp");
        return 1;
    }
    IsolateEnvironment(templ);
    const std::string path = std::string(templ) + "/bench.lcf";
    std::string target;
    std::vector<std::string> users;
    int nResult = 1;
    // The infobase files are made by worker processes, before any thread of the user interface exists.
    if (MakeFile(templ, path, scale, target, users)) {
        QApplication qapp(argc, argv);
        nResult = Bench(path, target, users);
    }
    std::filesystem::remove_all(templ);
    return nResult;
}
