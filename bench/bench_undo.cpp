// bench_undo: undo and redo of the tree view's commands against the commands themselves, in the running
// program, at 1x and 10x: a paste of 1,000 (10,000) users into a licence, the delete of those users, and the
// delete of a licence with 500 (5,000) members; each through the view, the document and the store, with the
// tree following every change through its update hints. Then the memory and journal that 10,000 steps of one
// session hold, beyond the views (the steps are made through the document, so that no view grows).
#include <malloc.h>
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
#include "lcfdoc.h"
#include "lcfview.h"
#include "msgbox.h"
#include "resource.h"
#include "stopwatch.h"
#include "tolvane.h"

namespace {
constexpr int kLicences = 200, kUsers = 12000, kInfobases = 20;
constexpr int kRepeats = 3; // each measurement is made this often; the best run counts
constexpr int kScales[] = {1, 10};
constexpr int kSteps = 10000;
constexpr double kLimit = 2.0;        // undo and redo may cost this many times the command
constexpr double kMemoryLimitMb = 64; // what 10,000 steps may hold beyond the views

std::string SourceName(int nScale) {
    return "Pasted " + std::to_string(nScale) + "x";
}
std::string MembersName(int nScale) {
    return "Members " + std::to_string(nScale) + "x";
}

// The benchmark file, with for each scale a licence holding the users to paste (users the target has not)
// and a licence with the members to delete.
bool MakeFile(const std::string& dir, const std::string& path, std::string& target) {
    std::printf("Making %d infobase files and the control file...\n", kInfobases);
    std::fflush(stdout);
    std::vector<std::string> infobaseFiles = MakeInfobaseFiles(dir, kInfobases);
    if (infobaseFiles.empty() || RM_Initialize(RM_INTERFACE_VERSION) != 0)
        return false;
    const std::string seed = dir + "/seed.lcf";
    std::vector<NFOID> identities = MakeSeedFile(seed, infobaseFiles);
    bool bOk = !identities.empty();
    if (bOk) {
        BenchPlan plan = MakePlan(kLicences, kUsers, kInfobases, 44u);
        target = plan.licences.front().name;
        const std::set<std::string> members(plan.licences.front().users.begin(), plan.licences.front().users.end());
        for (int nScale : kScales) {
            LicencePlan source{SourceName(nScale), {}, {}};
            for (int i = 0; int(source.users.size()) < 1000 * nScale && i < kUsers; ++i)
                if (!members.count(BenchUserName(i)))
                    source.users.push_back(BenchUserName(i));
            LicencePlan held{MembersName(nScale), {}, {}};
            for (int i = 0; int(held.users.size()) < 500 * nScale - 10; ++i)
                held.users.push_back(BenchUserName(kUsers - 1 - i));
            for (int i = 0; i < 10; ++i)
                held.infobases.push_back(i);
            plan.licences.push_back(source);
            plan.licences.push_back(held);
        }
        std::filesystem::copy_file(seed, path);
        bOk = BuildPlan(path, plan, identities);
    }
    RM_Terminate(); // the program initialises the store itself
    return bOk;
}

struct Times {
    double command = -1, undo = -1, redo = -1;
    void Keep(double c, double u, double r) {
        command = command < 0 ? c : std::min(command, c);
        undo = undo < 0 ? u : std::min(undo, u);
        redo = redo < 0 ? r : std::min(redo, r);
    }
};

// Undo, then redo, each timed; false when either did not move the document's steps.
bool UndoRedo(CLCFView* pView, double& msUndo, double& msRedo) {
    CLCFDoc* pDoc = pView->GetDocument();
    const int nDone = pDoc->GetStepsDone();
    Stopwatch undo;
    pView->SendMessage(WM_COMMAND, ID_EDIT_UNDO_STEP);
    msUndo = undo.Milliseconds();
    if (pDoc->GetStepsDone() != nDone - 1)
        return false;
    Stopwatch redo;
    pView->SendMessage(WM_COMMAND, ID_EDIT_REDO_STEP);
    msRedo = redo.Milliseconds();
    return pDoc->GetStepsDone() == nDone;
}

// Paste of the source's users into the target, then the delete of them there; each with its undo and redo.
bool UsersRound(CLCFView* pView, int nScale, const std::string& target, Times& paste, Times& remove) {
    const int nPasted = 1000 * nScale;
    CTreeCtrl& tree = pView->GetTreeCtrl();
    HTREEITEM hSource = ChildByText(tree, tree.GetRootItem(), SourceName(nScale));
    HTREEITEM hTarget = ChildByText(tree, tree.GetRootItem(), target);
    if (!hSource || !hTarget || SelectChildren(pView, hSource, [](HTREEITEM) { return true; }) != nPasted)
        return false;
    pView->SendMessage(WM_COMMAND, ID_EDIT_COPY);
    const CLCFView::CopyBuf& clipboard = pView->GetClipboard();
    const std::set<DWORD> pasted(clipboard.m_pIDs, clipboard.m_pIDs + clipboard.m_nCount);
    tree.SelectItem(hTarget);
    Stopwatch command;
    pView->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    const double msPaste = command.Milliseconds();
    double msUndo = 0, msRedo = 0;
    if (!UndoRedo(pView, msUndo, msRedo))
        return false;
    paste.Keep(msPaste, msUndo, msRedo);

    hTarget = ChildByText(tree, tree.GetRootItem(), target);
    if (!hTarget || SelectChildren(pView, hTarget, [&](HTREEITEM h) {
                        return pView->TreeItemKind(h) == LCFITEM_USER && pasted.count(DWORD(pView->TreeItemID(h)));
                    }) != nPasted)
        return false;
    Stopwatch del;
    CLCFView::CopyBuf list;
    if (!pView->CopySelection(list) || !pView->DeleteSelection(list, FALSE))
        return false;
    const double msDelete = del.Milliseconds();
    if (!UndoRedo(pView, msUndo, msRedo))
        return false;
    remove.Keep(msDelete, msUndo, msRedo);
    return true;
}

// The delete of the licence with its members; its undo and redo; then one more undo brings it back.
bool LicenceRound(CLCFView* pView, int nScale, Times& times) {
    CTreeCtrl& tree = pView->GetTreeCtrl();
    HTREEITEM hLicence = ChildByText(tree, tree.GetRootItem(), MembersName(nScale));
    if (!hLicence)
        return false;
    tree.SelectItem(hLicence);
    Stopwatch del;
    CLCFView::CopyBuf list;
    if (!pView->CopySelection(list) || !pView->DeleteSelection(list, FALSE))
        return false;
    const double msDelete = del.Milliseconds();
    double msUndo = 0, msRedo = 0;
    if (!UndoRedo(pView, msUndo, msRedo))
        return false;
    times.Keep(msDelete, msUndo, msRedo);
    pView->SendMessage(WM_COMMAND, ID_EDIT_UNDO_STEP);
    return ChildByText(tree, tree.GetRootItem(), MembersName(nScale)) != nullptr;
}

bool PrintRow(const std::string& what, const Times& t) {
    const double undo = t.undo / t.command, redo = t.redo / t.command;
    const bool bOk = undo <= kLimit && redo <= kLimit;
    std::printf("%-34s | %9.1f ms | %9.1f ms %6.2fx | %9.1f ms %6.2fx | %s\n", what.c_str(), t.command, t.undo, undo,
                t.redo, redo, bOk ? "within 2x" : "OVER 2x");
    std::fflush(stdout);
    return bOk;
}

// The heap in use (what the resident size would not show while freed memory of the rounds is reused).
long HeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return long(info.uordblks + info.hblkhd);
}

