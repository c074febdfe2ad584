// Deleting from the tree: the question for each shape of selection, what goes from the control file and
// what only leaves one licence, and the other views of the document following the view's own changes.
#include <functional>

#include "mainfrm.h"
#include "msgbox.h"
#include "tree_edit_fixture.h"

namespace {

using ItemPath = std::vector<std::string>;

// One row of the table: what is selected, the one question expected, and the result seen in three
// places (the tree, the hints to other views, the control file). The two strings use different
// notations: shown is the nesting of the current mode, while file lists each licence as
// name{infobases;users}.
struct DeleteCase {
    const char* what;
    // 0 lists by licence, 1 by infobase, 2 by user. The mode decides what a path means: {"Ledger",
    // "Accounting"} exists only in mode 1, where the licence hangs under the infobase.
    int nMode;
    std::vector<ItemPath> selection; // the first clicked, the others added with Ctrl
    const char* question;
    const char* shown;
    // One hint for each selected item: ITEM_DELETE for a top-level item, which leaves the control
    // file, ITEM_REMOVE for a nested one, which only leaves its parent.
    std::vector<LPARAM> hints;
    const char* file;
};

// Must stay in the namespace of DeleteCase: googletest finds it by argument-dependent lookup, and
// would otherwise print the raw bytes of the row.
void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.what;
}

