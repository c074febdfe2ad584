// File > Report: the order asked for in a dialog, the assignments of the active file shown in the print
// preview in the user-interface language, every name from the file escaped.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

#include "app_session.h"
#include "cdialog.h"
#include "control_files.h"
#include "mainfrm.h"
#include "printpreview.h"
#include "resource.h"

namespace {

// Runs the report command through the real menu message and answers its dialogs from hooks,
// because SendMessage does not return while a modal dialog is up. ReportOf picks an order, presses
// OK and hands back the title and HTML that the preview hook received; the first test looks for
// fragments in that HTML. The second test presses the CSV button instead, answers the file dialog,
// and compares the saved bytes with the output of lcftool. Hooks are put in before the command and
// the previous ones restored after it, as the lambdas refer to local variables.
struct Preview {
    std::string title, html;
};

// Starts the program on the file in a language, gives File > Report and answers its dialog with the order.
Preview ReportOf(AppSession& session, const std::string& path, const char* pszLocale, int nOrder) {
    // Stays empty when the session does not start or no preview comes, and the caller's title
    // check then fails.
    Preview shown;
    if (!session.Start({pszLocale, path}))
        return shown;
    ModalDialogHook previousDialog = AfxSetModalDialogHook([&](CDialog& dlg) {
        auto* pOrder = qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_REPORT_ORDER)->GetWidget());
        EXPECT_FALSE(pOrder->accessibleName().isEmpty());
        // Moves down from the preselected entry: order 0 presses nothing, order 2 presses twice
        // and lands on the third entry.
        for (int n = 0; n < nOrder; ++n)
            QTest::keyClick(pOrder, Qt::Key_Down);
        QTest::mouseClick(dlg.GetDlgItem(IDOK)->GetWidget(), Qt::LeftButton);
    });
    PrintPreviewHook previousPreview = AfxSetPrintPreviewHook([&](const char* pszTitle, const char* pszHtml) {
        shown = {pszTitle, pszHtml};
    });
    session.MainFrame()->SendMessage(WM_COMMAND, ID_FILE_REPORT);
    session.Pump();
    AfxSetPrintPreviewHook(previousPreview);
    AfxSetModalDialogHook(previousDialog);
    return shown;
}

