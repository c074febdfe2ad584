// The licence editor's text fields as a person edits them: an insertion that does not fit is cut to the room
// left wherever the caret is, and what a field holds (its line breaks included) is written back as stored.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

#include <cstring>
#include <functional>

#include "childfrm.h"
#include "command_fixture.h"
#include "form_steps.h"
#include "licenseview.h"
#include "resource.h"

namespace {

// The ways an insertion reaches a field. Typing brings one character at a time, a paste brings the
// whole text at the caret, and a drop brings it at the mouse position, wherever the caret is.
enum class Act { Type, Paste, Drop };

// The field's text in a licence record.
std::string FieldOf(const RMLICENSEA& record, int nID) {
    // An ID other than the first three reads szText4, so callers pass only the IDs of the four
    // text fields.
    switch (nID) {
    case IDC_LICENSE_TEXT1:
        return record.szText1;
    case IDC_LICENSE_TEXT2:
        return record.szText2;
    case IDC_LICENSE_TEXT3:
        return record.szText3;
    default:
        return record.szText4;
    }
}
void SetFieldOf(RMLICENSEA& record, int nID, const std::string& text) {
    char* field = nID == IDC_LICENSE_TEXT1   ? record.szText1
                  : nID == IDC_LICENSE_TEXT2 ? record.szText2
                  : nID == IDC_LICENSE_TEXT3 ? record.szText3
                                             : record.szText4;
    // The size of szText1 serves for the second field as well, so those two arrays have to stay
    // equally long.
    const size_t capacity = nID == IDC_LICENSE_TEXT3   ? sizeof record.szText3
                            : nID == IDC_LICENSE_TEXT4 ? sizeof record.szText4
                                                       : sizeof record.szText1;
    // Strictly less, so that at least one zero byte is left to end the string; FieldOf reads up to
    // it. On failure the function returns with the record untouched.
    ASSERT_LT(text.size(), capacity);
    // Clears the whole field first, or the tail of a longer earlier text would stay behind the new
    // one.
    std::memset(field, 0, capacity);
    std::memcpy(field, text.data(), text.size());
}

// A drop of text on the edit's first character, with the events a drag brings.
void DropAtStart(QWidget* pEdit, const QString& text) {
    auto* plain = qobject_cast<QPlainTextEdit*>(pEdit);
    // A QPlainTextEdit is a scroll area and takes drag events on its viewport, whereas a line edit
    // takes them itself.
    QWidget* target = plain ? plain->viewport() : pEdit;
    if (!plain) {
        // A long text may be scrolled so that its first character is out of view. With the caret
        // at the start and the edit repainted, the point near the left edge lies on that
        // character.
        QTest::keyClick(pEdit, Qt::Key_Home);
        pEdit->repaint(); // a line edit scrolls to its caret when it paints
    }
    // The events only point to this object. It may live on the stack because sendEvent returns
    // after the event has been handled.
    QMimeData data;
    data.setText(text);
    const QPointF at(3, plain ? 3 : target->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

} // namespace

// A round starts with OpenSalesWith, which writes one field through the document and opens an
// editor; the test then edits, and SaveAndRead saves and reads the record back. The rounds share
// licence Sales, so one begins with the record the last one left, apart from the field it
// replaces.
class FieldTextTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        ASSERT_EQ(m_pDoc->LcfLogin(LCFACCESS_ADMIN, kAdminPassword), 0);
        m_dwSales = m_pDoc->GetLicenseID("Sales");
        // An unexpected message box gets No instead of waiting for a person; SaveAndRead then
        // reports it, as it expects none.
        m_session.m_answer = [](const MessageBoxShown&) { return IDNO; };
    }
    void TearDown() override {
        // Set again before the base class cleans up, so that this answer holds whatever the test
        // put in its place.
        m_session.m_answer = [](const MessageBoxShown&) { return IDNO; };
        CommandTest::TearDown();
    }
    // Stores the field's text in licence Sales and opens its editor.
    CLicenseView* OpenSalesWith(int nID, const std::string& stored) {
        RMLICENSEA record{};
        // The record is read first so that writing it back changes this one field and keeps the
        // others.
        EXPECT_EQ(m_pDoc->LcfLicenseRead(m_dwSales, &record), 0);
        SetFieldOf(record, nID, stored);
        EXPECT_EQ(m_pDoc->LcfLicenseWrite(m_dwSales, &record), 0) << RM_GetErrorA();
        // The tree has to be in front for the click and the command, and an editor from an earlier
        // step may be there instead.
        Activate(m_pView->GetParentFrame());
        Select({"Sales"});
        Press(ID_LICENSE_EDIT);
        // Relies on the new editor being the active view; otherwise this is null, which the
        // callers check.
        return m_session.ActiveViewAs<CLicenseView>();
    }
    // Saves the editor when it is modified (else closes it) and gives the licence as the store holds it.
    RMLICENSEA SaveAndRead(CLicenseView* pEditor) {
        if (FormEnabled(pEditor, IDC_LICENSE_SAVE))
            ClickInForm(pEditor, IDC_LICENSE_SAVE);
        else
            pEditor->GetParentFrame()->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        m_session.Pump();
        // The text after << is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(m_session.m_boxes.empty()) << m_session.m_boxes.front().text;
        RMLICENSEA record{};
        EXPECT_EQ(m_pDoc->LcfLicenseRead(m_dwSales, &record), 0);
        return record;
    }
    unsigned long m_dwSales = 0;
};

