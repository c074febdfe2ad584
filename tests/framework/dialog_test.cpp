// Dialogs and data exchange: the Fail protocol, the message-box and modal-dialog hooks, edit limits in
// bytes, the multi-select file dialog's buffer.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "framework_fixture.h"
#include "resource_templates.h"

namespace {

// Tests modal dialogs by letting a hook play the user: DoModal hands the open dialog to the hook,
// which fills controls, sends commands and reads state, and the test checks the result afterwards.
// The hooks capture locals by reference, so the test must still be in scope when DoModal runs.
// Message boxes go to a recording hook that the fixture installs. The tests that need a real box
// remove that hook first and answer the box from a timer, since the call that shows it does not
// return until it is closed. The last test drives Qt's file dialog from a timer in the same way.
const int kName = 1001, kCount = 1002, kCheck = 1003;

// The form shared by most tests. Its ids must match those in FormDialog::DoDataExchange, and its
// control order is checked by a test of its own, so a control added here changes that expected
// list too.
DialogTemplate FormTemplate() {
    DialogTemplate dt;
    dt.style = DS_MODALFRAME | WS_CAPTION;
    dt.cx = 200;
    dt.cy = 100;
    dt.caption = "Test";
    dt.pointSize = 8;
    auto add = [&](const char* cls, const char* text, int id, int y, uint32_t style) {
        DialogControlTemplate c;
        c.className = cls;
        c.text = text;
        c.id = id;
        c.x = 60;
        c.y = y;
        c.cx = 100;
        c.cy = 12;
        c.style = style | WS_CHILD | WS_VISIBLE;
        dt.controls.push_back(c);
    };
    // The label stands directly before the name edit and on the same row. The accessible name
    // "Name:" that a later test expects on the edit comes from this order.
    add("Static", "&Name:", -1, 5, 0);
    add("Edit", "", kName, 5, WS_TABSTOP);
    add("Edit", "", kCount, 20, WS_TABSTOP);
    add("Button", "&Active", kCheck, 35, BS_AUTOCHECKBOX | WS_TABSTOP);
    add("Button", "OK", IDOK, 60, BS_DEFPUSHBUTTON | WS_TABSTOP);
    add("Button", "Cancel", IDCANCEL, 75, WS_TABSTOP);
    return dt;
}

class FormDialog : public CDialog {
public:
    // The starting values differ from what the hooks enter, so a test can tell a written member
    // from an untouched one: a count still at 7 was not written.
    CString m_name = "old";
    UINT m_count = 7;
    int m_active = 0;
    int exchanges = 0;
    // The order of the calls matters. The length check comes right after the name's transfer, so
    // that a failure concerns that control, and the checkbox comes last, so that a failing count
    // leaves m_active untouched.
    void DoDataExchange(CDataExchange* pDX) override {
        ++exchanges;
        DDX_Text(pDX, kName, m_name);
        DDV_MaxChars(pDX, m_name, 5);
        DDX_Text(pDX, kCount, m_count);
        DDX_Check(pDX, kCheck, m_active);
    }
};

struct Shown {
    std::vector<MessageBoxShown> boxes;
};

class DialogTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // Answers each box with IDOK without showing it and keeps a copy for the test. It captures
        // this, so it must not outlive the fixture; the base TearDown removes it.
        AfxSetMessageBoxHook([this](const MessageBoxShown& box) {
            m_shown.boxes.push_back(box);
            return IDOK;
        });
    }
    Shown m_shown;
};

