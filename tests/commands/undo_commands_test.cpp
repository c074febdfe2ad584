// Undo, redo, the list of changes and discarding them in the running program: the toolbar buttons and their
// menu texts across logins, the status bar's count, the licence editor over an undo, another program's
// commit after a discard and after an undo, and the file as the store wrote it when the program ended.
#include <QAccessible>
#include <QTest>

#include "afxaccess.h"
#include "changesdialog.h"
#include "childfrm.h"
#include "command_fixture.h"
#include "form_steps.h"
#include "licenseview.h"
#include "mainfrm.h"
#include "msgbox.h"
#include "resource.h"
#include "test_env.h"
#include "tree_text.h"

namespace {

int RunOtherProgram(const std::string& path, const std::vector<std::string>& args) {
    std::string command = std::string(OTHER_PROGRAM_PATH) + " '" + path + "'";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    return test_env::RunWithInputLine(command, kAdminPassword);
}

std::string Loaded(UINT nID) {
    CString s;
    s.LoadString(nID);
    return s.str();
}

// The text and the state an update handler gives a menu item.
class CItemState : public CCmdUI {
public:
    void Enable(BOOL bOn) override { m_bEnabled = bOn; }
    void SetText(const char* lpszText) override { m_strText = lpszText; }
    BOOL m_bEnabled = TRUE;
    std::string m_strText;
};

} // namespace

class UndoCommandTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        m_session.m_answer = [this](const MessageBoxShown&) { return m_nAnswer; };
    }
    void TearDown() override {
        m_session.m_answer = [](const MessageBoxShown&) { return IDNO; };
        CommandTest::TearDown();
    }
    void LogIn(int nLevel) {
        if (nLevel == 0)
            ASSERT_EQ(m_pDoc->LcfLogout(), 0);
        else
            ASSERT_EQ(m_pDoc->LcfLogin(nLevel, nLevel == 1 ? kAdminPassword : kUsersPassword), 0);
        m_pDoc->UpdateAllViews(nullptr, LCFHINT_LOGIN, nullptr);
        m_session.Pump();
    }
    void DeleteSelected(const std::vector<std::string>& path) {
        Activate(m_pView->GetParentFrame());
        Select(path);
        m_nAnswer = IDYES;
        Press(ID_EDIT_DELETE);
    }
    // The command as the menu sends it.
    void Command(UINT nID) {
        m_session.m_app.RunIdle();
        m_session.MainFrame()->SendMessage(WM_COMMAND, nID);
        m_session.Pump();
    }
    CItemState Item(UINT nID) {
        CItemState state;
        state.m_nID = nID;
        m_pView->OnCmdMsg(nID, int(CN_UPDATE_COMMAND_UI), &state, nullptr);
        return state;
    }
    std::string ChangesPane() {
        m_session.m_app.RunIdle();
        auto* pStatus = dynamic_cast<CStatusBar*>(m_session.MainFrame()->GetDlgItem(AFX_IDW_STATUS_BAR));
        return pStatus ? pStatus->GetPaneText(2).str() : "";
    }
    std::string TreeShown() { return TreeText(m_pView->GetTreeCtrl(), nullptr, true); }
    bool IsOpen(CView* pView) const {
        for (CChildFrame* pFrame : ChildFrames())
            if (pFrame->GetActiveView() == pView)
                return true;
        return false;
    }
    CLicenseView* OpenEditor(const char* pszLicense) {
        Activate(m_pView->GetParentFrame());
        Select({pszLicense});
        Press(ID_LICENSE_EDIT);
        return m_session.ActiveViewAs<CLicenseView>();
    }

    int m_nAnswer = IDYES;
};