TEST_F(FieldTextTest, AnInsertionThatDoesNotFitIsCutToTheRoomLeftAndNothingHeldIsLost) {
    struct Case {
        const char* name;
        int nID;
        std::string stored;
        int nSelStart, nSelEnd; // bytes; the caret is at the end
        Act act;
        const char* input;
        std::string expected;
    };
    const std::string x1020 = Repeat('x', 1020);
    // Room is counted in UTF-8 bytes, with 1023 for Notes and 255 for Address. Pasting "Jürgen"
    // into 1020 bytes leaves room for 3: J takes one and ü two, so "Jü" goes in. Pasting "ÄÖÜ"
    // over 3 bytes of a full Address frees 3: Ä takes two, Ö no longer fits, and the field ends at
    // 254 bytes, since a character is never split.
    const Case cases[] = {
        {"typing at the start of full Notes", IDC_LICENSE_TEXT4, Repeat('x', 1023), 0, 0, Act::Type, "ABC",
         Repeat('x', 1023)},
        {"typing in the middle of Notes with room for one byte", IDC_LICENSE_TEXT4, Repeat('x', 1022), 500, 500,
         Act::Type, "ABC", Repeat('x', 500) + "A" + Repeat('x', 522)},
        {"pasting at the start of Notes", IDC_LICENSE_TEXT4, x1020, 0, 0, Act::Paste, "ABCDEF", "ABC" + x1020},
        {"pasting into Notes cuts between characters", IDC_LICENSE_TEXT4, x1020, 10, 10, Act::Paste, "Jürgen",
         Repeat('x', 10) + "Jü" + Repeat('x', 1010)},
        {"a pasted line break counts as the two bytes it is stored as", IDC_LICENSE_TEXT4, x1020, 1020, 1020,
         Act::Paste, "a\nbc", x1020 + "a\r\n"},
        {"pasting over a selection of full Notes", IDC_LICENSE_TEXT4, Repeat('x', 1023), 0, 2, Act::Paste, "ABCDE",
         "AB" + Repeat('x', 1021)},
        {"dropping on the start of Notes", IDC_LICENSE_TEXT4, Repeat('x', 1021), 0, 0, Act::Drop, "DROPPED",
         "DR" + Repeat('x', 1021)},
        {"pasting a name at the end of Address", IDC_LICENSE_TEXT3, Repeat('a', 250), 250, 250, Act::Paste,
         "Jürgen Weiß", Repeat('a', 250) + "Jürg"},
        {"typing at the start of full Address", IDC_LICENSE_TEXT3, Repeat('a', 255), 0, 0, Act::Type, "ABC",
         Repeat('a', 255)},
        {"pasting in the middle of Address", IDC_LICENSE_TEXT3, Repeat('a', 252), 100, 100, Act::Paste, "Weiß",
         Repeat('a', 100) + "Wei" + Repeat('a', 152)},
        {"pasting over a selection of full Address", IDC_LICENSE_TEXT3, Repeat('a', 255), 10, 13, Act::Paste, "ÄÖÜ",
         Repeat('a', 10) + "Ä" + Repeat('a', 242)},
        {"dropping on the start of Address", IDC_LICENSE_TEXT3, Repeat('a', 253), 0, 0, Act::Drop, "ßx",
         "ß" + Repeat('a', 253)},
        {"a character wider than the room is left out whole", IDC_LICENSE_TEXT1, Repeat('l', 125), 0, 0, Act::Paste,
         "€€", Repeat('l', 125)},
    };
    for (const Case& c : cases) {
        CLicenseView* pEditor = OpenSalesWith(c.nID, c.stored);
        ASSERT_NE(pEditor, nullptr) << c.name;
        CWnd* pField = pEditor->GetDlgItem(c.nID);
        QWidget* pEdit = pField->GetWidget();
        pEdit->setFocus();
        // Equal positions set a bare caret, while 0 and 2 select the first two bytes, whose room
        // the insertion may then use. A drop goes by its own point and not by this.
        pField->SendMessage(EM_SETSEL, WPARAM(c.nSelStart), LPARAM(c.nSelEnd));
        const QString input = QString::fromUtf8(c.input);
        switch (c.act) {
        case Act::Type:
            QTest::keyClicks(pEdit, input);
            break;
        case Act::Paste:
            QApplication::clipboard()->setText(input);
            QTest::keyClick(pEdit, Qt::Key_V, Qt::ControlModifier);
            break;
        case Act::Drop:
            DropAtStart(pEdit, input);
            break;
        }
        m_session.Pump(); // the edit commands of the form are posted to the edit
        // What the form shows is checked before saving and what the store holds after it, so a
        // failure tells whether the cut or the writing back went wrong.
        EXPECT_EQ(FormText(pEditor, c.nID), c.expected) << c.name;
        // An insertion cut back to nothing changes nothing: the form has nothing to save.
        EXPECT_EQ(bool(pEditor->GetDlgItem(IDC_LICENSE_SAVE)->IsWindowEnabled()), c.expected != c.stored) << c.name;
        EXPECT_EQ(FieldOf(SaveAndRead(pEditor), c.nID), c.expected) << c.name;
    }
}

