// What the document's commands do: adding a user with the retry on a refused name, the further windows of
// the licence editor, and the login dialog.
#include <QCompleter>
#include <QLineEdit>
#include <QTest>

#include "childfrm.h"
#include "command_fixture.h"
#include "lcflogin.h"
#include "licenseview.h"
#include "resource.h"
#include "tree_gestures.h"
#include "tree_text.h"

namespace {
// The expected prompt is built from the same string resource as the dialog's, so rewording the
// resource breaks no test, while a prompt that names the wrong licence still does.
std::string UserPrompt(const char* pszLicense) {
    CString prompt;
    AfxFormatString1(prompt, IDS_USERNAME_PROMPT, pszLicense);
    return prompt.str();
}

// Gives the labels of the direct children in sibling order. The tests compare the whole list, so
// an item in the wrong place fails as surely as a missing one. An infobase's label begins with a
// space, which is part of the expected text.
std::vector<std::string> Children(const CTreeCtrl& tree, const std::vector<std::string>& path) {
    std::vector<std::string> texts;
    for (HTREEITEM h = tree.GetChildItem(FindTreeItem(tree, path)); h; h = tree.GetNextSiblingItem(h))
        texts.push_back(tree.GetItemText(h).str());
    return texts;
}
} // namespace

using CommandActionTest = CommandTest;

TEST_F(CommandActionTest, AddUserOfANewNameAsksOnceThenAttachesTheUserAndTellsEveryView) {
    // Add user is disabled below this access level, and Press does nothing on a disabled button,
    // so without the login no dialog would come at all.
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_USERS, kUsersPassword), 0);
    Select({"Accounting"});
    // The dialog is modal and runs inside Press, so its steps have to be queued before the button
    // is pressed. With one step queued, a second prompt would fail the test.
    AnswerDialogs({[](CDialog& d) {
        EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_GETUSERNAME));
        EXPECT_EQ(ItemText(d, IDC_PROMPT), UserPrompt("Accounting"));
        Type(d, IDC_VALUE, "dave");
        Click(d, IDOK);
    }});
    m_session.m_answer = [](const MessageBoxShown&) { return IDYES; };
    Press(ID_LICENSE_ADDUSER);

    EXPECT_EQ(m_nDialogsShown, 1);
    ASSERT_EQ(m_session.m_boxes.size(), 1u);
    CString question;
    AfxFormatString1(question, IDS_CREATE_USER, "dave");
    EXPECT_EQ(m_session.m_boxes[0].text, question.str());
    EXPECT_EQ(m_session.m_boxes[0].type & MB_TYPEMASK, MB_YESNO);
    // The IDs are looked up after the command, since dave gets one only when the command creates
    // him.
    const DWORD dwAccounting = m_pDoc->GetLicenseID("Accounting");
    const DWORD dwDave = m_pDoc->GetUserID("dave");
    // No sender: every view hears of it, the tree view too.
    EXPECT_EQ(m_recorder.m_hints, (std::vector<HintRecorder::Hint>{{nullptr, LCFHINT_ITEM_ADD, LCFITEM_LICENSE,
                                                                    dwAccounting, LCFITEM_USER, dwDave}}));
    EXPECT_EQ(Children(m_pView->GetTreeCtrl(), {"Accounting"}),
              (std::vector<std::string>{" Ledger", " Stock", "alice", "bob", "dave"}));

    // This closes the program, so it has to come last: the document and its views can't be used
    // after it. It shows that the new user reached the file and not just the tree.
    EXPECT_EQ(UsersInFileAfterClose("Accounting"), (std::vector<std::string>{"alice", "bob", "dave"}));
}

