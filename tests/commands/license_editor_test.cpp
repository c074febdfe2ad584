// The licence editor in the running program: opening, change tracking, saving new and existing licences,
// the save question at closing and at quitting, the hints between editors and the tree, the access level,
// and each change read back from the control file after the program ended.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <unistd.h>

#include <cstring>

#include "childfrm.h"
#include "command_fixture.h"
#include "form_steps.h"
#include "licenseview.h"
#include "mainfrm.h"
#include "resource.h"
#include "tree_text.h"

namespace {
// Gives names and texts that the program takes from its resources, such as the default user's
// name, so that the expectations follow the resources.
std::string ResourceText(UINT nID) {
    CString text;
    text.LoadString(nID);
    return text.str();
}

// Another program changes the file and commits, logged in at level 1; its exit status.
int RunOtherProgram(const std::string& path, const std::vector<std::string>& args) {
    // Each argument stands in single quotes for the shell, so {"delete", "Sales"} becomes 'delete'
    // 'Sales' after the path, and spaces and umlauts pass unchanged. An argument must not contain
    // a single quote itself, as that would end the quoting.
    std::string command = std::string(OTHER_PROGRAM_PATH) + " '" + path + "'";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    return test_env::RunWithInputLine(command, kAdminPassword);
}
} // namespace

// The editor tests share one way of answering message boxes: each box gets the value m_nAnswer has
// at that moment and is recorded in m_session.m_boxes, which the tests then count and inspect.
class LicenseEditorTest : public CommandTest {
protected:
    // The handler reads m_nAnswer when a box comes up, not when it is installed, so a test changes
    // the answer simply by assigning the member before the step that asks.
    void SetUp() override {
        CommandTest::SetUp();
        m_session.m_answer = [this](const MessageBoxShown&) { return m_nAnswer; };
    }
    // The handler from SetUp captures this object; the one put in its place captures nothing, so
    // it can outlive the test.
    void TearDown() override {
        // The program may still ask at its end, after this object is gone: the changes are dropped.
        m_session.m_answer = [](const MessageBoxShown&) { return IDNO; };
        CommandTest::TearDown();
    }

    // The editor that the edit command opens for the licence selected in the tree, or the new-licence command.
    CLicenseView* OpenEditor(const char* pszLicense) {
        // The tree's window comes to the front first, because an editor opened earlier may be
        // active and the commands act on the active window. This lets a test call the helper
        // several times in a row.
        Activate(m_pView->GetParentFrame());
        if (pszLicense) {
            Select({pszLicense});
            Press(ID_LICENSE_EDIT);
        } else {
            Press(ID_LICENSE_NEW);
        }
        auto* pEditor = m_session.ActiveViewAs<CLicenseView>();
        // A fatal assertion cannot be used in a function that returns a value, so this only
        // records the failure and the callers assert on the returned pointer.
        EXPECT_NE(pEditor, nullptr);
        return pEditor;
    }
    // Only compares the address with the views of the open frames and never follows it, so it may
    // be asked about an editor that has been closed and destroyed.
    bool IsOpen(CLicenseView* pEditor) const {
        for (CChildFrame* pFrame : ChildFrames())
            if (pFrame->GetActiveView() == pEditor)
                return true;
        return false;
    }
    // The frame's close box, as a person clicks it.
    void CloseBox(CLicenseView* pEditor) {
        // The message takes the same way as a click on the box, save question included. The events
        // are then pumped so that a closing frame is gone before the test looks for it.
        pEditor->GetParentFrame()->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        m_session.Pump();
    }
    // The help ids in the order the boxes came up. They tell the save question (IDS_SAVE_CHANGES)
    // from other boxes without depending on the wording.
    std::vector<UINT> BoxesShown() const {
        std::vector<UINT> helpIds;
        for (const MessageBoxShown& box : m_session.m_boxes)
            helpIds.push_back(box.helpId);
        return helpIds;
    }

    // The answer to every message box until a test sets another; it must be set before the action
    // that asks.
    int m_nAnswer = IDOK;
};

