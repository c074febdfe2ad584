// The one-line prompts: their prompt texts, masking and limits, the refusal of an empty answer, and the out
// argument that only OK assigns.
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <functional>

#include "dialog_fixture.h"
#include "resource.h"
#include "resource_templates.h"
#include "stringdialog.h"

namespace {
// Runs the one-line prompts for an infobase password and a user name and checks their texts,
// limits, layout and results. The static CStringDialog calls return only when their dialog has
// closed, so WithModalSteps takes two functions, one that makes the call and one that acts on the
// open dialog, and hands back the call's result. PromptOf reads a label of that dialog, IDC_PROMPT
// unless another is named, for comparison with the string resources or the dialog template. The
// CString passed by reference is read afterwards to see whether the answer was assigned.
std::string PromptOf(CDialog& dlg, int nID = IDC_PROMPT) {
    CString text;
    dlg.GetDlgItemText(nID, text);
    return text.str();
}
} // namespace

using StringDialogTest = DialogTest;

TEST_F(StringDialogTest, GetPasswordNamesTheInfobaseMasksTheAnswerAndRefusesAnEmptyOne) {
    // A value set beforehand tells an argument left alone from one that was cleared.
    CString password = "as before";
    const int nResult = WithModalSteps([&] { return CStringDialog::GetPassword(nullptr, "/data/x.nfo", password); },
                                       [&](CDialog& d) {
                                           std::string prompt = Str(IDS_NFO_PASSWORD_PROMPT);
                                           // The resource text may end in spaces that the label
                                           // does not show, so they are trimmed from the expected
                                           // text.
                                           while (!prompt.empty() && prompt.back() == ' ')
                                               prompt.pop_back();
                                           EXPECT_EQ(PromptOf(d), prompt);
                                           EXPECT_EQ(PromptOf(d, IDC_PROMPT_FILE), "x.nfo");
                                           CString folder;
                                           // The path is split at its last slash: "/data/x.nfo"
                                           // gives "x.nfo" on the file line and "/data" inside the
                                           // folder text.
                                           AfxFormatString1(folder, IDS_NFO_PASSWORD_FOLDER, "/data");
                                           EXPECT_EQ(PromptOf(d, IDC_PROMPT_FOLDER), folder.str());
                                           ASSERT_NE(Edit(d, IDC_VALUE), nullptr);
                                           EXPECT_EQ(Edit(d, IDC_VALUE)->echoMode(), QLineEdit::Password);
                                           EXPECT_EQ(EditLimit(d, IDC_VALUE), 1024u);

                                           // The field is still empty here, so this OK has to be
                                           // refused.
                                           Click(d, IDOK);
                                           EXPECT_FALSE(d.IsEnded());
                                           ASSERT_EQ(m_shown.size(), 1u);
                                           EXPECT_EQ(m_shown[0].text, Str(IDS_VALUE_REQUIRED));
                                           EXPECT_EQ(m_shown[0].type & MB_TYPEMASK, MB_OK);
                                           EXPECT_EQ(FocusID(), IDC_VALUE);
                                           // The call is still running at this point; a refused OK
                                           // must not have written the empty answer through.
                                           EXPECT_EQ(password.str(), "as before");

                                           Type(d, IDC_VALUE, "open sesame");
                                           Click(d, IDOK);
                                       });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(password.str(), "open sesame");
    EXPECT_EQ(m_shown.size(), 1u);
}

TEST_F(StringDialogTest, ThePasswordPromptShowsTheFileNameWholeAndElidesALongFolderInTheMiddle) {
    // 14 + 40 + 23 = 77 characters.
    const std::string folder = "/srv/licences/" + std::string(40, 'f') + "/archive/2026/infobases";
    // Each row gives a path and the two parts the dialog should split it into. At the root the
    // folder stays "/", while a bare file name has no folder at all.
    const struct {
        const char* name;
        std::string path, file, folder;
    } rows[] = {
        {"a file in a long folder", folder + "/accounting-ledger.nfo", "accounting-ledger.nfo", folder},
        {"a file at the root", "/ledger.nfo", "ledger.nfo", "/"},
        {"a bare file name", "ledger.nfo", "ledger.nfo", ""},
        {"a name longer than its line", "/data/" + std::string(70, 'n') + ".nfo", std::string(70, 'n') + ".nfo",
         "/data"},
    };
    for (const auto& row : rows) {
        CString password;
        WithModalSteps([&] { return CStringDialog::GetPassword(nullptr, row.path.c_str(), password); },
                       [&](CDialog& d) {
                           EXPECT_EQ(PromptOf(d, IDC_PROMPT_FILE), row.file) << row.name;
                           CString expected;
                           // Without a folder the line is expected to be blank, not the resource
                           // text around an empty argument.
                           if (!row.folder.empty())
                               AfxFormatString1(expected, IDS_NFO_PASSWORD_FOLDER, row.folder.c_str());
                           EXPECT_EQ(PromptOf(d, IDC_PROMPT_FOLDER), expected.str()) << row.name;
                           // The folder keeps to its line: it never makes the dialog wider.
                           QWidget* pFolder = d.GetDlgItem(IDC_PROMPT_FOLDER)->GetWidget();
                           EXPECT_LE(pFolder->minimumSizeHint().width(), pFolder->width()) << row.name;
                           // The name's line breaks a name longer than the line instead of cutting it.
                           QWidget* pFile = d.GetDlgItem(IDC_PROMPT_FILE)->GetWidget();
                           // Measures the height the name needs when it may break at any character
                           // within the label's width; the 1000 is only ample room downwards. The
                           // last row's name has 70 + 4 = 74 characters and has to fit by taking
                           // more lines.
                           const QRect needed = pFile->fontMetrics().boundingRect(QRect(0, 0, pFile->width(), 1000),
                                                                                  Qt::TextWrapAnywhere,
                                                                                  QString::fromStdString(row.file));
                           EXPECT_LE(needed.height(), pFile->height()) << row.name;
                           Click(d, IDCANCEL);
                       });
    }
}