// Presses OK twice within one hook: first with 7 characters against the limit of 5, then with
// exactly 5. A single recorded box therefore shows that the second exchange passed.
TEST_F(DialogTest, FailingFieldTakesTheFocusWithItsTextSelectedAndNothingIsWritten) {
    FormDialog dlg;
    ASSERT_TRUE(dlg.InitModalIndirect(FormTemplate()));
    std::string focusClass;
    QString selected;
    bool stillOpen = false;
    AfxSetModalDialogHook([&](CDialog& d) {
        d.SetDlgItemText(kName, "toolong");
        d.SetDlgItemText(kCount, "12");
        d.CheckDlgButton(kCheck, BST_CHECKED);
        // SendMessage returns only after the OK has been handled, so the lines below see the state
        // that the failed exchange left behind.
        d.SendMessage(WM_COMMAND, IDOK, 0);
        stillOpen = !d.IsEnded();
        char cls[16] = {};
        GetClassNameA(GetFocus(), cls, sizeof cls);
        focusClass = cls;
        EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(kName));
        selected = static_cast<QLineEdit*>(d.GetDlgItem(kName)->GetWidget())->selectedText();
        // Corrected, the exchange goes through.
        d.SetDlgItemText(kName, "short");
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(focusClass, "Edit");
    EXPECT_EQ(selected, QStringLiteral("toolong"));
    // An ASSERT rather than an EXPECT, because the lines below index boxes[0], which would be out
    // of range if no box had been recorded.
    ASSERT_EQ(m_shown.boxes.size(), 1u);
    EXPECT_EQ(m_shown.boxes[0].text, "Please enter no more than 5 characters.");
    EXPECT_EQ(m_shown.boxes[0].helpId, UINT(AFX_IDP_PARSE_STRING_SIZE));
    // Only the icon bits are compared; the button bits of the type are masked off.
    EXPECT_EQ(m_shown.boxes[0].type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
    EXPECT_EQ(dlg.m_name, CString("short"));
    EXPECT_EQ(dlg.m_count, 12u);
    EXPECT_EQ(dlg.m_active, 1);
}

TEST_F(DialogTest, AFailureStopsTheExchangeBeforeLaterFields) {
    FormDialog dlg;
    ASSERT_TRUE(dlg.InitModalIndirect(FormTemplate()));
    AfxSetModalDialogHook([&](CDialog& d) {
        d.SetDlgItemText(kName, "ok");
        // "ok" passes the limit of 5, so the exchange gets as far as the count, where "-3" cannot
        // become a UINT.
        d.SetDlgItemText(kCount, "-3");
        d.CheckDlgButton(kCheck, BST_CHECKED);
        d.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_FALSE(d.IsEnded());
        EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(kCount));
    });
    // A dialog the hook leaves open ends as cancelled, so that nothing waits.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(m_shown.boxes.size(), 1u);
    EXPECT_EQ(m_shown.boxes[0].text, "Please enter a positive integer.");
    EXPECT_EQ(dlg.m_count, 7u);
    // Still 0 although the hook checked the box, because the exchange stopped at the count, one
    // field earlier.
    EXPECT_EQ(dlg.m_active, 0);
}

TEST_F(DialogTest, EditLimitCountsBytesAndNeverCutsACharacter) {
    FormDialog dlg;
    ASSERT_TRUE(dlg.InitModalIndirect(FormTemplate()));
    CString typed;
    AfxSetModalDialogHook([&](CDialog& d) {
        CWnd* edit = d.GetDlgItem(kName);
        edit->SendMessage(EM_LIMITTEXT, 5);
        edit->SetFocus();
        // "ä" takes two bytes: "aää" is 5 bytes, a further "ä" would make 7.
        for (QChar ch : QStringLiteral("aääää"))
            QTest::sendKeyEvent(QTest::Click, edit->GetWidget(), Qt::Key(ch.toUpper().unicode()), QString(ch),
                                Qt::NoModifier);
        // Read inside the hook, while the control exists, and compared after DoModal has returned.
        edit->GetWindowText(typed);
        // The program's own text is not cut by the limit.
        edit->SetWindowText("abcdefgh");
        CString set;
        edit->GetWindowText(set);
        EXPECT_EQ(set, CString("abcdefgh"));
    });
    dlg.DoModal();
    EXPECT_EQ(typed, CString("aää"));
}

TEST_F(DialogTest, MessageBoxHelpContextIsTheStringNumberUnlessGiven) {
    // The first call names no help context and so gets 110, the number of its string; the second
    // passes 208, which replaces it.
    AfxMessageBox(110, MB_YESNO | MB_ICONQUESTION);
    AfxMessageBox(110, MB_OK, 208);
    ASSERT_EQ(m_shown.boxes.size(), 2u);
    EXPECT_EQ(m_shown.boxes[0].text, "Guarded command\nGuarded");
    EXPECT_EQ(m_shown.boxes[0].helpId, 110u);
    EXPECT_EQ(m_shown.boxes[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(m_shown.boxes[1].helpId, 208u);
}

TEST_F(DialogTest, MultiSelectFileDialogHandsOutEveryPathOrCancelsWhenTheyDoNotFit) {
    struct Case {
        DWORD bufferSize;
        INT_PTR result;
        size_t paths;
    };
    // In the Windows layout the buffer holds the folder, then each name, all ended by a zero, and
    // one more zero: 6 + 8 + 8 + 10 + 1 = 33 bytes for the files below. That fits in 20480 but not
    // in 30.
    const Case cases[] = {{20480, IDOK, 3}, {30, IDCANCEL, 0}};
    for (const Case& c : cases) {
        CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, "Infobases (*.nfo)|*.nfo|");
        // The dialog gets only a pointer to this buffer and its size, so the vector must stay
        // alive and keep its length until the paths have been read.
        std::vector<char> buffer(c.bufferSize, 0);
        dlg.m_ofn.lpstrFile = buffer.data();
        dlg.m_ofn.nMaxFile = c.bufferSize;
        std::vector<std::string> filters;
        AfxSetModalDialogHook([&](CDialog& d) {
            auto* fd = DYNAMIC_DOWNCAST(CFileDialog, &d);
            // A failing ASSERT in a lambda leaves only the lambda; the test goes on with DoModal's
            // result.
            ASSERT_NE(fd, nullptr);
            filters = fd->GetNameFilters();
            // Setting the selection is enough: the hook sends no IDOK, and the result depends on
            // whether the paths fit.
            fd->SetSelectedFiles({"/data/one.nfo", "/data/two.nfo", "/data/three.nfo"});
        });
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(filters, std::vector<std::string>{"Infobases (*.nfo)"});
        std::vector<std::string> got;
        // GetNextPathName moves pos on and leaves it null after the last path, which ends the
        // loop. After a cancel pos starts as null, so nothing is read and got stays empty.
        for (POSITION pos = c.result == IDOK ? dlg.GetStartPosition() : nullptr; pos;)
            got.push_back(dlg.GetNextPathName(pos).str());
        EXPECT_EQ(got.size(), c.paths);
        if (c.result == IDOK) {
            EXPECT_EQ(got, (std::vector<std::string>{"/data/one.nfo", "/data/two.nfo", "/data/three.nfo"}));
        }
    }
}

TEST_F(DialogTest, TemplateControlsKeepTheirOrderClassesAndNames) {
    FormDialog dlg;
    ASSERT_TRUE(dlg.InitModalIndirect(FormTemplate()));
    AfxSetModalDialogHook([&](CDialog& d) {
        std::vector<int> ids;
        // Walks the siblings from the first child, so the label with id -1 is listed as well.
        for (CWnd* c = d.GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
            ids.push_back(c->GetDlgCtrlID());
        EXPECT_EQ(ids, (std::vector<int>{-1, kName, kCount, kCheck, IDOK, IDCANCEL}));
        char cls[8] = {};
        GetClassNameA(d.GetDlgItem(kCheck)->m_hWnd, cls, sizeof cls);
        EXPECT_STREQ(cls, "Button");
        // A control after a label is named by it, as a person reads the form.
        EXPECT_EQ(d.GetDlgItem(kName)->GetWidget()->accessibleName(), QStringLiteral("Name:"));
        CString caption;
        d.GetDlgItem(kCheck)->GetWindowText(caption);
        // The window text keeps the ampersand that marks the mnemonic; the accessible name below
        // must not contain it.
        EXPECT_EQ(caption, CString("&Active"));
        EXPECT_EQ(d.GetDlgItem(kCheck)->GetWidget()->accessibleName(), QStringLiteral("Active"));
    });
    dlg.DoModal();
}

// The frame offers what the template's style names: no dialog of a fixed size offers to be maximised.
TEST_F(DialogTest, TheFrameHasTheBoxesTheStyleNames) {
    // The first two rows differ only in WS_SYSMENU, which ties the close button to that style. The
    // last row adds both size boxes.
    struct Case {
        const char* label;
        uint32_t style;
        bool title, close, minimize, maximize;
    } cases[] = {
        {"caption and system menu", DS_MODALFRAME | WS_CAPTION | WS_SYSMENU, true, true, false, false},
        {"caption only", DS_MODALFRAME | WS_CAPTION, true, false, false, false},
        {"minimise and maximise boxes", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, true, true, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DialogTemplate dt = FormTemplate();
        dt.style = c.style;
        FormDialog dlg;
        ASSERT_TRUE(dlg.InitModalIndirect(dt));
        AfxSetModalDialogHook([&](CDialog& d) {
            const Qt::WindowFlags flags = d.GetWidget()->windowFlags();
            EXPECT_EQ(flags.testFlag(Qt::WindowTitleHint), c.title);
            EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.close);
            EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimize);
            EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.maximize);
        });
        dlg.DoModal();
    }
}

// A dialog whose OK shows a real message box, as a refused login does.
class BoxOnOkDialog : public CDialog {
public:
    int oks = 0;
    // Does not call the base class, so OK never ends this dialog and the test has to call
    // EndDialog.
    void OnOK() override {
        // Counted before the box opens, so an OK that arrives while the box is still up sees 2 and
        // takes the other branch instead of opening another box.
        if (++oks == 1)
            AfxMessageBox("Refused.", MB_OK);
        else if (QWidget* box = QApplication::activeModalWidget()) // a second OK: fail, but never hang
            box->close();
    }
};

TEST_F(DialogTest, TheKeyThatClosesAMessageBoxStaysWithTheBox) {
    BoxOnOkDialog dlg;
    ASSERT_TRUE(dlg.InitModalIndirect(FormTemplate()));
    bool boxShown = false;
    AfxSetModalDialogHook([&](CDialog& d) {
        AfxSetMessageBoxHook({}); // a real box, answered with the keyboard
        // The box takes the active window as its parent, as it does on a desktop where the dialog is active.
        QApplication::setActiveWindow(d.GetWidget());
        // Must be queued before the OK is sent: SendMessage stays inside OnOK while the box is up,
        // and the timer fires in the box's own event loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            boxShown = box != nullptr;
            if (box)
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        });
        d.SendMessage(WM_COMMAND, IDOK, 0);
        d.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(dlg.oks, 1) << "the Return for the box also pressed the dialog's default button";
}

// A quit taken from the queue while no loop runs (the caller pumps the queue itself, as before the program's
// loop starts) ends nothing: a message box shown afterwards still waits for its answer.
TEST_F(DialogTest, AQuitTakenOutsideTheLoopLeavesLaterBoxesWaitingForTheirAnswer) {
    // Posts the quit and takes it off the queue at once, before any box exists.
    PostQuitMessage(0);
    m_pApp->PumpMessages();
    AfxSetMessageBoxHook({});
    bool boxShown = false;
    QTimer poll;
    // The box appears only once AfxMessageBox runs its loop, so each tick looks for it and returns
    // until it is there.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        boxShown = true;
        box->button(QMessageBox::No)->click();
    });
    poll.start(10);
    EXPECT_EQ(AfxMessageBox("Go on?", MB_YESNO), IDNO);
    EXPECT_TRUE(boxShown);
}

} // namespace