// The file's users are offered as one types; a slip in a name is caught by the question, and No goes back to
// the name as typed; a known name is attached without a question.
TEST_F(CommandActionTest, AddUserCompletesFromTheFilesUsersAndNoToTheQuestionGoesBackToTheName) {
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_USERS, kUsersPassword), 0);
    Select({"Warehouse"});
    AnswerDialogs({[](CDialog& d) {
                       auto* pEdit = qobject_cast<QLineEdit*>(d.GetDlgItem(IDC_VALUE)->GetWidget());
                       // A failed ASSERT in a step leaves only that step; the test body goes on
                       // after Press.
                       ASSERT_NE(pEdit, nullptr);
                       ASSERT_NE(pEdit->completer(), nullptr);
                       // Typed with the wrong case: the file's users that begin with it are offered.
                       pEdit->setFocus();
                       // Real key events are needed here, because a QLineEdit runs its completer
                       // on what is typed and not on setText.
                       QTest::keyClicks(pEdit, "A");
                       QCompleter* pCompleter = pEdit->completer();
                       EXPECT_EQ(pCompleter->completionCount(), 1);
                       EXPECT_EQ(pCompleter->currentCompletion().toStdString(), "alice");
                       // Replaces the typed "A" as a whole and leaves the completer out of it, so
                       // the misspelt name reaches OK unaltered.
                       pEdit->setText("alcie");
                       Click(d, IDOK);
                   },
                   [](CDialog& d) {
                       // Back with the name as it was typed.
                       EXPECT_EQ(ItemText(d, IDC_VALUE), "alcie");
                       Type(d, IDC_VALUE, "alice");
                       Click(d, IDOK);
                   }});
    // No is the answer to whatever is asked. If the known name "alice" brought up a question too,
    // this would send the user back to a third dialog, for which there is no step.
    m_session.m_answer = [](const MessageBoxShown&) { return IDNO; };
    Press(ID_LICENSE_ADDUSER);

    EXPECT_EQ(m_nDialogsShown, 2);
    ASSERT_EQ(m_session.m_boxes.size(), 1u) << "no question for a user the file has";
    CString question;
    AfxFormatString1(question, IDS_CREATE_USER, "alcie");
    EXPECT_EQ(m_session.m_boxes[0].text, question.str());
    EXPECT_EQ(Children(m_pView->GetTreeCtrl(), {"Warehouse"}), (std::vector<std::string>{" Stock", "alice", "bob"}));
    EXPECT_EQ(UsersInFileAfterClose("Warehouse"), (std::vector<std::string>{"alice", "bob"}));
}

TEST_F(CommandActionTest, ARefusedNameShowsTheStoresReasonAndAsksAgainAndCancelChangesNothing) {
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_USERS, kUsersPassword), 0);
    // The item selected is a user and not a licence: the command has to take the licence from the
    // item above it, Sales.
    Select({"Sales", "carol"});
    AnswerDialogs({[](CDialog& d) {
                       // Sales already has alice, so the store refuses the name. As the file knows
                       // her, no question about creating a user comes before the refusal.
                       Type(d, IDC_VALUE, "alice");
                       Click(d, IDOK);
                   },
                   [this](CDialog& d) {
                       // Asked again, after the store's reason was shown, for the same licence.
                       EXPECT_EQ(m_session.m_boxes.size(), 1u);
                       EXPECT_EQ(d.m_nIDTemplate, UINT(IDD_GETUSERNAME));
                       EXPECT_EQ(ItemText(d, IDC_PROMPT), UserPrompt("Sales"));
                       // A name the file doesn't have, so that the single message box counted
                       // below also shows that Cancel skips the question about creating a user.
                       Type(d, IDC_VALUE, "erin");
                       Click(d, IDCANCEL);
                   }});
    Press(ID_LICENSE_ADDUSER);

    EXPECT_EQ(m_nDialogsShown, 2);
    ASSERT_EQ(m_session.m_boxes.size(), 1u);
    EXPECT_EQ(m_session.m_boxes[0].text, "User \"alice\" is already in licence \"Sales\" of " + m_path + ".");
    EXPECT_EQ(m_session.m_boxes[0].type & MB_TYPEMASK, MB_OK);
    EXPECT_EQ(m_session.m_boxes[0].helpId, 208u);
    // Neither the refused attempt nor the cancelled one may tell the views of a change.
    EXPECT_TRUE(m_recorder.m_hints.empty());
    EXPECT_EQ(Children(m_pView->GetTreeCtrl(), {"Sales"}), (std::vector<std::string>{" Ledger", "alice", "carol"}));

    EXPECT_EQ(UsersInFileAfterClose("Sales"), (std::vector<std::string>{"alice", "carol"}));
}