TEST_F(StringDialogTest, CancelLeavesTheOutArgumentAsItWas) {
    CString password = "as before";
    CString user = "as before";
    // Something is typed before Cancel, so there is an answer that could wrongly reach the caller.
    auto typeAndCancel = [](CDialog& d) {
        Type(d, IDC_VALUE, "typed");
        Click(d, IDCANCEL);
    };
    EXPECT_EQ(WithModalSteps([&] { return CStringDialog::GetPassword(nullptr, "x.nfo", password); }, typeAndCancel),
              IDCANCEL);
    EXPECT_EQ(WithModalSteps([&] { return CStringDialog::GetUserNameA(nullptr, user, "Sales"); }, typeAndCancel),
              IDCANCEL);
    EXPECT_EQ(password.str(), "as before");
    EXPECT_EQ(user.str(), "as before");
    EXPECT_TRUE(m_shown.empty());
}

TEST_F(StringDialogTest, GetUserNameANamesTheLicenceOrKeepsTheTemplatesPromptAndTakesAtMost128Characters) {
    DialogTemplate dt;
    ASSERT_TRUE(AfxLoadDialogTemplate(IDD_GETUSERNAME, dt));
    std::string templatePrompt;
    for (const DialogControlTemplate& ctl : dt.controls)
        if (ctl.id == IDC_PROMPT)
            templatePrompt = ctl.text;
    // An empty template prompt would make the comparison for the null licence below meaningless.
    ASSERT_FALSE(templatePrompt.empty());
    std::string namedPrompt = Str(IDS_USERNAME_PROMPT);
    // The resource must contain "%1": without it find returns npos and replace throws. The
    // ampersand in the name has to reach the label as it is.
    namedPrompt.replace(namedPrompt.find("%1"), 2, "Sales & Co");

    for (auto [pszLicense, expectedPrompt] :
         {std::pair<const char*, std::string>{"Sales & Co", namedPrompt}, {nullptr, templatePrompt}}) {
        SCOPED_TRACE(pszLicense ? pszLicense : "no licence");
        CString user;
        const int nResult = WithModalSteps([&] { return CStringDialog::GetUserNameA(nullptr, user, pszLicense); },
                                           [&](CDialog& d) {
                                               EXPECT_EQ(PromptOf(d), expectedPrompt);
                                               ASSERT_NE(Edit(d, IDC_VALUE), nullptr);
                                               EXPECT_EQ(Edit(d, IDC_VALUE)->echoMode(), QLineEdit::Normal);
                                               // Sends 130 single key presses to a field that takes
                                               // 128; the last two are dropped, and OK then returns
                                               // the 128 that were kept.
                                               QTest::keyClicks(Edit(d, IDC_VALUE), QString(130, 'u'));
                                               Click(d, IDOK);
                                           });
        EXPECT_EQ(nResult, IDOK);
        EXPECT_EQ(user.str(), std::string(128, 'u'));
    }
}

TEST_F(StringDialogTest, TheAnswerIsNamedByThePromptShownAboveIt) {
    CString answer;
    struct NameCase {
        const char* what;
        std::function<int()> ask;
        std::string prompt;
    };
    CString strUser;
    AfxFormatString1(strUser, IDS_USERNAME_PROMPT, "R&D");
    // An empty prompt in a row means that whatever the dialog shows is taken as the expected text.
    for (const NameCase& c :
         {NameCase{"password", [&] { return CStringDialog::GetPassword(nullptr, "/srv/a&b.nfo", answer); }, ""},
          NameCase{"user", [&] { return CStringDialog::GetUserNameA(nullptr, answer, "R&D"); }, strUser.str()},
          NameCase{"user without a licence", [&] { return CStringDialog::GetUserNameA(nullptr, answer, nullptr); },
                   ""}}) {
        WithModalSteps(c.ask, [&](CDialog& d) {
            // For those rows the check below compares the label with itself; only the row with the
            // licence "R&D" tests the wording. The accessible name is tested in all of them.
            const std::string prompt = c.prompt.empty() ? PromptOf(d) : c.prompt;
            EXPECT_EQ(PromptOf(d), prompt) << c.what;
            // The password prompt shows the file's name and its folder on lines of their own: all three name it.
            std::string name = prompt;
            // A filled file line marks the password prompt. For "/srv/a&b.nfo" the expected name
            // is the prompt, "a&b.nfo" and the folder text, joined by single spaces; for a user
            // name it is the prompt alone.
            if (!PromptOf(d, IDC_PROMPT_FILE).empty())
                name += " " + PromptOf(d, IDC_PROMPT_FILE) + " " + PromptOf(d, IDC_PROMPT_FOLDER);
            ASSERT_NE(Edit(d, IDC_VALUE), nullptr);
            // The names hold an ampersand, "a&b.nfo" and "R&D", so one lost or doubled on the way
            // to the accessible name would show here.
            EXPECT_EQ(Edit(d, IDC_VALUE)->accessibleName().toStdString(), name) << c.what;
            Click(d, IDCANCEL);
        });
    }
}