TEST_F(FieldTextTest, NotesKeepTheirLineBreaksAsStoredAndCountThemAsStored) {
    // 1,000 bytes with 333 bare line feeds, as lcftool populate may write them.
    std::string lf1000;
    // 333 times 3 bytes plus the last "c" makes 1000, which leaves room for 23 of the 30 letters
    // typed later. Were each line feed counted as CR LF, the text would come to 1333 bytes and no
    // letter would fit.
    for (int i = 0; i < 333; ++i)
        lf1000 += "ab\n";
    lf1000 += "c";
    ASSERT_EQ(lf1000.size(), 1000u);
    // Changing another field makes the form save while Notes stays untouched, so any difference in
    // Notes comes from loading it into the edit and writing it back.
    const auto changeLicensee = [](CLicenseView* pEditor) { TypeInForm(pEditor, IDC_LICENSE_TEXT1, "Changed"); };
    const auto atEnd = [](const QString& keys) {
        // The keys are captured by value because the returned step runs long after this call, when
        // its argument is gone.
        return [keys](CLicenseView* pEditor) {
            QWidget* pNotes = pEditor->GetDlgItem(IDC_LICENSE_TEXT4)->GetWidget();
            pNotes->setFocus();
            QTest::keyClick(pNotes, Qt::Key_End, Qt::ControlModifier);
            for (QChar ch : keys) {
                // A line break is pressed as the Return key, so that it is the editor that chooses
                // between LF and CR LF.
                if (ch == u'\n')
                    QTest::keyClick(pNotes, Qt::Key_Return);
                else
                    QTest::keyClicks(pNotes, QString(ch));
            }
        };
    };
    struct Case {
        const char* name;
        std::string stored;
        std::function<void(CLicenseView*)> act;
        std::string expected;
    };
    // A new break follows the text: in one of line feeds alone it is a line feed, in a mixed one
    // it is CR LF. The no-break space has its row because QPlainTextEdit::toPlainText gives it
    // back as an ordinary space, so plain reading of the edit would change the stored text.
    const Case cases[] = {
        {"bare line feeds, another field saved", lf1000, changeLicensee, lf1000},
        {"carriage returns alone, another field saved", "a\rb\rc", changeLicensee, "a\rb\rc"},
        {"mixed line breaks, another field saved", "a\r\nb\nc\rd", changeLicensee, "a\r\nb\nc\rd"},
        {"a no-break space, another field saved", "a\u00A0b\r\n", changeLicensee, "a\u00A0b\r\n"},
        {"typing into bare line feeds counts each as one byte", lf1000, atEnd(QString(30, u'y')),
         lf1000 + Repeat('y', 23)},
        {"a new line in a text of line feeds is a line feed", "a\nb", atEnd("\nc"), "a\nb\nc"},
        {"Shift+Enter makes the same line break as Enter", "a\nb",
         [](CLicenseView* pEditor) {
             QWidget* pNotes = pEditor->GetDlgItem(IDC_LICENSE_TEXT4)->GetWidget();
             pNotes->setFocus();
             QTest::keyClick(pNotes, Qt::Key_End, Qt::ControlModifier);
             // In a QPlainTextEdit, Shift+Enter inserts a line separator character instead of a
             // new paragraph; it has to be stored as the same break all the same.
             QTest::keyClick(pNotes, Qt::Key_Return, Qt::ShiftModifier);
             QTest::keyClicks(pNotes, "c");
         },
         "a\nb\nc"},
        {"a new line in a text of mixed breaks is CR LF", "a\r\nb\nc", atEnd("\nd"), "a\r\nb\nc\r\nd"},
        {"deleting a line break keeps the others as they are", "a\nb\r\nc",
         [](CLicenseView* pEditor) {
             QWidget* pNotes = pEditor->GetDlgItem(IDC_LICENSE_TEXT4)->GetWidget();
             pNotes->setFocus();
             // The caret ends up after "a", so Delete removes the first break, the line feed. The
             // CR LF behind it is now the first break in the text and must not take over the style
             // of the one removed.
             QTest::keyClick(pNotes, Qt::Key_Home, Qt::ControlModifier);
             QTest::keyClick(pNotes, Qt::Key_Right);
             QTest::keyClick(pNotes, Qt::Key_Delete);
         },
         "ab\r\nc"},
    };
    for (const Case& c : cases) {
        CLicenseView* pEditor = OpenSalesWith(IDC_LICENSE_TEXT4, c.stored);
        ASSERT_NE(pEditor, nullptr) << c.name;
        c.act(pEditor);
        // Without this check a disabled Save would make SaveAndRead just close the editor, and the
        // rows that expect Notes unchanged would pass with nothing written.
        ASSERT_TRUE(FormEnabled(pEditor, IDC_LICENSE_SAVE)) << c.name;
        EXPECT_EQ(FieldOf(SaveAndRead(pEditor), IDC_LICENSE_TEXT4), c.expected) << c.name;
    }
    // Each save went to the file as it stands.
    m_session.End();
    RMLICENSEA saved{};
    ASSERT_TRUE(ReadLicenceFromFile(m_path, "Sales", &saved));
    // The name typed in the first rows is still there because later rounds replaced only Notes,
    // and Notes holds the result of the last row.
    EXPECT_STREQ(saved.szText1, "Changed");
    EXPECT_EQ(std::string(saved.szText4), "ab\r\nc");
}