TEST_F(LicenseEditorTest, OpeningPutsTheFocusOnTheFirstFieldThatMayChangeAndClosingUntouchedAsksNothing) {
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
    CLicenseView* pEditor = OpenEditor("Sales");
    ASSERT_NE(pEditor, nullptr);
    EXPECT_EQ(FormText(pEditor, IDC_LICENSE_NAME), "Sales");
    EXPECT_TRUE(qobject_cast<QLineEdit*>(pEditor->GetDlgItem(IDC_LICENSE_NAME)->GetWidget())->isReadOnly());
    EXPECT_EQ(FocusedID(), IDC_LICENSE_TEXT1) << "the name of an existing licence is read-only";
    EXPECT_FALSE(FormEnabled(pEditor, IDC_LICENSE_SAVE));
    EXPECT_FALSE(pEditor->m_bModified) << "loading the form is no change";
    // Every control shows without scrolling.
    EXPECT_EQ(pEditor->GetScrollPosition(), CPoint(0, 0));
    // The button's rectangle comes in screen coordinates and is turned into the form's client
    // coordinates, since only then can its right and bottom edges be compared with the client
    // area.
    CRect rectClient, rectSave;
    pEditor->GetClientRect(&rectClient);
    pEditor->GetDlgItem(IDC_LICENSE_SAVE)->GetWindowRect(&rectSave);
    pEditor->ScreenToClient(&rectSave);
    EXPECT_LE(rectSave.bottom, rectClient.bottom);
    EXPECT_LE(rectSave.right, rectClient.right);
    EXPECT_EQ(CSize(rectClient.Width(), rectClient.Height()), pEditor->GetTotalSize()) << "the frame fits the form";
    CloseBox(pEditor);
    EXPECT_FALSE(IsOpen(pEditor));

    CLicenseView* pNew = OpenEditor(nullptr);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(FormText(pNew, IDC_LICENSE_NAME), "");
    // The counterpart to the existing licence above: a new one still needs its name, so that field
    // can be edited and takes the focus.
    EXPECT_FALSE(qobject_cast<QLineEdit*>(pNew->GetDlgItem(IDC_LICENSE_NAME)->GetWidget())->isReadOnly());
    EXPECT_EQ(FocusedID(), IDC_LICENSE_NAME);
    EXPECT_EQ(m_session.ActiveChild()->GetActiveView(), pNew);
    CloseBox(pNew);
    EXPECT_FALSE(IsOpen(pNew));

    // Checked once for both editors: neither closing asked anything, and no view was told of a
    // change.
    EXPECT_TRUE(m_session.m_boxes.empty());
    EXPECT_TRUE(m_recorder.m_hints.empty());
    // The program ends before the file is read, so the names are those it left on disk and not
    // what it holds in memory.
    m_session.End();
    EXPECT_EQ(LicencesInFile(m_path), (std::vector<std::string>{"Sales", "Accounting", "Warehouse"}));
}

TEST_F(LicenseEditorTest, TypingInAnyFieldEnablesSaveAndSavingRewritesOnlyTheTexts) {
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
    // Bytes of the record outside the fields the editor shows come back as they were.
    const unsigned long dwSales = m_pDoc->GetLicenseID("Sales");
    // The record is read, changed and written back through the document before an editor opens, so
    // the editors load the patterns. The three byte values differ, so a mix-up of the areas shows
    // as well as a loss.
    RMLICENSEA record{};
    ASSERT_EQ(m_pDoc->LcfLicenseRead(dwSales, &record), 0);
    std::memset(record.abReserved1, 0x5A, sizeof record.abReserved1);
    std::memset(record.abReserved2, 0xA5, sizeof record.abReserved2);
    std::memset(record.abReserved3, 0x3C, sizeof record.abReserved3);
    ASSERT_EQ(m_pDoc->LcfLicenseWrite(dwSales, &record), 0);

    // Save closes the editor, so each pass opens a new one and changes a single field. The file
    // can hold all four texts at the end only if each save keeps what the earlier passes stored.
    for (int nID : {IDC_LICENSE_TEXT1, IDC_LICENSE_TEXT2, IDC_LICENSE_TEXT3, IDC_LICENSE_TEXT4}) {
        CLicenseView* pEditor = OpenEditor("Sales");
        ASSERT_NE(pEditor, nullptr);
        ASSERT_FALSE(FormEnabled(pEditor, IDC_LICENSE_SAVE));
        // The typed text carries the control's id, which ties each stored text to its field: the
        // first pass types "Text 1013", and szText1 must hold just that. Renumbering the controls
        // means changing the expected strings below.
        TypeInForm(pEditor, nID, "Text " + std::to_string(nID));
        EXPECT_TRUE(FormEnabled(pEditor, IDC_LICENSE_SAVE)) << nID;
        ClickInForm(pEditor, IDC_LICENSE_SAVE);
        m_session.Pump();
        EXPECT_FALSE(IsOpen(pEditor)) << "Save closes the editor";
    }
    // Each save told the other views with hint 6, the editor as sender.
    ASSERT_EQ(m_recorder.m_hints.size(), 4u);
    // The editors are closed by now, so the sender is only checked for being there. Exactly four
    // hints also means that the direct write to the document above sent none.
    for (const HintRecorder::Hint& hint : m_recorder.m_hints) {
        EXPECT_EQ(hint.lHint, LCFHINT_LICENSE_CHANGE);
        EXPECT_NE(hint.pSender, nullptr);
        EXPECT_EQ(hint.nType1, LCFITEM_LICENSE);
        EXPECT_EQ(hint.dwID1, dwSales);
    }
    EXPECT_TRUE(m_session.m_boxes.empty());

    m_session.End();
    RMLICENSEA saved{};
    ASSERT_TRUE(ReadLicenceFromFile(m_path, "Sales", &saved));
    EXPECT_STREQ(saved.szText1, "Text 1013");
    EXPECT_STREQ(saved.szText2, "Text 1014");
    EXPECT_STREQ(saved.szText3, "Text 1015");
    EXPECT_STREQ(saved.szText4, "Text 1033");
    // The comparison is with the record as it was written before the first editor opened, so a
    // save that cleared these bytes or filled them anew would fail here.
    EXPECT_EQ(std::memcmp(saved.abReserved1, record.abReserved1, sizeof record.abReserved1), 0);
    EXPECT_EQ(std::memcmp(saved.abReserved2, record.abReserved2, sizeof record.abReserved2), 0);
    EXPECT_EQ(std::memcmp(saved.abReserved3, record.abReserved3, sizeof record.abReserved3), 0);
}