long FileBytes(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : long(size);
}

int Bench(const std::string& path, const std::string& target) {
    Program program(path);
    CLCFView* pView = StartLoggedIn(program, "bench_undo", path);
    if (!pView)
        return 1;
    CLCFDoc* pDoc = pView->GetDocument();
    int nOtherBoxes = 0;
    AnswerQuestionsYes("bench_undo", nOtherBoxes);

    std::printf("\nEach command through the tree view, then Edit > Undo and Edit > Redo of it, best of %d:\n",
                kRepeats);
    std::printf("%-34s | %12s | %20s | %20s |\n", "", "command", "undo / command", "redo / command");
    bool bAllWithin = true;
    for (int nScale : kScales) {
        Times paste, remove, licence;
        for (int r = 0; r < kRepeats; ++r)
            if (!UsersRound(pView, nScale, target, paste, remove) || !LicenceRound(pView, nScale, licence) ||
                nOtherBoxes) {
                std::fprintf(stderr, "bench_undo: a round at %dx failed: %s\n", nScale,
                             RM_GetErrorA() ? RM_GetErrorA() : "");
                return 1;
            }
        const std::string n = std::to_string(1000 * nScale), m = std::to_string(500 * nScale);
        bAllWithin &= PrintRow(std::to_string(nScale) + "x paste of " + n + " users", paste);
        bAllWithin &= PrintRow(std::to_string(nScale) + "x delete of " + n + " users", remove);
        bAllWithin &= PrintRow(std::to_string(nScale) + "x licence with " + m + " members", licence);
    }

    // 10,000 steps: a user attached and detached in turn through the document (no hints, so no view grows).
    const long heapBefore = HeapBytes();
    const long journalBefore = FileBytes(path + "-journal");
    const unsigned long dwLicense = pDoc->GetLicenseID(target.c_str());
    unsigned long dwUser = 0;
    for (int i = 0; i < kSteps; ++i) {
        const int nResult = i % 2 == 0 ? pDoc->LcfLicenseUserAdd(dwLicense, "step user", &dwUser)
                                       : pDoc->LcfLicenseItemRemove(dwLicense, LCFITEM_USER, dwUser);
        if (nResult != 0) {
            std::fprintf(stderr, "bench_undo: step %d failed: %s\n", i, RM_GetErrorA());
            return 1;
        }
    }
    const double heapMb = double(HeapBytes() - heapBefore) / 1048576.0;
    const double journalMb = double(FileBytes(path + "-journal") - journalBefore) / 1048576.0;
    const double mb = heapMb + journalMb;
    std::printf("\n%d steps held in one session (%zu listed): %.2f MB of heap and %.2f MB of journal, %.2f MB "
                "(limit %.0f MB): %s\n",
                kSteps, pDoc->GetStepNames().size(), heapMb, journalMb, mb, kMemoryLimitMb,
                mb <= kMemoryLimitMb ? "within" : "OVER");
    bAllWithin &= mb <= kMemoryLimitMb;
    std::printf(
        "\ncommand: the paste (PasteSelection), the delete (CopySelection and DeleteSelection) through the view;\n"
        "undo and redo: ID_EDIT_UNDO_STEP and ID_EDIT_REDO_STEP sent to the view, each the store's changeset\n"
        "applied in one call and the tree told through the same hints. Limit: %.0fx the command.\n",
        kLimit);
    AfxSetMessageBoxHook({});
    return bAllWithin ? 0 : 3;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        std::fprintf(stderr, "usage: bench_undo\n");
        return 2;
    }
    char templ[] = "/tmp/tolvane-bench-undo-XXXXXX";
    if (!mkdtemp(templ)) {
        std::perror("bench_undo: mkdtemp");
        return 1;
    }
    IsolateEnvironment(templ);
    const std::string path = std::string(templ) + "/bench.lcf";
    std::string target;
    int nResult = 1;
    if (MakeFile(templ, path, target)) {
        QApplication qapp(argc, argv);
        nResult = Bench(path, target);
    }
    std::filesystem::remove_all(templ);
    return nResult;
}