TEST_F(UndoCommandTest, ALevelOneStepOnTopWaitsForLevelOneAndTheMenuSaysWhy) {
    LogIn(1);
    const std::string before = TreeShown();
    EXPECT_FALSE(ButtonEnabled(ID_EDIT_UNDO_STEP));
    EXPECT_EQ(Item(ID_EDIT_UNDO_STEP).m_strText, Loaded(IDS_UNDO_NONE));
    DeleteSelected({"Warehouse"});
    const std::string deleted = TreeShown();
    ASSERT_NE(deleted, before);
    EXPECT_EQ(Item(ID_EDIT_UNDO_STEP).m_strText, "&Undo Delete licence Warehouse\tCtrl+Z");
    EXPECT_EQ(ChangesPane(), "1 change, saved when the file closes");

    for (int nLevel : {0, 2}) {
        LogIn(nLevel);
        EXPECT_FALSE(ButtonEnabled(ID_EDIT_UNDO_STEP)) << nLevel;
        EXPECT_EQ(Item(ID_EDIT_UNDO_STEP).m_strText, "&Undo Delete licence Warehouse (needs a login at level 1)");
        // The keys do nothing either: the step stays, the tree as it is.
        m_pView->SetFocus();
        QTest::keyClick(m_pView->GetTreeCtrl().GetWidget(), Qt::Key_Z, Qt::ControlModifier);
        m_session.Pump();
        EXPECT_EQ(TreeShown(), deleted);
        EXPECT_EQ(m_pDoc->GetStepsDone(), 1);
    }
    LogIn(1);
    Press(ID_EDIT_UNDO_STEP);
    EXPECT_EQ(TreeShown(), before);
    EXPECT_EQ(ChangesPane(), "");
    EXPECT_EQ(Item(ID_EDIT_REDO_STEP).m_strText, "R&edo Delete licence Warehouse\tCtrl+Y");
    // Undone to the file as opened: another program may save it now, and a redo then is dropped, with a reason.
    EXPECT_EQ(RunOtherProgram(m_path, {"texts", "Sales", "Acme", "", "", ""}), 0);
    m_session.m_boxes.clear();
    Press(ID_EDIT_REDO_STEP);
    ASSERT_EQ(m_session.m_boxes.size(), 1u);
    EXPECT_NE(m_session.m_boxes[0].text.find("another program saved changes"), std::string::npos)
        << m_session.m_boxes[0].text;
    EXPECT_FALSE(ButtonEnabled(ID_EDIT_REDO_STEP));
    EXPECT_EQ(TreeShown(), before);
    m_session.End();
    EXPECT_EQ(LicencesInFile(m_path), (std::vector<std::string>{"Sales", "Accounting", "Warehouse"}));
}

TEST_F(UndoCommandTest, DiscardNamesTheChangesAndThePasswordAndFreesTheFile) {
    LogIn(1);
    DeleteSelected({"Warehouse"});
    DeleteSelected({"Sales"});
    ASSERT_EQ(m_pDoc->LcfPasswordSet(2, kAdminPassword, "another secret"), 0) << RM_GetErrorA();
    EXPECT_EQ(ChangesPane(), "3 changes, saved when the file closes");
    // While the changes are held, another program is kept out.
    EXPECT_NE(RunOtherProgram(m_path, {"delete", "Accounting"}), 0);

    m_session.m_boxes.clear();
    m_nAnswer = IDNO;
    Command(ID_FILE_DISCARD);
    ASSERT_EQ(m_session.m_boxes.size(), 1u);
    EXPECT_NE(m_session.m_boxes[0].text.find("Discard the 3 changes"), std::string::npos) << m_session.m_boxes[0].text;
    EXPECT_NE(m_session.m_boxes[0].text.find("brings the old password back"), std::string::npos);
    EXPECT_EQ(m_pDoc->GetStepsDone(), 3) << "No keeps them";

    m_nAnswer = IDYES;
    Command(ID_FILE_DISCARD);
    EXPECT_EQ(m_pDoc->GetStepsDone(), 0);
    EXPECT_NE(TreeShown().find("Warehouse"), std::string::npos) << "the views show the file again";
    EXPECT_FALSE(ButtonEnabled(ID_EDIT_UNDO_STEP));
    EXPECT_EQ(RunOtherProgram(m_path, {"delete", "Accounting"}), 0) << "the lock is released";
    m_session.End();
    EXPECT_EQ(LicencesInFile(m_path), (std::vector<std::string>{"Sales", "Warehouse"}));
    EXPECT_TRUE(PasswordOpensFile(m_path, 2, kUsersPassword));
}