TEST_F(LicenseEditorTest, ANewLicenceIsCreatedWithTheDefaultUserAndTheTreeShowsBoth) {
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
    CLicenseView* pEditor = OpenEditor(nullptr);
    ASSERT_NE(pEditor, nullptr);
    // The name takes 127 bytes; a 128th is not taken.
    const std::string name = "Marketing " + std::string(117, 'm');
    // "Marketing " has 10 bytes and the 117 letters make it 127, so the field is full when "xyz"
    // is typed and all three letters are dropped.
    TypeInForm(pEditor, IDC_LICENSE_NAME, name + "xyz");
    EXPECT_EQ(FormText(pEditor, IDC_LICENSE_NAME), name);
    TypeInForm(pEditor, IDC_LICENSE_TEXT4, "Two\nlines");

    // The add commands find no licence in an editor of one that does not exist yet.
    EXPECT_EQ(m_pDoc->GetActiveID(LCFITEM_LICENSE), 0u);
    EXPECT_FALSE(ButtonEnabled(ID_LICENSE_ADDUSER));

    ClickInForm(pEditor, IDC_LICENSE_SAVE);
    m_session.Pump();
    EXPECT_FALSE(IsOpen(pEditor));
    EXPECT_TRUE(m_session.m_boxes.empty());
    // Both ids are looked up only after the save, as the new licence has none before it.
    const DWORD dwNew = m_pDoc->GetLicenseID(name.c_str());
    const DWORD dwGuest = m_pDoc->GetUserID(ResourceText(IDS_GUEST_NAME).c_str());
    // The order counts: the views hear of the new licence first and then of the user added to it,
    // so the tree has the licence's row when the user is to go under it. The editor is closed by
    // now, and its pointer serves only as an address to compare.
    EXPECT_EQ(m_recorder.m_hints, (std::vector<HintRecorder::Hint>{
                                      {pEditor, LCFHINT_LICENSE_NEW, LCFITEM_LICENSE, dwNew, 0, 0},
                                      {pEditor, LCFHINT_ITEM_ADD, LCFITEM_LICENSE, dwNew, LCFITEM_USER, dwGuest}}));
    EXPECT_NE(FindTreeItem(m_pView->GetTreeCtrl(), {name}), nullptr);
    // The row needs a child without being expanded by the test, which shows that the second hint
    // reached the tree too.
    EXPECT_NE(m_pView->GetTreeCtrl().GetChildItem(FindTreeItem(m_pView->GetTreeCtrl(), {name})), nullptr)
        << "the default user";

    EXPECT_EQ(UsersInFileAfterClose(name.c_str()), (std::vector<std::string>{ResourceText(IDS_GUEST_NAME)}));
    RMLICENSEA saved{};
    ASSERT_TRUE(ReadLicenceFromFile(m_path, name.c_str(), &saved));
    // The line break was typed as a single "\n" and is stored as "\r\n".
    EXPECT_STREQ(saved.szText4, "Two\r\nlines");
}

TEST_F(LicenseEditorTest, AStoreRefusalIsShownAndTheEditorKeepsWhatWasTyped) {
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
    CLicenseView* pEditor = OpenEditor(nullptr);
    ASSERT_NE(pEditor, nullptr);
    // The control file already has a licence of this name, so the store refuses to create a second
    // one.
    TypeInForm(pEditor, IDC_LICENSE_NAME, "Sales");
    TypeInForm(pEditor, IDC_LICENSE_TEXT1, "typed");
    ClickInForm(pEditor, IDC_LICENSE_SAVE);
    m_session.Pump();
    ASSERT_TRUE(IsOpen(pEditor));
    ASSERT_EQ(m_session.m_boxes.size(), 1u);
    EXPECT_NE(m_session.m_boxes[0].text.find("Sales"), std::string::npos) << m_session.m_boxes[0].text;
    // The box for a licence that cannot be read has the same help id, so the id does not tell the
    // reasons apart; the text is searched for the name as well.
    EXPECT_EQ(m_session.m_boxes[0].helpId, 208u);
    EXPECT_EQ(FormText(pEditor, IDC_LICENSE_NAME), "Sales");
    EXPECT_EQ(FormText(pEditor, IDC_LICENSE_TEXT1), "typed");
    EXPECT_TRUE(pEditor->m_bModified);
    EXPECT_TRUE(FormEnabled(pEditor, IDC_LICENSE_SAVE));
    // Nothing was stored, so no other view may be told of a new licence.
    EXPECT_TRUE(m_recorder.m_hints.empty());
}