class TreeDeleteTest : public TreeEditTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(TreeDeleteTest, AsksTheQuestionOfTheSelectionAndDeletesWhatItNames) {
    const DeleteCase& c = GetParam();
    OpenLogged();
    Login(1);
    ChooseMode(m_pView, c.nMode);
    // The first click, without a modifier, starts a new selection; the Ctrl clicks add to it.
    for (size_t i = 0; i < c.selection.size(); ++i)
        Click(Item(c.selection[i]), i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    // Set before the key is pressed, since the box is answered while Type is still running.
    m_session.m_answer = [](const MessageBoxShown&) { return IDYES; };
    Type(Qt::Key_Delete);
    // A selection of two still asks once. This has to be an ASSERT, because the lines below index
    // the first box.
    ASSERT_EQ(m_session.m_boxes.size(), 1u);
    EXPECT_EQ(m_session.m_boxes[0].text, c.question);
    // Compared whole, so an added icon or default-button flag would fail here too.
    EXPECT_EQ(m_session.m_boxes[0].type, UINT(MB_YESNO));
    EXPECT_EQ(m_session.m_boxes[0].helpId, 147u);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(m_hintLog.Kinds(), c.hints);
    // Comes last because it ends the program; the tree and the hints have to be read before that.
    EXPECT_EQ(FileAfterClose().text, c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TreeDeleteTest,
    ::testing::Values(DeleteCase{"a licence under the control file",
                                 0,
                                 {{"Warehouse"}},
                                 "Delete the licence Warehouse?",
                                 "Sales{ Ledger,alice,carol},Accounting{ Ledger, Stock,alice,bob}",
                                 {LCFHINT_ITEM_DELETE},
                                 "Sales{Ledger;alice,carol} Accounting{Ledger,Stock;alice,bob}"},
                      DeleteCase{"two licences under the control file",
                                 0,
                                 {{"Sales"}, {"Warehouse"}},
                                 "Delete the selected licences?",
                                 "Accounting{ Ledger, Stock,alice,bob}",
                                 {LCFHINT_ITEM_DELETE, LCFHINT_ITEM_DELETE},
                                 "Accounting{Ledger,Stock;alice,bob}"},
                      DeleteCase{"an infobase under the control file leaves every licence",
                                 1,
                                 {{"Stock"}},
                                 "Remove the infobase Stock from the control file?",
                                 "Ledger{Sales{alice,carol},Accounting{alice,bob}}",
                                 {LCFHINT_ITEM_DELETE},
                                 "Sales{Ledger;alice,carol} Accounting{Ledger;alice,bob} Warehouse{;bob}"},
                      DeleteCase{"two users under the control file",
                                 2,
                                 {{"alice"}, {"bob"}},
                                 "Remove the selected users from the control file?",
                                 "carol{Sales{Ledger}}",
                                 {LCFHINT_ITEM_DELETE, LCFHINT_ITEM_DELETE},
                                 "Sales{Ledger;carol} Accounting{Ledger,Stock;} Warehouse{Stock;}"},
                      DeleteCase{"a user under a licence leaves that licence only",
                                 0,
                                 {{"Accounting", "alice"}},
                                 "Remove the user alice from the licence Accounting?",
                                 "Sales{ Ledger,alice,carol},Accounting{ Ledger, Stock,bob},Warehouse{ Stock,bob}",
                                 {LCFHINT_ITEM_REMOVE},
                                 "Sales{Ledger;alice,carol} Accounting{Ledger,Stock;bob} Warehouse{Stock;bob}"},
                      DeleteCase{"an infobase under a licence is named without the space that sorts it",
                                 0,
                                 {{"Accounting", " Ledger"}},
                                 "Remove the infobase Ledger from the licence Accounting?",
                                 "Sales{ Ledger,alice,carol},Accounting{ Stock,alice,bob},Warehouse{ Stock,bob}",
                                 {LCFHINT_ITEM_REMOVE},
                                 "Sales{Ledger;alice,carol} Accounting{Stock;alice,bob} Warehouse{Stock;bob}"},
                      DeleteCase{"two infobases under a licence leave that licence only",
                                 0,
                                 {{"Accounting", " Ledger"}, {"Accounting", " Stock"}},
                                 "Remove the selected infobases from the licence Accounting?",
                                 "Sales{ Ledger,alice,carol},Accounting{alice,bob},Warehouse{ Stock,bob}",
                                 {LCFHINT_ITEM_REMOVE, LCFHINT_ITEM_REMOVE},
                                 "Sales{Ledger;alice,carol} Accounting{;alice,bob} Warehouse{Stock;bob}"},
                      DeleteCase{"a licence under an infobase: the infobase leaves the licence",
                                 1,
                                 {{"Ledger", "Accounting"}},
                                 "Remove the infobase Ledger from the licence Accounting?",
                                 "Ledger{Sales{alice,carol}},Stock{Accounting{alice,bob},Warehouse{bob}}",
                                 {LCFHINT_ITEM_REMOVE},
                                 "Sales{Ledger;alice,carol} Accounting{Stock;alice,bob} Warehouse{Stock;bob}"},
                      DeleteCase{"two licences under a user: the user leaves both",
                                 2,
                                 {{"alice", "Sales"}, {"alice", "Accounting"}},
                                 "Remove the user alice from the selected licences?",
                                 // Without licences alice has left the file, and the view.
                                 "bob{Accounting{Ledger,Stock},Warehouse{Stock}},carol{Sales{Ledger}}",
                                 {LCFHINT_ITEM_REMOVE, LCFHINT_ITEM_REMOVE},
                                 "Sales{Ledger;carol} Accounting{Ledger,Stock;bob} Warehouse{Stock;bob}"}));

TEST_F(TreeEditTest, AnsweringNoDeletesNothing) {
    OpenLogged();
    Login(1);
    const std::string before = Shown();
    m_session.m_answer = [](const MessageBoxShown&) { return IDNO; };
    Click(Item({"Sales"}));
    Type(Qt::Key_Delete);
    // Shows that the question was really asked; without it the test would also pass if the key did
    // nothing.
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Delete the licence Sales?"});
    EXPECT_EQ(Shown(), before);
    EXPECT_TRUE(m_hintLog.m_hints.empty());
    EXPECT_EQ(FileAfterClose().text, kAcmeFile);
}

// Two views of the document in different modes: each change in one reaches the other through its hint, and
// is applied there as the hints are applied (at the first listing of a licence).
TEST_F(TreeEditTest, TwoViewsInDifferentModesFollowEachOthersChanges) {
    OpenLogged();
    Login(1);
    // Never given a mode, so this view keeps the listing by licence it opened with.
    CLCFView* pByLicence = m_pView;
    CLCFView* pByInfobase = OpenAnotherTreeView();
    ASSERT_NE(pByInfobase, nullptr);
    ChooseMode(pByInfobase, 1);
    // Item, Click and Drag are not told which view to use, so m_pView has to change together with
    // the active window. The pump lets the activation finish before any input follows.
    auto activate = [this](CLCFView* pView) {
        m_session.MainFrame()->MDIActivate(pView->GetParentFrame());
        m_session.Pump();
        m_pView = pView;
    };
    m_session.m_answer = [](const MessageBoxShown&) { return IDYES; };

    // The action is a callable so that Item looks up its path when the step runs, in the tree the
    // earlier steps left, and not while the array is being built.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* byLicence;
        const char* byInfobase;
    };
    // The steps build on each other and can't be reordered: each expected pair includes all
    // earlier changes.
    const Step steps[] = {
        {"carol moved from Sales to Warehouse in the view by licence",
         [&] {
             activate(pByLicence);
             Drag(Item({"Sales", "carol"}), Item({"Warehouse"}));
         },
         "Sales{ Ledger,alice},Accounting{ Ledger, Stock,alice,bob},Warehouse{ Stock,bob,carol}",
         "Ledger{Sales{alice},Accounting{alice,bob}},Stock{Accounting{alice,bob},Warehouse{bob,carol}}"},
        {"Warehouse copied onto Ledger in the view by infobase",
         [&] {
             activate(pByInfobase);
             // The last argument stands for Ctrl, so this is a copy: Warehouse stays under Stock
             // and gains Ledger, which the view by licence shows as a second infobase.
             Drag(Item({"Stock", "Warehouse"}), Item({"Ledger"}), true);
         },
         "Sales{ Ledger,alice},Accounting{ Ledger, Stock,alice,bob},Warehouse{ Ledger, Stock,bob,carol}",
         "Ledger{Sales{alice},Accounting{alice,bob},Warehouse{bob,carol}},Stock{Accounting{alice,bob},"
         "Warehouse{bob,carol}}"},
        {"Stock deleted from the control file in the view by infobase",
         [&] {
             // No activation here: the step before left the view by infobase active.
             Click(Item({"Stock"}));
             Type(Qt::Key_Delete);
         },
         "Sales{ Ledger,alice},Accounting{ Ledger,alice,bob},Warehouse{ Ledger,bob,carol}",
         "Ledger{Sales{alice},Accounting{alice,bob},Warehouse{bob,carol}}"},
        {"Accounting deleted in the view by licence",
         [&] {
             activate(pByLicence);
             // With Stock gone, Accounting is listed only once in the other view, under Ledger.
             Click(Item({"Accounting"}));
             Type(Qt::Key_Delete);
         },
         "Sales{ Ledger,alice},Warehouse{ Ledger,bob,carol}", "Ledger{Sales{alice},Warehouse{bob,carol}}"},
    };
    for (const Step& step : steps) {
        // The checks below are shared by all steps, so the trace tells which one failed.
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(Shown(pByLicence), step.byLicence);
        EXPECT_EQ(Shown(pByInfobase), step.byInfobase);
    }
    // Warehouse gained carol and Ledger and lost Stock, Sales lost carol, and Accounting is gone:
    // the file agrees with both views.
    EXPECT_EQ(FileAfterClose().text, "Sales{Ledger;alice} Warehouse{Ledger;bob,carol}");
}

} // namespace