TEST_F(UndoCommandTest, AnEditorFollowsTheUndoAsksOverItsTypingAndClosesWhenItsLicenceGoes) {
    LogIn(1);
    CLicenseView* pEditor = OpenEditor("Sales");
    ASSERT_NE(pEditor, nullptr);
    const std::string original = FormText(pEditor, IDC_LICENSE_TEXT1);
    TypeInForm(pEditor, IDC_LICENSE_TEXT1, "Acme Ltd");
    ClickInForm(pEditor, IDC_LICENSE_SAVE); // saves and closes
    EXPECT_EQ(Item(ID_EDIT_UNDO_STEP).m_strText, "&Undo Change licence Sales\tCtrl+Z");

    // Ctrl+Z in the editor outside its text fields is the file's undo; the editor shows the record it leaves.
    pEditor = OpenEditor("Sales");
    ASSERT_NE(pEditor, nullptr);
    EXPECT_EQ(FormText(pEditor, IDC_LICENSE_TEXT1), "Acme Ltd");
    // The focus on the page tabs, as a click on one puts it there: no text field has it.
    CWnd* pTabs = pEditor->GetDlgItem(IDC_LICENSE_TABS);
    ASSERT_NE(pTabs, nullptr);
    pTabs->GetWidget()->setFocus();
    m_session.Pump();
    QTest::keyClick(pTabs->GetWidget(), Qt::Key_Z, Qt::ControlModifier);
    m_session.Pump();
    EXPECT_EQ(m_pDoc->GetStepsDone(), 0);
    EXPECT_EQ(FormText(pEditor, IDC_LICENSE_TEXT1), original);

    // Ctrl+Z in a text field undoes its typing, not the file's change.
    const int nStepsHeld = int(m_pDoc->GetStepNames().size());
    TypeInForm(pEditor, IDC_LICENSE_TEXT3, "slip");
    QWidget* pText3 = pEditor->GetDlgItem(IDC_LICENSE_TEXT3)->GetWidget();
    pText3->setFocus();
    m_session.Pump();
    QTest::keyClick(pText3, Qt::Key_Z, Qt::ControlModifier);
    m_session.Pump();
    EXPECT_NE(FormText(pEditor, IDC_LICENSE_TEXT3), "slip");
    EXPECT_EQ(int(m_pDoc->GetStepNames().size()), nStepsHeld);
    EXPECT_EQ(m_pDoc->GetStepsDone(), 0);

    // Typing not saved: the redo asks, naming the licence; No keeps the typing and the step.
    TypeInForm(pEditor, IDC_LICENSE_TEXT2, "typed");
    m_session.m_boxes.clear();
    m_nAnswer = IDNO;
    Press(ID_EDIT_REDO_STEP);
    ASSERT_EQ(m_session.m_boxes.size(), 1u);
    EXPECT_NE(m_session.m_boxes[0].text.find("licence Sales"), std::string::npos) << m_session.m_boxes[0].text;
    EXPECT_EQ(FormText(pEditor, IDC_LICENSE_TEXT2), "typed");
    EXPECT_EQ(m_pDoc->GetStepsDone(), 0);
    m_nAnswer = IDYES;
    Press(ID_EDIT_REDO_STEP);
    EXPECT_EQ(m_pDoc->GetStepsDone(), 1);
    EXPECT_EQ(FormText(pEditor, IDC_LICENSE_TEXT1), "Acme Ltd");
    EXPECT_NE(FormText(pEditor, IDC_LICENSE_TEXT2), "typed") << "the typing gave way to the record";
    EXPECT_FALSE(pEditor->m_bModified);

    // The licence deleted closes its editor; the undo brings it back with its members and texts.
    const std::string before = TreeShown();
    DeleteSelected({"Sales"});
    EXPECT_FALSE(IsOpen(pEditor));
    Press(ID_EDIT_UNDO_STEP);
    EXPECT_EQ(TreeShown(), before);
    m_session.End();
    RMLICENSEA record{};
    ASSERT_TRUE(ReadLicenceFromFile(m_path, "Sales", &record));
    EXPECT_STREQ(record.szText1, "Acme Ltd");
}

namespace {
// The names of the entries a screen reader is told have the focus.
std::vector<std::string> s_focusedEntries;
void HearFocus(QAccessibleEvent* pEvent) {
    if (pEvent->type() != QAccessible::Focus || pEvent->child() < 0)
        return;
    QAccessibleInterface* pEntry = pEvent->accessibleInterface();
    s_focusedEntries.push_back(pEntry ? pEntry->text(QAccessible::Name).toStdString() : "none");
}
} // namespace

// The list opens with the last change chosen, and a screen reader is told that entry as the focus, not only
// the list.
TEST_F(UndoCommandTest, TheChangesListTellsAScreenReaderItsCurrentEntryWhenItTakesTheFocus) {
    LogIn(1);
    DeleteSelected({"Warehouse"});
    DeleteSelected({"Sales", "carol"});
    s_focusedEntries.clear();
    AfxSetAccessibilityEventHook(&HearFocus);
    AnswerDialogs({[&](CDialog& dlg) {
        CWnd* pList = dlg.GetDlgItem(IDC_CHANGES_LIST);
        ASSERT_NE(pList, nullptr);
        // The list takes the focus from the Close button, as Shift+Tab gives it.
        dlg.GetDlgItem(IDCANCEL)->GetWidget()->setFocus();
        pList->GetWidget()->setFocus();
        QTRY_VERIFY(!s_focusedEntries.empty());
        dlg.EndDialog(IDCANCEL);
    }});
    Command(ID_EDIT_CHANGES);
    AfxSetAccessibilityEventHook(nullptr);
    ASSERT_FALSE(s_focusedEntries.empty());
    EXPECT_EQ(s_focusedEntries.back(), "Detach carol from Sales");
}

