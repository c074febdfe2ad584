// Undo and redo of the tree's commands with Ctrl+Z and Ctrl+Y: after each, the tree is what a fresh build of
// its mode shows, and the file after the close is the original (undone) or the command's own (redone).
#include <cstdio>
#include <functional>

#include "lcfdoc.h"
#include "mainfrm.h"
#include "msgbox.h"
#include "resource.h"
#include "tree_edit_fixture.h"

namespace {

// What `lcftool dump` prints of the file: every licence with its texts, users and infobases.
std::string Dump(const std::string& path) {
    const std::string command = std::string(TOLVANE_BIN_DIR) + "/lcftool dump '" + path + "' 2>&1";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

class TreeUndoTest;

struct UndoCase {
    const char* what;
    int nMode;
    std::function<void(TreeUndoTest&)> command;
    const char* step; // the Undo item's text
    const char* file; // the file after the command and the close
    // A second window of the file in this mode, which must follow the command, its undo and its redo too.
    int nSecondMode = -1;
};

void PrintTo(const UndoCase& c, std::ostream* os) {
    *os << c.what;
}

class TreeUndoTest : public TreeEditTest, public ::testing::WithParamInterface<UndoCase> {
public:
    // A second window of the file, in another mode; the first stays active for the commands.
    void OpenSecondView(int nMode) {
        CLCFView* pFirst = m_pView;
        m_pOther = OpenAnotherTreeView();
        ASSERT_NE(m_pOther, nullptr);
        ChooseMode(m_pOther, nMode);
        m_session.MainFrame()->MDIActivate(pFirst->GetParentFrame());
        m_session.Pump();
        m_pView = pFirst;
    }
    // Both trees against a fresh build of their modes (the rebuild is the reference); the first's text.
    std::string Fresh() {
        const std::string first = Shown(), second = m_pOther ? Shown(m_pOther) : "";
        m_pView->GetDocument()->UpdateAllViews(nullptr, LCFHINT_RELOAD, nullptr);
        EXPECT_EQ(first, Shown()) << "the view by mode " << GetParam().nMode;
        if (m_pOther) {
            EXPECT_EQ(second, Shown(m_pOther)) << "the second view";
        }
        return Shown();
    }
    CLCFView* m_pOther = nullptr;
    std::string UndoText() {
        CLCFDoc* pDoc = m_pView->GetDocument();
        return pDoc->GetStepsDone() > 0 ? pDoc->GetStepNames()[size_t(pDoc->GetStepsDone() - 1)].str() : "";
    }
    void Press(UINT nID) {
        m_pView->SetFocus();
        Type(nID == ID_EDIT_UNDO_STEP ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
    }
    void Delete(const std::vector<std::string>& path) {
        Click(Item(path));
        Type(Qt::Key_Delete);
    }
    void DragTo(const std::vector<std::string>& from, const std::vector<std::string>& to, bool bCtrl = false) {
        Drag(Item(from), Item(to), bCtrl);
    }
};

TEST_P(TreeUndoTest, UndoneTheFileIsAsBeforeRedoneAsAfterTheCommand) {
    const UndoCase& c = GetParam();
    OpenLogged();
    Login(1);
    ChooseMode(m_pView, c.nMode);
    if (c.nSecondMode >= 0)
        OpenSecondView(c.nSecondMode);
    const std::string before = Shown();
    m_session.m_answer = [](const MessageBoxShown&) { return IDYES; };
    c.command(*this);
    const std::string done = Shown();
    ASSERT_NE(done, before);
    EXPECT_EQ(UndoText(), c.step);
    EXPECT_EQ(Fresh(), done);

    Press(ID_EDIT_UNDO_STEP);
    EXPECT_EQ(Fresh(), before);
    EXPECT_EQ(m_pView->GetDocument()->GetStepsDone(), 0);

    Press(ID_EDIT_REDO_STEP);
    EXPECT_EQ(Fresh(), done);
    EXPECT_EQ(FileAfterClose().text, c.file);
}

TEST_P(TreeUndoTest, UndoneTheClosedFileIsTheOriginal) {
    const UndoCase& c = GetParam();
    OpenLogged();
    Login(1);
    ChooseMode(m_pView, c.nMode);
    const std::string original = Dump(Path());
    ASSERT_NE(original.find("\"licences\""), std::string::npos) << original;
    m_session.m_answer = [](const MessageBoxShown&) { return IDYES; };
    c.command(*this);
    Press(ID_EDIT_UNDO_STEP);
    // Ctrl+Shift+Z redoes as Ctrl+Y does; undone again, the file is as it was opened.
    m_pView->SetFocus();
    Type(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_pView->GetDocument()->GetStepsDone(), 1);
    Press(ID_EDIT_UNDO_STEP);
    EXPECT_EQ(FileAfterClose().text, kAcmeFile);
    EXPECT_EQ(Dump(Path()), original);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, TreeUndoTest,
    ::testing::Values(
        UndoCase{"delete a licence", 0, [](TreeUndoTest& test) { test.Delete({"Warehouse"}); },
                 "Delete licence Warehouse", "Sales{Ledger;alice,carol} Accounting{Ledger,Stock;alice,bob}", 1},
        UndoCase{"delete the first licence with its members", 0, [](TreeUndoTest& test) { test.Delete({"Sales"}); },
                 "Delete licence Sales", "Accounting{Ledger,Stock;alice,bob} Warehouse{Stock;bob}", 1},
        UndoCase{"delete a user from the file, by user", 2, [](TreeUndoTest& test) { test.Delete({"alice"}); },
                 "Delete alice", "Sales{Ledger;carol} Accounting{Ledger,Stock;bob} Warehouse{Stock;bob}", 0},
        UndoCase{"delete an infobase from the file, by infobase", 1, [](TreeUndoTest& test) { test.Delete({"Stock"}); },
                 "Delete Stock", "Sales{Ledger;alice,carol} Accounting{Ledger;alice,bob} Warehouse{;bob}", 2},
        UndoCase{"detach a user from one licence", 0,
                 [](TreeUndoTest& test) {
                     test.Delete({"Accounting", "alice"});
                 },
                 "Detach alice from Accounting",
                 "Sales{Ledger;alice,carol} Accounting{Ledger,Stock;bob} Warehouse{Stock;bob}", 1},
        UndoCase{"move a user by drag", 0,
                 [](TreeUndoTest& test) {
                     test.DragTo({"Sales", "carol"}, {"Warehouse"});
                 },
                 "Move carol to Warehouse",
                 "Sales{Ledger;alice} Accounting{Ledger,Stock;alice,bob} Warehouse{Stock;bob,carol}", 1},
        UndoCase{"copy an infobase by drag with Ctrl", 0,
                 [](TreeUndoTest& test) {
                     test.DragTo({"Accounting", " Stock"}, {"Sales"}, true);
                 },
                 "Attach Stock to Sales",
                 "Sales{Ledger,Stock;alice,carol} Accounting{Ledger,Stock;alice,bob} Warehouse{Stock;bob}", 2}));

} // namespace
