// File > Report: the order asked for in a dialog, the assignments of the active file shown in the print
// preview in the user-interface language, every name from the file escaped.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "app_session.h"
#include "cdialog.h"
#include "control_files.h"
#include "mainfrm.h"
#include "printpreview.h"
#include "resource.h"

namespace {

// Both strings stay empty when the start fails or no preview is shown, so the caller's searches
// then fail.
struct Preview {
    std::string title, html;
};

// Starts the program on the file in a language, gives File > Report and answers its dialog with the order.
Preview ReportOf(AppSession& session, const std::string& path, const char* pszLocale, int nOrder) {
    Preview shown;
    if (!session.Start({pszLocale, path}))
        return shown;
    // Both hooks must be in place before the command is sent, since the dialog is answered and the
    // preview caught while it is handled.
    ModalDialogHook previousDialog = AfxSetModalDialogHook([&](CDialog& dlg) {
        auto* pOrder = qobject_cast<QComboBox*>(dlg.GetDlgItem(IDC_REPORT_ORDER)->GetWidget());
        EXPECT_FALSE(pOrder->accessibleName().isEmpty());
        // Each Down key moves one entry on from the one selected when the dialog opens, so an
        // nOrder of 2 ends two entries below it.
        for (int n = 0; n < nOrder; ++n)
            QTest::keyClick(pOrder, Qt::Key_Down);
        QTest::mouseClick(dlg.GetDlgItem(IDOK)->GetWidget(), Qt::LeftButton);
    });
    PrintPreviewHook previousPreview = AfxSetPrintPreviewHook([&](const char* pszTitle, const char* pszHtml) {
        // The texts are copied into strings, so they no longer depend on the pointers once the
        // hook returns.
        shown = {pszTitle, pszHtml};
    });
    session.MainFrame()->SendMessage(WM_COMMAND, ID_FILE_REPORT);
    session.Pump();
    // The hooks capture locals of this function by reference, so they are taken out before it
    // returns.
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
        // The first licence's name holds "&", "<" and ">", the characters that HTML needs escaped.
        const std::string path = MakeControlFile(
            session.m_env.dir.path(), "acme.lcf",
            {{"R&D <Labs>", {"Ledger"}, {"carol", "alice"}}, {"Accounting", {"Ledger", "Stock"}, {"alice"}}});
        const Preview preview = ReportOf(session, path, c.locale, c.order);
        EXPECT_NE(preview.title.find("acme.lcf"), std::string::npos);
        // Each search starts where the last match began, so a part found only earlier in the page
        // counts as missing. A missing part leaves the position alone, and the later parts are
        // still checked.
        size_t at = 0;
        for (const std::string& part : c.shown) {
            const size_t found = preview.html.find(part, at);
            EXPECT_NE(found, std::string::npos) << part << "\n" << preview.html;
            at = found == std::string::npos ? at : found;
        }
        // The escaped form "&lt;Labs&gt;" does not contain this text, so a match means that a name
        // went in raw somewhere.
        EXPECT_EQ(preview.html.find("<Labs>"), std::string::npos);
        session.End();
    }
}

} // namespace
