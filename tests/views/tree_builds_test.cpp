// The three trees of two files, by licence, by infobase and by user, against the trees an earlier build of
// the program made of the same files (tests/views/data): the benchmark's 1x file and a small file whose names
// differ in case and go beyond ASCII. Each item is compared by its depth, kind, identifier and text, in tree
// order, so faster building must give the same trees. The hints a reload sends after another program deleted
// and changed entries are compared too, and so is the tree the reload builds.
//
// TOLVANE_RECORD_TREES=1 writes the files of tests/views/data from the program as it stands instead.
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "afxres.h"
#include "bench_files.h"
#include "bench_plan.h"
#include "cdialog.h"
#include "cframewnd.h"
#include "cursors.h"
#include "hint_recorder.h"
#include "mainfrm.h"
#include "resource.h"
#include "rmadmin.h"
#include "tree_view_fixture.h"

namespace {

const std::string kDataDir = std::string(TOLVANE_TEST_DATA) + "/data";

bool Recording() {
    const char* psz = std::getenv("TOLVANE_RECORD_TREES");
    return psz && *psz == '1';
}

// One line per item in tree order: depth, kind, identifier, text.
void AppendItems(const CTreeCtrl& tree, HTREEITEM hItem, int nDepth, std::string& out) {
    for (; hItem; hItem = tree.GetNextSiblingItem(hItem)) {
        int nImage = 0, nSelected = 0;
        tree.GetItemImage(hItem, nImage, nSelected);
        out += std::to_string(nDepth) + "\t" + std::to_string(nImage) + "\t" + std::to_string(tree.GetItemData(hItem)) +
               "\t" + tree.GetItemText(hItem).str() + "\n";
        AppendItems(tree, tree.GetChildItem(hItem), nDepth + 1, out);
    }
}

std::string TreeLines(const CTreeCtrl& tree) {
    std::string out;
    AppendItems(tree, tree.GetRootItem(), 0, out);
    return out;
}

// The lines' count and a 64-bit FNV-1a digest of them, for a tree too large to keep as text.
std::string Digest(const std::string& lines) {
    uint64_t h = 14695981039346656037ull;
    size_t nLines = 0;
    for (char c : lines) {
        h = (h ^ uint64_t(static_cast<unsigned char>(c))) * 1099511628211ull;
        nLines += c == '\n';
    }
    std::ostringstream out;
    out << nLines << " items, digest " << std::hex << h << "\n";
    return out.str();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// In another process, as another program would: deletes these licences, takes the first user off the given
// licence, and commits. True when the child did all of it.
bool ChangeElsewhere(const std::string& path, const char* pszPassword, const std::vector<std::string>& deleted,
                     const std::string& licence, const std::string& user) {
    const pid_t pid = fork();
    if (pid == 0) {
        int nFailed = RM_Initialize(RM_INTERFACE_VERSION) != 0;
        HLCF h = 0;
        nFailed = nFailed || RM_OpenLCFA(path.c_str(), &h) != 0 || RM_LCFLoginA(h, 1, pszPassword) != 0;
        for (const std::string& name : deleted)
            nFailed = nFailed || RM_RemoveLicenseA(h, name.c_str()) != 0;
        if (!licence.empty())
            nFailed = nFailed || RM_RemoveUserA(h, licence.c_str(), user.c_str()) != 0;
        nFailed = nFailed || RM_CommitLCF(h) != 0;
        RM_CloseLCF(h);
        RM_Terminate();
        _exit(nFailed);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string HintLines(const std::vector<HintRecorder::Hint>& hints) {
    std::string out;
    for (const HintRecorder::Hint& hint : hints)
        out += std::to_string(hint.lHint) + " " + std::to_string(hint.nType1) + ":" + std::to_string(hint.dwID1) + " " +
               std::to_string(hint.nType2) + ":" + std::to_string(hint.dwID2) + "\n";
    return out;
}

// What a long build shows and lets through: the status bar's first paint while the tree is half built, with
// its text and the cursor then, and whether a key reached the tree before it stood.
class BuildWatch : public QObject {
public:
    BuildWatch(CStatusBar* pStatus, const CTreeCtrl& tree) : m_pStatus(pStatus), m_tree(tree) {}
    bool eventFilter(QObject* pObject, QEvent* e) override {
        if (e->type() == QEvent::Paint && m_pStatus && pObject == m_pStatus->GetWidget() && m_text.empty() &&
            m_tree.GetCount() < m_nFinal) {
            m_text = m_pStatus->GetPaneText(0).str();
            m_nCursor = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1;
        }
        if (e->type() == QEvent::KeyPress && m_tree.GetCount() < m_nFinal)
            m_bKeyWhileHalfBuilt = true;
        return false;
    }
    CStatusBar* m_pStatus;
    const CTreeCtrl& m_tree;
    UINT m_nFinal = 0; // the items of the finished tree
    std::string m_text;
    int m_nCursor = -1;
    bool m_bKeyWhileHalfBuilt = false;
};

class TreeBuildsTest : public TreeViewTest {
protected:
    void TearDown() override {
        if (m_bHintLogAttached)
            m_pDoc->RemoveView(&m_hintLog);
    }

    void OpenPath(const std::string& path) {
        ASSERT_TRUE(m_session.Start({path}));
        m_pView = m_session.ActiveViewAs<CLCFView>();
        ASSERT_NE(m_pView, nullptr);
        m_pDoc = m_pView->GetDocument();
        m_pDoc->AddView(&m_hintLog);
        m_bHintLogAttached = true;
    }

    // Compares the text with the data file of that name, or writes the file when recording.
    void Expect(const std::string& name, const std::string& text) {
        const std::string path = kDataDir + "/" + name;
        if (Recording()) {
            std::ofstream(path, std::ios::binary) << text;
            return;
        }
        EXPECT_EQ(text, ReadFile(path)) << "differs from " << path;
    }

    // The tree in each mode, built by choosing its tab, against the data files name.mode0 to .mode2. A large
    // tree is compared through its digest.
    void ExpectTrees(const std::string& name, bool bDigest) {
        for (int nMode : {0, 1, 2}) {
            SCOPED_TRACE("mode " + std::to_string(nMode));
            ChooseMode(m_pView, nMode);
            const std::string lines = TreeLines(m_pView->GetTreeCtrl());
            Expect(name + ".mode" + std::to_string(nMode), bDigest ? Digest(lines) : lines);
        }
    }

    void Reload() {
        m_pView->GetParentFrame()->SendMessage(WM_COMMAND, ID_EDIT_RELOAD);
        m_session.Pump();
    }

    HintRecorder m_hintLog;
    bool m_bHintLogAttached = false;
};

TEST_F(TreeBuildsTest, TheBenchmarksFileBuildsTheTreesItBuiltBefore) {
    const std::string dir = m_session.m_env.dir.path();
    std::vector<std::string> infobases = MakeInfobaseFiles(dir, 200);
    ASSERT_EQ(infobases.size(), 200u);
    ASSERT_EQ(RM_Initialize(RM_INTERFACE_VERSION), 0);
    const std::string path = dir + "/bench1x.lcf";
    const std::vector<NFOID> identities = MakeSeedFile(path, infobases);
    ASSERT_EQ(identities.size(), 200u);
    const BenchPlan plan = MakePlan(500, 5000, 200, 43u);
    ASSERT_TRUE(BuildPlan(path, plan, identities));
    RM_Terminate();

    OpenPath(path);
    ExpectTrees("bench1x", true);

    // A long build says what it loads and shows the wait cursor while it runs; a key pressed meanwhile never
    // reaches the half-built tree. The build counts the wait from the command that asked for it: here a command
    // that has kept the user waiting for half a second already, so that the build is long however fast the
    // machine builds this tree.
    auto* pStatus = dynamic_cast<CStatusBar*>(m_session.MainFrame()->GetDlgItem(AFX_IDW_STATUS_BAR));
    ASSERT_NE(pStatus, nullptr);
    BuildWatch watch(pStatus, m_pView->GetTreeCtrl());
    watch.m_nFinal = 455201; // the tree by infobase, as recorded in data/bench1x.mode1
    auto* pArea = qobject_cast<QAbstractScrollArea*>(m_pView->GetTreeCtrl().GetWidget());
    ASSERT_NE(pArea, nullptr);
    pStatus->GetWidget()->installEventFilter(&watch);
    pArea->viewport()->installEventFilter(&watch);
    pArea->installEventFilter(&watch);
    QCoreApplication::postEvent(pArea->viewport(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    {
        CWaitCursor wait;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ChooseMode(m_pView, 1);
    }
    pStatus->GetWidget()->removeEventFilter(&watch);
    pArea->viewport()->removeEventFilter(&watch);
    pArea->removeEventFilter(&watch);
    ASSERT_EQ(m_pView->GetTreeCtrl().GetCount(), watch.m_nFinal);
    CString strLoading;
    AfxFormatString1(strLoading, IDS_LOADING_TREE, m_pDoc->GetTitle());
    EXPECT_EQ(watch.m_text, strLoading.str());
    EXPECT_EQ(watch.m_nCursor, int(Qt::WaitCursor));
    EXPECT_FALSE(watch.m_bKeyWhileHalfBuilt);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cursor is back when the tree stands";

    // Another program deletes a tenth of the licences and takes a user off another; Reload in mode 2.
    std::vector<std::string> deleted;
    for (size_t l = 0; l < plan.licences.size(); l += 10)
        deleted.push_back(plan.licences[l].name);
    ASSERT_TRUE(ChangeElsewhere(path, kBenchAdminPassword, deleted, plan.licences[1].name, plan.licences[1].users[0]));
    ChooseMode(m_pView, 2);
    m_hintLog.m_hints.clear();
    Reload();
    Expect("bench1x.reload.hints", Digest(HintLines(m_hintLog.m_hints)));
    Expect("bench1x.reload.mode2", Digest(TreeLines(m_pView->GetTreeCtrl())));
}

TEST_F(TreeBuildsTest, NamesInMixedCaseAndBeyondAsciiBuildTheTreesTheyBuiltBefore) {
    // Names that differ only in case (byte order between them), letters beyond ASCII whose collation differs from
    // their bytes' order (the tests' C locale collates by ICU's root order), a guest, and infobase titles of both
    // kinds.
    const std::vector<LicenceSpec> licences = {
        {"Zürich", {"Übersicht", "ledger", "Ledger"}, {"zoë", "Zoë", "ÅSA", "åsa", "Bob", "bob", "émile", "Eve"}},
        {"ärende", {"årsbok", "Ledger", "ZZ"}, {"alice", "Alice", "ALICE", "guest", "Guest2", "ß", "SS", "ss"}},
        {"Alpha", {"ledger", "Übersicht"}, {"bob", "Émile", "eve", "Øyvind", "øyvind", "Zed", "zed"}},
        {"alpha", {"ZZ"}, {"ÅSA", "Zoë", "ALICE", "x"}},
        {"Ωmega", {"årsbok", "Übersicht", "ledger"}, {"Ωlga", "ωlga", "Bob", "alice"}},
    };
    const std::string path = MakeControlFile(m_session.m_env.dir.path(), "mixed.lcf", licences);
    ASSERT_FALSE(path.empty());
    OpenPath(path);
    ExpectTrees("mixed", false);

    ASSERT_TRUE(ChangeElsewhere(path, kAdminPassword, {"alpha"}, "Zürich", "Zoë"));
    for (int nMode : {0, 1, 2}) {
        SCOPED_TRACE("reload in mode " + std::to_string(nMode));
        ChooseMode(m_pView, nMode);
        m_hintLog.m_hints.clear();
        Reload();
        Expect("mixed.reload" + std::to_string(nMode) + ".hints", HintLines(m_hintLog.m_hints));
        Expect("mixed.reload" + std::to_string(nMode) + ".tree", TreeLines(m_pView->GetTreeCtrl()));
    }
}

} // namespace