TEST_F(CommandActionTest, EachEditOrNewLicenceCommandOpensAnEditorOfItsOwnForTheLicenceMeantForIt) {
    // New licence is enabled only at this level; editing a licence would not need it.
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
    CChildFrame* pTreeFrame = ChildFrames().at(0);
    Select({"Sales"});
    Press(ID_LICENSE_EDIT);
    ASSERT_EQ(ChildFrames().size(), 2u);
    EXPECT_EQ(m_session.ActiveChild(), ChildFrames()[1]);

    // The second through the tree's double-click, which posts the same command to the view.
    Activate(pTreeFrame);
    HTREEITEM hSales = FindTreeItem(m_pView->GetTreeCtrl(), {"Sales"});
    ASSERT_NE(hSales, nullptr);
    QTest::mouseDClick(TreeViewport(m_pView->GetTreeCtrl()), Qt::LeftButton, Qt::NoModifier,
                       LabelCentre(m_pView->GetTreeCtrl(), hSales));
    // The double-click only posts the command, and the editor opens once the message queue has
    // been run.
    m_session.Pump();
    ASSERT_EQ(ChildFrames().size(), 3u);

    Activate(pTreeFrame);
    Press(ID_LICENSE_NEW);
    const std::vector<CChildFrame*> frames = ChildFrames();
    ASSERT_EQ(frames.size(), 4u);

    const unsigned long dwSales = m_pDoc->GetLicenseID("Sales");
    // Frame 0 is the tree, so frame i belongs to entry i - 1: the two edits show Sales, and frame
    // 3, the new licence, has ID 0 because the store holds no record for it yet.
    const unsigned long expected[] = {dwSales, dwSales, 0};
    for (size_t i = 1; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        auto* pEditor = dynamic_cast<CLicenseView*>(frames[i]->GetActiveView());
        ASSERT_NE(pEditor, nullptr);
        EXPECT_EQ(pEditor->m_dwLicenseID, expected[i - 1]);
        EXPECT_TRUE(frames[i]->IsWindowVisible());
    }
    EXPECT_NE(frames[1], frames[2]);
}

// Ctrl-clicking the anchor of a selection takes it out: the licence commands act on the one licence left
// selected, never on the anchor.
TEST_F(CommandActionTest, AfterCtrlClickTakesTheAnchorOutTheCommandsActOnTheLicenceStillSelected) {
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
    // The selection goes from Accounting to both licences and then to Sales alone, while the last
    // click was on Accounting. A command that went by the item last clicked would get the wrong
    // licence.
    Select({"Accounting"});
    Select({"Sales"}, Qt::ControlModifier);
    Select({"Accounting"}, Qt::ControlModifier);
    ASSERT_EQ(m_pView->GetSelectedCount(), 1);
    ASSERT_FALSE(m_pView->HasSelectedLook(FindTreeItem(m_pView->GetTreeCtrl(), {"Accounting"})));

    Press(ID_LICENSE_EDIT);
    ASSERT_EQ(ChildFrames().size(), 2u);
    auto* pEditor = dynamic_cast<CLicenseView*>(ChildFrames()[1]->GetActiveView());
    ASSERT_NE(pEditor, nullptr);
    EXPECT_EQ(pEditor->m_dwLicenseID, m_pDoc->GetLicenseID("Sales"));

    Activate(ChildFrames()[0]);
    AnswerDialogs({[](CDialog& d) {
        EXPECT_EQ(ItemText(d, IDC_PROMPT), UserPrompt("Sales"));
        // The file knows bob from Accounting, so he is attached without a question and no answer
        // to a message box has to be set.
        Type(d, IDC_VALUE, "bob");
        Click(d, IDOK);
    }});
    Press(ID_LICENSE_ADDUSER);
    EXPECT_EQ(m_nDialogsShown, 1);
    // bob appears between alice and carol, so a user added isn't simply put at the end.
    EXPECT_EQ(Children(m_pView->GetTreeCtrl(), {"Sales"}),
              (std::vector<std::string>{" Ledger", "alice", "bob", "carol"}));
    // Accounting had bob from the start; an unchanged list shows that the command left the licence
    // clicked last alone.
    EXPECT_EQ(Children(m_pView->GetTreeCtrl(), {"Accounting"}),
              (std::vector<std::string>{" Ledger", " Stock", "alice", "bob"}));
}

TEST_F(CommandActionTest, TheLoginCommandRunsTheLoginDialogOnTheDocument) {
    // With a licence active, the access level is all that still keeps Add user disabled, so the
    // button's change at the end comes from the login.
    Select({"Sales"});
    ASSERT_FALSE(ButtonEnabled(ID_LICENSE_ADDUSER));
    AnswerDialogs({[this](CDialog& d) {
        auto* pLogin = dynamic_cast<CLCFLogin*>(&d);
        ASSERT_NE(pLogin, nullptr);
        EXPECT_EQ(pLogin->m_pDoc, m_pDoc);
        Type(d, IDC_PASSWORD, kUsersPassword);
        Click(d, IDOK);
    }});
    Press(ID_FILE_LOGIN);

    EXPECT_EQ(m_nDialogsShown, 1);
    EXPECT_EQ(m_pDoc->GetAccessMask(), LCFACCESS_USERS);
    // A login sends one hint and no more, and the button follows without a new selection in the
    // tree.
    ASSERT_EQ(m_recorder.m_hints.size(), 1u);
    EXPECT_EQ(m_recorder.m_hints[0].lHint, LCFHINT_LOGIN);
    EXPECT_TRUE(ButtonEnabled(ID_LICENSE_ADDUSER));
}