// Two editors on one licence and a third on another, all open at once. Whether an editor reads
// again depends on the licence it shows, not on whether it has changes of its own.
TEST_F(LicenseEditorTest, ASavedLicenceIsReReadByItsOtherEditorsOnly) {
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
    CLicenseView* pSecond = OpenEditor("Sales");
    CLicenseView* pOther = OpenEditor("Accounting");
    CLicenseView* pFirst = OpenEditor("Sales");
    ASSERT_TRUE(pFirst && pSecond && pOther);
    // Both editors that stay open get unsaved text in the same field, so the only difference
    // between them is the licence they belong to.
    TypeInForm(pSecond, IDC_LICENSE_TEXT2, "dropped");
    TypeInForm(pOther, IDC_LICENSE_TEXT2, "kept");
    TypeInForm(pFirst, IDC_LICENSE_TEXT1, "saved");
    ClickInForm(pFirst, IDC_LICENSE_SAVE);
    m_session.Pump();

    EXPECT_FALSE(IsOpen(pFirst));
    // The text saved by the first editor appears here although nothing was typed into this field,
    // so the form was filled again from the stored record.
    EXPECT_EQ(FormText(pSecond, IDC_LICENSE_TEXT1), "saved");
    EXPECT_EQ(FormText(pSecond, IDC_LICENSE_TEXT2), "") << "its own edits are dropped";
    EXPECT_FALSE(pSecond->m_bModified);
    EXPECT_FALSE(FormEnabled(pSecond, IDC_LICENSE_SAVE));
    // The hint names another licence, so this editor keeps its text, its modified mark and its
    // enabled Save button.
    EXPECT_EQ(FormText(pOther, IDC_LICENSE_TEXT2), "kept");
    EXPECT_TRUE(pOther->m_bModified);
    EXPECT_TRUE(FormEnabled(pOther, IDC_LICENSE_SAVE));

    // Closing the re-read editor asks nothing.
    CloseBox(pSecond);
    EXPECT_FALSE(IsOpen(pSecond));
    EXPECT_TRUE(m_session.m_boxes.empty());
}

TEST_F(LicenseEditorTest, DeletingTheLicenceInTheTreeClosesItsEditorsUnasked) {
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
    // Two editors of the licence to be deleted, one with changes and one without, since both have
    // to close and the changed one would normally ask. The third shows that editors of other
    // licences stay.
    CLicenseView* pModified = OpenEditor("Warehouse");
    CLicenseView* pUntouched = OpenEditor("Warehouse");
    CLicenseView* pOther = OpenEditor("Sales");
    ASSERT_TRUE(pModified && pUntouched && pOther);
    TypeInForm(pModified, IDC_LICENSE_TEXT1, "unsaved");

    m_nAnswer = IDYES; // the tree's own question
    Activate(m_pView->GetParentFrame());
    Select({"Warehouse"});
    // The command goes directly to the tree view, which has the licence selected, and does not
    // depend on where the focus is.
    m_pView->SendMessage(WM_COMMAND, ID_EDIT_DELETE);
    m_session.Pump();

    EXPECT_FALSE(IsOpen(pModified));
    EXPECT_FALSE(IsOpen(pUntouched));
    EXPECT_TRUE(IsOpen(pOther));
    ASSERT_EQ(BoxesShown().size(), 1u) << "only the tree asked";
    // The one box is not the save question, so it was the tree's question that got the Yes and not
    // the modified editor's.
    EXPECT_NE(BoxesShown()[0], UINT(IDS_SAVE_CHANGES));
    m_session.End();
    EXPECT_EQ(LicencesInFile(m_path), (std::vector<std::string>{"Sales", "Accounting"}));
}