TEST_F(UndoCommandTest, ChangesListsTheStepsAndUndoesToTheChosenOne) {
    LogIn(1);
    const std::string before = TreeShown();
    DeleteSelected({"Warehouse"});
    DeleteSelected({"Sales", "carol"});
    DeleteSelected({"Accounting", "bob"});
    AnswerDialogs({[&](CDialog& dlg) {
        auto* pList = dynamic_cast<CListBox*>(dlg.GetDlgItem(IDC_CHANGES_LIST));
        ASSERT_NE(pList, nullptr);
        ASSERT_EQ(pList->GetCount(), 3);
        EXPECT_EQ(pList->GetCurSel(), 2);
        pList->SetCurSel(1);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHANGES_LIST, LBN_SELCHANGE));
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHANGES_UNDO_TO, BN_CLICKED));
        EXPECT_EQ(pList->GetCount(), 3);
        EXPECT_EQ(pList->GetCurSel(), 0);
        dlg.EndDialog(IDCANCEL);
    }});
    Command(ID_EDIT_CHANGES);
    EXPECT_EQ(m_pDoc->GetStepsDone(), 1);
    std::vector<std::string> names;
    for (const CString& name : m_pDoc->GetStepNames())
        names.push_back(name.str());
    EXPECT_EQ(names, (std::vector<std::string>{"Delete licence Warehouse", "Detach carol from Sales",
                                               "Detach bob from Accounting"}));
    // A new change drops the steps that could be redone.
    DeleteSelected({"Sales", "alice"});
    EXPECT_EQ(m_pDoc->GetStepNames().size(), 2u);
    EXPECT_FALSE(ButtonEnabled(ID_EDIT_REDO_STEP));
    Press(ID_EDIT_UNDO_STEP);
    Press(ID_EDIT_UNDO_STEP);
    EXPECT_EQ(TreeShown(), before);
}

TEST_F(UndoCommandTest, AReloadAfterAnotherProgramsCommitDropsTheRedoSteps) {
    LogIn(1);
    DeleteSelected({"Warehouse"});
    Press(ID_EDIT_UNDO_STEP);
    EXPECT_TRUE(ButtonEnabled(ID_EDIT_REDO_STEP));
    EXPECT_EQ(RunOtherProgram(m_path, {"delete", "Accounting"}), 0);
    m_session.m_boxes.clear();
    Command(ID_EDIT_RELOAD);
    EXPECT_TRUE(m_session.m_boxes.empty());
    EXPECT_FALSE(ButtonEnabled(ID_EDIT_REDO_STEP));
    EXPECT_TRUE(m_pDoc->GetStepNames().empty());
    EXPECT_EQ(TreeShown().find("Accounting"), std::string::npos) << "the reload shows the other program's change";
    m_session.End();
    EXPECT_EQ(LicencesInFile(m_path), (std::vector<std::string>{"Sales", "Warehouse"}));
}

TEST_F(UndoCommandTest, UndoingANewLicenceClosesItsEditorAndRedoBringsItBackWithItsGuest) {
    LogIn(1);
    Activate(m_pView->GetParentFrame());
    Press(ID_LICENSE_NEW);
    auto* pNew = m_session.ActiveViewAs<CLicenseView>();
    ASSERT_NE(pNew, nullptr);
    TypeInForm(pNew, IDC_LICENSE_NAME, "Depot");
    ClickInForm(pNew, IDC_LICENSE_SAVE);
    EXPECT_EQ(Item(ID_EDIT_UNDO_STEP).m_strText, "&Undo Create licence Depot\tCtrl+Z");
    const std::string created = TreeShown();

    CLicenseView* pEditor = OpenEditor("Depot");
    ASSERT_NE(pEditor, nullptr);
    Press(ID_EDIT_UNDO_STEP);
    EXPECT_FALSE(IsOpen(pEditor)) << "the licence is gone, so is its editor";
    EXPECT_EQ(TreeShown().find("Depot"), std::string::npos);
    Press(ID_EDIT_REDO_STEP);
    EXPECT_EQ(TreeShown(), created);
    m_session.End();
    EXPECT_EQ(UsersInFileAfterClose("Depot").size(), 1u) << "the licence came back with its default user";
}