TEST(ReportTest, EachOrderShowsTheFilesAssignmentsInTheLanguageWithNamesEscaped) {
    struct Case {
        const char* locale;
        int order;
        std::vector<std::string> shown; // in this order
    } cases[] = {
        {"-l1033",
         0,
         {"<h1>Assignments of ", "/acme.lcf</h1>", "<h2>Licence: R&amp;D &lt;Labs&gt;</h2>", "<li>carol</li>",
          "<h2>Licence: Accounting</h2>", "<td>Ledger</td>", "<td>Stock</td>"}},
        {"-l1033", 1, {"<h2>Infobase: Ledger</h2>", "<li>R&amp;D &lt;Labs&gt;</li>", "<h2>Infobase: Stock</h2>"}},
        {"-l1033", 2, {"<h2>User: alice</h2>", "<li>Accounting</li>", "<h2>User: carol</h2>"}},
        {"-l1031", 2, {"<html lang=\"de\">", "<h1>Zuordnungen in ", "/acme.lcf</h1>", "<h2>Benutzer: alice</h2>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.order));
        AppSession session;
        // Alice is in both licences and Ledger belongs to both, so grouping by user or by infobase
        // has to gather rows from more than one licence. The first name holds an ampersand and
        // angle brackets to exercise the escaping.
        const std::string path = MakeControlFile(
            session.m_env.dir.path(), "acme.lcf",
            {{"R&D <Labs>", {"Ledger"}, {"carol", "alice"}}, {"Accounting", {"Ledger", "Stock"}, {"alice"}}});
        const Preview preview = ReportOf(session, path, c.locale, c.order);
        EXPECT_NE(preview.title.find("acme.lcf"), std::string::npos);
        size_t at = 0;
        for (const std::string& part : c.shown) {
            // Searching from the last match enforces the order of the fragments while ignoring
            // what lies between them. The heading is split in two for that reason: the temporary
            // folder's path stands between "Assignments of " and "/acme.lcf".
            const size_t found = preview.html.find(part, at);
            EXPECT_NE(found, std::string::npos) << part << "\n" << preview.html;
            // After a miss the position stays, so the remaining fragments are still looked for and
            // reported.
            at = found == std::string::npos ? at : found;
        }
        // The escaped fragments above could be present beside a raw copy elsewhere in the page;
        // this rules that out.
        EXPECT_EQ(preview.html.find("<Labs>"), std::string::npos);
        session.End();
    }
}

// The report dialog's other way out: the same rows as lcftool report --format csv, in a file the user names;
// a file that cannot be written is told and nothing else happens.
TEST(ReportTest, SaveAsCsvWritesWhatLcftoolWritesWhereTheUserChooses) {
    AppSession session;
    const std::string path =
        MakeControlFile(session.m_env.dir.path(), "acme.lcf", {{"Sales, North", {"Ledger"}, {"carol", "=alice"}}});
    ASSERT_TRUE(session.Start({"-l1031", path}));
    const std::string target = session.m_env.dir / "report.csv";
    // The folder is not created, so opening this file for writing fails.
    const std::string unwritable = session.m_env.dir / "no-such-folder/report.csv";
    // A report saved before, shared with the group: it is replaced whole and stays shared.
    std::ofstream(target, std::ios::binary) << "an older report\n";
    ::chmod(target.c_str(), 0640);
    bool bPreviewed = false;
    PrintPreviewHook previousPreview = AfxSetPrintPreviewHook([&](const char*, const char*) { bPreviewed = true; });
    // The failing path comes first, so the second round also shows that the command still works
    // after a failed save.
    for (const std::string& chosen : {unwritable, target}) {
        SCOPED_TRACE(chosen);
        std::vector<std::string> shown;
        ModalDialogHook previousDialog = AfxSetModalDialogHook([&](CDialog& dlg) {
            // The hook is called for both dialogs of one command. What the file dialog proposes is
            // noted before the choice is set: the control file's name with the extension csv, in
            // the control file's folder.
            if (auto* pFile = dynamic_cast<CFileDialog*>(&dlg)) {
                shown.push_back(std::string("file dialog ") + (pFile->m_bOpenFileDialog ? "open " : "save ") +
                                pFile->GetPathName().str() + " in " +
                                (pFile->m_ofn.lpstrInitialDir ? pFile->m_ofn.lpstrInitialDir : "?"));
                pFile->SetSelectedFiles({chosen});
                return;
            }
            shown.push_back("report dialog");
            QTest::mouseClick(dlg.GetDlgItem(IDC_REPORT_SAVECSV)->GetWidget(), Qt::LeftButton);
        });
        // The box count below must be that of this round alone.
        session.m_boxes.clear();
        session.MainFrame()->SendMessage(WM_COMMAND, ID_FILE_REPORT);
        session.Pump();
        AfxSetModalDialogHook(previousDialog);
        EXPECT_EQ(shown, (std::vector<std::string>{"report dialog",
                                                   "file dialog save acme.csv in " + session.m_env.dir.path()}));
        if (chosen == unwritable) {
            ASSERT_EQ(session.m_boxes.size(), 1u);
            EXPECT_NE(session.m_boxes[0].text.find(unwritable), std::string::npos) << session.m_boxes[0].text;
        } else {
            EXPECT_TRUE(session.m_boxes.empty());
        }
    }
    AfxSetPrintPreviewHook(previousPreview);
    EXPECT_FALSE(bPreviewed);
    session.End();

    std::ifstream saved(target, std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(saved)), {});
    // The dialog's order was left untouched, which is by licence, so the tool is asked for the
    // same grouping. The quotes keep the shell from splitting the path.
    const std::string command =
        std::string(TOLVANE_BIN_DIR) + "/lcftool report '" + path + "' --by licence --format csv";
    std::string expected;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            expected.append(buffer, n);
        pclose(pipe);
    }
    // If the tool could not be run, expected would be empty and could match an empty report; the
    // test stops here instead.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(csv, expected);
    // A name beginning with an equals sign would be taken for a formula by a spreadsheet, so it is
    // written with an apostrophe in front.
    EXPECT_NE(csv.find("'=alice"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file-type bits and leaves the permissions, which must still be the 0640
    // set before the save.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

} // namespace