TEST_F(FieldTextTest, UndoTakesBackAPasteThatWasCutToFit) {
    // Notes is a QPlainTextEdit and Address a QLineEdit, each with an undo history of its own, so
    // both are tried.
    for (int nID : {IDC_LICENSE_TEXT4, IDC_LICENSE_TEXT3}) {
        // Either length leaves room for three bytes, so "ABCDEF" is cut to "ABC" in both fields.
        const std::string stored = Repeat('x', nID == IDC_LICENSE_TEXT4 ? 1020 : 252);
        CLicenseView* pEditor = OpenSalesWith(nID, stored);
        ASSERT_NE(pEditor, nullptr);
        CWnd* pField = pEditor->GetDlgItem(nID);
        QWidget* pEdit = pField->GetWidget();
        pEdit->setFocus();
        pField->SendMessage(EM_SETSEL, 0, 0);
        QApplication::clipboard()->setText("ABCDEF");
        QTest::keyClick(pEdit, Qt::Key_V, Qt::ControlModifier);
        m_session.Pump();
        EXPECT_EQ(FormText(pEditor, nID), "ABC" + stored) << nID;
        QTest::keyClick(pEdit, Qt::Key_Z, Qt::ControlModifier);
        m_session.Pump();
        // Had the cut been a separate edit after the paste, one undo would bring back the uncut
        // text instead of the stored one.
        EXPECT_EQ(FormText(pEditor, nID), stored) << nID << ": one undo takes the whole paste back";
        pEditor->GetParentFrame()->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        m_session.Pump();
    }
}

TEST_F(FieldTextTest, AFieldLongerThanItsEditShowsItsBeginning) {
    // 217 bytes in UTF-8, which fits the field's 255, so the text is stored whole and is only too
    // wide to be shown at once.
    CLicenseView* pEditor = OpenSalesWith(IDC_LICENSE_TEXT3, "Hafenstraße 12, " + Repeat('a', 200));
    ASSERT_NE(pEditor, nullptr);
    auto* pAddress = qobject_cast<QLineEdit*>(pEditor->GetDlgItem(IDC_LICENSE_TEXT3)->GetWidget());
    ASSERT_NE(pAddress, nullptr);
    // QLineEdit::setText leaves the caret at the end and would show the tail of the address, so
    // the caret has to be moved back after the field is filled.
    EXPECT_EQ(pAddress->cursorPosition(), 0) << "the caret, and with it the part shown, at the start";
}