namespace {

// Qt's file dialog as the user meets it, in a folder with one file of 146 bytes: every column of its list is
// as wide as its texts, and the dialog is Qt's own, where F1 reaches the help.
TEST_F(DialogTest, TheFileDialogsColumnsShowTheirWholeTexts) {
    MakeMainFrame();
    const std::string dir = TempPath("infobases");
    QDir().mkpath(QString::fromStdString(dir));
    QFile file(QString::fromStdString(dir + "/ledger.nfo"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(146, 'x'));
    file.close();
    CFileDialog dlg(TRUE, "nfo", nullptr, OFN_FILEMUSTEXIST, "Infobases (*.nfo)|*.nfo||");
    // Points into dir, which must therefore live until DoModal returns.
    dlg.m_ofn.lpstrInitialDir = dir.c_str();
    bool checked = false;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        QWidget* modal = QApplication::activeModalWidget();
        auto* shown = qobject_cast<QFileDialog*>(modal);
        auto* view = shown ? shown->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        const QModelIndex root = view && view->model() ? view->rootIndex() : QModelIndex();
        // Tested from left to right, so the model is used only when both the view and its model
        // exist. The root index above is guarded in the same way.
        if (!view || !view->model() || view->model()->rowCount(root) < 1) {
            // The folder is still being read. A list that stays empty fails the test, saying what showed,
            // rather than hanging it.
            if (waited.elapsed() < 60000)
                return;
            poll.stop();
            ADD_FAILURE() << "the file dialog's list stayed empty: "
                          << (modal ? modal->metaObject()->className() : "no dialog")
                          << (shown ? " in " + shown->directory().path().toStdString() : std::string())
                          << (view && view->model() ? " showing " + root.data(Qt::DisplayRole).toString().toStdString()
                                                    : std::string());
            // Closing the dialog lets DoModal return, so the failure is reported instead of the
            // test waiting on.
            if (modal)
                modal->close();
            return;
        }
        // Stopped before processEvents below, which could otherwise deliver another tick and run
        // this handler inside itself.
        poll.stop();
        checked = true;
        EXPECT_TRUE(shown->testOption(QFileDialog::DontUseNativeDialog));
        QApplication::processEvents();
        const QFontMetrics metrics(view->font());
        // Starts at 1, so column 0 is not measured; hidden columns are skipped. The widths are
        // compared with the texts of the first row, the only file in the folder.
        for (int column = 1; column < view->model()->columnCount(root); ++column) {
            if (view->isColumnHidden(column))
                continue;
            const QString text = view->model()->index(0, column, root).data().toString();
            EXPECT_GE(view->columnWidth(column), metrics.horizontalAdvance(text))
                << column << ": " << text.toStdString();
        }
        EXPECT_EQ(view->model()->index(0, 1, root).data().toString().toStdString(), "146 bytes");
        // Rejecting the dialog is what makes DoModal return IDCANCEL below.
        shown->reject();
    });
    poll.start(20);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(checked);
}

} // namespace