// Another program changes the licence of an open editor and commits. After Reload (F5 in the editor) the
// editor shows the licence as the file now holds it, or closes unasked when it is gone; an editor of a licence
// that did not change keeps what was typed in it.
TEST_F(LicenseEditorTest, ReloadShowsAnotherProgramsChangeOfTheLicenceOrClosesItsEditor) {
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
    CLicenseView* pOther = OpenEditor("Accounting");
    ASSERT_NE(pOther, nullptr);
    TypeInForm(pOther, IDC_LICENSE_TEXT2, "kept");
    // One change by the other program and what the editor must show after it. The cases build on
    // each other in one file: the second deletes the licence that the first has rewritten.
    struct Case {
        const char* change;
        // Handed to the other program as they stand: the kind of change, the licence and, for
        // "texts", the four new texts in the order of the form's fields.
        std::vector<std::string> args;
        std::vector<std::string> texts; // shown afterwards; none when the editor closed
    } cases[] = {
        {"texts",
         {"texts", "Sales", "Jürgen Weiß GmbH", "Kai", "Hauptstraße 1", "Renew in May"},
         {"Jürgen Weiß GmbH", "Kai", "Hauptstraße 1", "Renew in May"}},
        {"deleted", {"delete", "Sales"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // The editor of the first pass is still open when the second pass opens its own, so two
        // editors show the licence when it is deleted; the checks follow the newer one.
        CLicenseView* pEditor = OpenEditor("Sales");
        ASSERT_NE(pEditor, nullptr);
        // Cleared for each case, so that the check for no boxes at the end of the pass speaks of
        // this pass alone.
        m_session.m_boxes.clear();
        const std::string before = FormText(pEditor, IDC_LICENSE_TEXT1);
        ASSERT_EQ(RunOtherProgram(m_path, c.args), 0);
        // After the check interval the user taps Shift in the editor; the program notices the commit.
        usleep(1100 * 1000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Shift);
        m_session.Pump();
        // The frame is fetched while the editor surely exists. After F5 it is used only in the
        // branch where the editor has stayed open, because in the other case it is gone.
        auto* pFrame = DYNAMIC_DOWNCAST(CMDIChildWnd, pEditor->GetParentFrame());
        ASSERT_NE(pFrame, nullptr);
        EXPECT_TRUE(pFrame->IsNoticeBarShown());
        EXPECT_EQ(FormText(pEditor, IDC_LICENSE_TEXT1), before) << "nothing is re-read before Reload";

        // The key press goes to whichever widget has the focus, so this makes sure that it is the
        // editor that reloads.
        ASSERT_EQ(m_session.ActiveView(), pEditor);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        m_session.Pump();
        if (c.texts.empty()) {
            EXPECT_FALSE(IsOpen(pEditor));
        } else {
            ASSERT_TRUE(IsOpen(pEditor));
            EXPECT_FALSE(pFrame->IsNoticeBarShown());
            // In the same order as the texts of the case, so that index i means the same field in
            // both lists.
            const int fields[] = {IDC_LICENSE_TEXT1, IDC_LICENSE_TEXT2, IDC_LICENSE_TEXT3, IDC_LICENSE_TEXT4};
            for (size_t i = 0; i < c.texts.size(); ++i)
                EXPECT_EQ(FormText(pEditor, fields[i]), c.texts[i]) << i;
            // Filling the form from the file sets the same controls that typing does, yet it must
            // not count as a change, or closing would ask about nothing.
            EXPECT_FALSE(pEditor->m_bModified);
        }
        EXPECT_TRUE(m_session.m_boxes.empty()) << "nothing is asked";
        // The other editor was modified before the first pass and must come through both reloads
        // untouched.
        EXPECT_EQ(FormText(pOther, IDC_LICENSE_TEXT2), "kept");
        EXPECT_TRUE(pOther->m_bModified);
    }
}

// One way of closing a new licence's editor with unsaved changes, the answer given, and what must
// be left of the editor and in the file.
struct CloseCase {
    const char* name;
    bool quit; // the main window's close instead of the editor's
    int answer;
    const char* typedName; // of a new licence; "Sales" exists already
    bool stays;            // the editor, and the program, stay open
    std::vector<std::string> licences;
};
// GoogleTest finds this overload by the type of its argument and prints the case's name in place
// of the raw bytes of the struct.
void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from the plain test class, so the parameter comes in through the
// interface class instead of TestWithParam.
class LicenseEditorCloseTest : public LicenseEditorTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(LicenseEditorCloseTest, AModifiedEditorAsksWhetherToSave) {
    const CloseCase& c = GetParam();
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
    CLicenseView* pEditor = OpenEditor(nullptr);
    ASSERT_NE(pEditor, nullptr);
    TypeInForm(pEditor, IDC_LICENSE_NAME, c.typedName);
    m_nAnswer = c.answer;
    // The handle is taken beforehand, because after a quit there may be no main window left to
    // ask, while IsWindow can be asked about a handle that is no longer valid.
    HWND hMain = m_session.MainFrame()->m_hWnd;
    if (c.quit) {
        m_session.MainFrame()->SendMessage(WM_CLOSE);
        m_session.Pump();
        EXPECT_EQ(IsWindow(hMain), c.stays);
    } else {
        CloseBox(pEditor);
        EXPECT_EQ(IsOpen(pEditor), c.stays);
    }
    // Asked once; a store refusal after Yes shows the store's reason after the question.
    ASSERT_EQ(m_session.m_boxes.size(), std::string(c.typedName) == "Sales" && c.answer == IDYES ? 2u : 1u);
    // The question is the first box in each case. With "Sales" and Yes a second box follows, the
    // refusal, as the name is taken; No and Cancel never reach the store, so there it stays at
    // one.
    EXPECT_EQ(m_session.m_boxes[0].helpId, UINT(IDS_SAVE_CHANGES));
    // The mask leaves only the set of buttons, so the icon and the default button play no part in
    // the comparison.
    EXPECT_EQ(m_session.m_boxes[0].type & MB_TYPEMASK, UINT(MB_YESNOCANCEL));
    // Whether kept open by Cancel or by the refusal, the editor must still hold the typed name and
    // still count as modified, so that the user can correct it or try again.
    if (c.stays) {
        EXPECT_TRUE(IsOpen(pEditor));
        EXPECT_TRUE(pEditor->m_bModified);
        EXPECT_EQ(FormText(pEditor, IDC_LICENSE_NAME), c.typedName);
    }
    // Where the editor has stayed open, ending the session asks again. No drops the form, so the
    // file shows only what the tested step itself saved.
    m_nAnswer = IDNO;
    m_session.End();
    EXPECT_EQ(LicencesInFile(m_path), c.licences);
}

// The same four outcomes, saved, refused, dropped and cancelled, run once through the editor's
// close box and once through the main window. Only Yes with a free name adds "Marketing" to the
// file.
INSTANTIATE_TEST_SUITE_P(
    Answers, LicenseEditorCloseTest,
    ::testing::Values(
        CloseCase{
            "close, yes saves", false, IDYES, "Marketing", false, {"Sales", "Accounting", "Warehouse", "Marketing"}},
        CloseCase{"close, yes with a store error", false, IDYES, "Sales", true, {"Sales", "Accounting", "Warehouse"}},
        CloseCase{"close, no drops the changes", false, IDNO, "Marketing", false, {"Sales", "Accounting", "Warehouse"}},
        CloseCase{"close, cancel", false, IDCANCEL, "Marketing", true, {"Sales", "Accounting", "Warehouse"}},
        CloseCase{
            "quit, yes saves", true, IDYES, "Marketing", false, {"Sales", "Accounting", "Warehouse", "Marketing"}},
        CloseCase{"quit, yes with a store error", true, IDYES, "Sales", true, {"Sales", "Accounting", "Warehouse"}},
        CloseCase{"quit, no drops the changes", true, IDNO, "Marketing", false, {"Sales", "Accounting", "Warehouse"}},
        CloseCase{"quit, cancel", true, IDCANCEL, "Marketing", true, {"Sales", "Accounting", "Warehouse"}}));

// The end of the session closes as File > Exit does. Where the session manager allows interaction the
// modified editor asks, and Cancel keeps the program open; unattended (a signal) nobody is asked and the
// editor's unsaved form is dropped as with No, while the session's other changes are saved.
struct SessionEndCase {
    // The name that PrintTo shows for a failing case.
    const char* name;
    // Whether the user may be asked; passed on to AfxEndSession.
    BOOL interact;
    int answer;
    // Expected both as the result of AfxEndSession and as the fate of the main window, which must
    // exist exactly when this is FALSE.
    BOOL closed;
    size_t boxes;
    std::vector<std::string> licences;
};
void PrintTo(const SessionEndCase& c, std::ostream* os) {
    *os << c.name;
}

class LicenseEditorSessionEndTest : public LicenseEditorTest, public ::testing::WithParamInterface<SessionEndCase> {};

TEST_P(LicenseEditorSessionEndTest, AnEndOfTheSessionAsksOnlyWhereItMay) {
    const SessionEndCase& c = GetParam();
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
    // This licence is created directly in the document and belongs to no editor. It stands for the
    // session's other changes, and every case expects it in the file whatever becomes of the
    // editor's form.
    RMLICENSEA record{};
    record.dwSize = sizeof record;
    std::strcpy(record.szName, "Pasted");
    unsigned long dwID = 0;
    ASSERT_EQ(m_pDoc->LcfLicenseNew(&record, &dwID), 0) << RM_GetErrorA();
    CLicenseView* pEditor = OpenEditor(nullptr);
    ASSERT_NE(pEditor, nullptr);
    TypeInForm(pEditor, IDC_LICENSE_NAME, "Marketing");
    // Boxes from the preparation do not count; from here on only those of the session's end are
    // recorded.
    m_session.m_boxes.clear();
    m_nAnswer = c.answer;
    HWND hMain = m_session.MainFrame()->m_hWnd;
    EXPECT_EQ(AfxEndSession(c.interact), c.closed);
    m_session.Pump();
    EXPECT_EQ(IsWindow(hMain), !c.closed);
    ASSERT_EQ(m_session.m_boxes.size(), c.boxes);
    // The unattended case has no box at all, so the first one may be looked at only where one is
    // expected.
    if (c.boxes) {
        EXPECT_EQ(m_session.m_boxes[0].helpId, UINT(IDS_SAVE_CHANGES));
    }
    EXPECT_FALSE(AfxSessionEndsUnattended()) << "the program goes on as usual afterwards";
    // After Cancel the program is still running with its modified editor. This answer lets it end
    // without "Marketing", while "Pasted" is saved.
    m_nAnswer = IDNO;
    m_session.End();
    EXPECT_EQ(LicencesInFile(m_path), c.licences);
}

// The unattended case has Yes as its answer although no question may come. If one did come, it
// would be answered Yes and "Marketing" would turn up in the file, so the list of licences would
// fail along with the count of boxes.
INSTANTIATE_TEST_SUITE_P(
    Ends, LicenseEditorSessionEndTest,
    ::testing::Values(
        SessionEndCase{"interaction, cancel", TRUE, IDCANCEL, FALSE, 1, {"Sales", "Accounting", "Warehouse", "Pasted"}},
        SessionEndCase{
            "interaction, yes", TRUE, IDYES, TRUE, 1, {"Sales", "Accounting", "Warehouse", "Pasted", "Marketing"}},
        SessionEndCase{"unattended", FALSE, IDYES, TRUE, 0, {"Sales", "Accounting", "Warehouse", "Pasted"}}));

TEST_F(LicenseEditorTest, TheAccessLevelSwitchesTheFieldsAndSaveFollowsTheChanges) {
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
    CLicenseView* pEditor = OpenEditor("Sales");
    ASSERT_NE(pEditor, nullptr);
    // The name is among them although it is read-only for an existing licence: read-only and
    // disabled are separate states, and at level 1 it is enabled like the others.
    const int fields[] = {IDC_LICENSE_NAME, IDC_LICENSE_TEXT1, IDC_LICENSE_TEXT2, IDC_LICENSE_TEXT3, IDC_LICENSE_TEXT4};
    // Collects all five states in one vector, so that a single comparison covers them and a
    // failure prints which fields differ.
    auto fieldsEnabled = [&] {
        std::vector<bool> enabled;
        for (int nID : fields)
            enabled.push_back(FormEnabled(pEditor, nID));
        return enabled;
    };
    const std::vector<bool> all(5, true), none(5, false);
    EXPECT_EQ(fieldsEnabled(), all);

    // Logins announce themselves with hint 1, as the login dialog does.
    auto login = [&](int nLevel, const char* pszPassword) {
        ASSERT_EQ(m_pDoc->LcfLogin(nLevel, pszPassword), 0);
        m_pDoc->UpdateAllViews(nullptr, LCFHINT_LOGIN, nullptr);
    };
    login(LCFACCESS_USERS, kUsersPassword);
    EXPECT_EQ(fieldsEnabled(), none);
    EXPECT_FALSE(FormEnabled(pEditor, IDC_LICENSE_SAVE));
    EXPECT_FALSE(pEditor->m_bModified) << "a login change is no change of the form";

    login(LCFACCESS_ADMIN, kAdminPassword);
    EXPECT_EQ(fieldsEnabled(), all);
    EXPECT_FALSE(FormEnabled(pEditor, IDC_LICENSE_SAVE));
    // Typed while level 1 allows it. The fields are then locked by the level, but Save follows the
    // modified mark, so it stays enabled through the change to level 2 and back.
    TypeInForm(pEditor, IDC_LICENSE_TEXT3, "changed");
    login(LCFACCESS_USERS, kUsersPassword);
    EXPECT_EQ(fieldsEnabled(), none);
    EXPECT_TRUE(FormEnabled(pEditor, IDC_LICENSE_SAVE)) << "the form was modified before";
    login(LCFACCESS_ADMIN, kAdminPassword);
    EXPECT_TRUE(FormEnabled(pEditor, IDC_LICENSE_SAVE));

    // Without a login the editor shows the licence and changes nothing.
    ASSERT_EQ(m_pDoc->LcfLogout(), 0);
    m_pDoc->UpdateAllViews(nullptr, LCFHINT_LOGIN, nullptr);
    // Opened only after the logout, so this checks the state a form starts in, where the steps
    // above checked how an open form reacts to a change of level.
    CLicenseView* pReadOnly = OpenEditor("Accounting");
    ASSERT_NE(pReadOnly, nullptr);
    EXPECT_FALSE(FormEnabled(pReadOnly, IDC_LICENSE_TEXT1));
    EXPECT_FALSE(FormEnabled(pReadOnly, IDC_LICENSE_SAVE));
}

TEST_F(LicenseEditorTest, TheEditorsLicenceIsTheOneTheLicenceCommandsActOn) {
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
    CLicenseView* pEditor = OpenEditor("Accounting");
    ASSERT_NE(pEditor, nullptr);
    // The document gets the id from the active editor, which knows its licence but has no user
    // selected, hence the 0 for the user.
    EXPECT_EQ(m_pDoc->GetActiveID(LCFITEM_LICENSE), m_pDoc->GetLicenseID("Accounting"));
    EXPECT_EQ(m_pDoc->GetActiveID(LCFITEM_USER), 0u);
    EXPECT_TRUE(ButtonEnabled(ID_LICENSE_ADDUSER));
    EXPECT_TRUE(ButtonEnabled(ID_LICENSE_ADDNFO));
    EXPECT_EQ(m_session.ActiveChild()->GetActiveView(), pEditor);
    // The answers are laid down before the command, since the dialog it opens waits for input and
    // would hold up the test.
    AnswerDialogs({[](CDialog& d) {
        Type(d, IDC_VALUE, "carol");
        Click(d, IDOK);
    }});
    Press(ID_LICENSE_ADDUSER);
    // The edit command from the editor opens another editor on the same licence.
    Press(ID_LICENSE_EDIT);
    // The new editor is the active view after the command. It must be a different object from the
    // first and still carry the same licence id.
    auto* pSecond = m_session.ActiveViewAs<CLicenseView>();
    ASSERT_NE(pSecond, nullptr);
    EXPECT_NE(pSecond, pEditor);
    EXPECT_EQ(pSecond->m_dwLicenseID, pEditor->m_dwLicenseID);
    // The user typed in the dialog has joined the two that the licence already had, so the command
    // acted on the editor's licence without any selection in the tree.
    EXPECT_EQ(UsersInFileAfterClose("Accounting"), (std::vector<std::string>{"alice", "bob", "carol"}));
}

TEST_F(LicenseEditorTest, ALicenceThatCannotBeReadShowsTheStoresReasonAndTheEditorCloses) {
    const size_t nFrames = ChildFrames().size();
    m_pDoc->m_dwEditLicenseID = 999; // no such licence
    // Frame and view are made first and the form is loaded by InitialUpdateFrame. Going through
    // the template gets an id to the editor that no selection in the tree could supply.
    CFrameWnd* pFrame = m_session.m_app.m_pLicenseTemplate->CreateNewFrame(m_pDoc, nullptr);
    ASSERT_NE(pFrame, nullptr);
    m_session.m_app.m_pLicenseTemplate->InitialUpdateFrame(pFrame, m_pDoc, TRUE);
    m_session.Pump();
    // The frame that was created is gone again, so the failed editor has closed itself and left
    // the number of windows as it was.
    EXPECT_EQ(ChildFrames().size(), nFrames);
    ASSERT_EQ(m_session.m_boxes.size(), 1u);
    EXPECT_EQ(m_session.m_boxes[0].helpId, 208u);
}

TEST_F(LicenseEditorTest, TheNotesTakeAsManyBytesAsTheFileStoresLineBreaksIncluded) {
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
    CLicenseView* pEditor = OpenEditor("Sales");
    ASSERT_NE(pEditor, nullptr);
    // 1023 bytes at most, and a line break is stored as two.
    pEditor->SetDlgItemText(IDC_LICENSE_TEXT4, std::string(1019, 'x').c_str());
    // The first 1019 bytes are set in one go, but the rest is typed, because it is the edit's
    // limit on typing that is being tested.
    QWidget* pNotes = pEditor->GetDlgItem(IDC_LICENSE_TEXT4)->GetWidget();
    pNotes->setFocus();
    // Moves the cursor behind the last character, so that the line break and the letters are added
    // at the end of the text.
    QTest::keyClick(pNotes, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(pNotes, Qt::Key_Return);
    QTest::keyClicks(pNotes, "yyy");
    ClickInForm(pEditor, IDC_LICENSE_SAVE);
    m_session.Pump();
    // The text after << is evaluated only when the expectation fails, and then there is a box to
    // take it from.
    EXPECT_TRUE(m_session.m_boxes.empty()) << m_session.m_boxes.front().text;
    EXPECT_FALSE(IsOpen(pEditor));
    m_session.End();
    RMLICENSEA saved{};
    ASSERT_TRUE(ReadLicenceFromFile(m_path, "Sales", &saved));
    // 1019 bytes and two for the line break make 1021, which leaves room for two letters: the
    // third "y" is refused, and the stored text has exactly 1023 bytes.
    EXPECT_EQ(std::string(saved.szText4), std::string(1019, 'x') + "\r\nyy");
}

TEST_F(LicenseEditorTest, EveryControlOfTheFormsThatTakesTheFocusHasAnAccessibleName) {
    ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
    CLicenseView* pEditor = OpenEditor("Sales");
    ASSERT_NE(pEditor, nullptr);
    Press(ID_GLOBAL_EDIT);
    CView* pSettings = m_session.ActiveView();
    ASSERT_NE(pSettings, pEditor);
    // The cast brings both pointers to one type, which the braced list needs.
    for (CView* pForm : {static_cast<CView*>(pEditor), pSettings}) {
        int nControls = 0;
        for (CWnd* pChild = pForm->GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT)) {
            QWidget* pWidget = pChild->GetWidget();
            // Labels and other controls that cannot take the focus need no name of their own. The
            // focus policy is asked and not the enabled state, so a disabled Save button is
            // checked too.
            if (pWidget->focusPolicy() == Qt::NoFocus)
                continue;
            ++nControls;
            EXPECT_FALSE(pWidget->accessibleName().isEmpty()) << "control " << pChild->GetDlgCtrlID();
        }
        // Guards against a loop that finds no children, or only ones it skips, and would then pass
        // without having checked a name.
        EXPECT_GE(nControls, 2);
    }
}
