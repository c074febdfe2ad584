// The about box and the language of the toolkit's own dialogs. The about box shows the program's title,
// and the product version and legal notice from the English table of the executable's version block (this
// test program carries one with an ampersand, and a German table too).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

#include "aboutdlg.h"
#include "app_session.h"
#include "mainfrm.h"
#include "resource.h"

namespace {

// What a static text shows: with a buddy Qt draws "&&" as "&" and a single "&" as the mnemonic's underline.
std::string LabelShown(CDialog& dlg, int nID) {
    auto* pLabel = qobject_cast<QLabel*>(dlg.GetDlgItem(nID)->GetWidget());
    if (!pLabel)
        return "(no label)";
    const QString text = pLabel->text();
    if (!pLabel->buddy())
        return text.toStdString();
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && ++i >= text.size())
            break;
        shown += text[i];
    }
    return shown.toStdString();
}

TEST(AboutBox, ShowsTheTitleTheVersionAndTheNoticeWithItsAmpersandsLiterally) {
    AppSession session;
    ASSERT_TRUE(session.Start());
    std::string title, version, notice;
    ModalDialogHook previous = AfxSetModalDialogHook([&](CDialog& dlg) {
        EXPECT_EQ(dlg.m_nIDTemplate, UINT(IDD_ABOUTBOX));
        title = LabelShown(dlg, IDC_ABOUT_TITLE);
        version = LabelShown(dlg, IDC_ABOUT_VERSION);
        notice = LabelShown(dlg, IDC_ABOUT_COPYRIGHT);
        dlg.EndDialog(IDOK);
    });
    session.MainFrame()->SendMessage(WM_COMMAND, ID_APP_ABOUT);
    AfxSetModalDialogHook(previous);

    CString strTitle;
    strTitle.LoadString(IDR_MAINFRAME);
    EXPECT_EQ(title, strTitle.str());
    EXPECT_EQ(version, "9.8.7-test");
    EXPECT_EQ(notice, "© Smith & Jones && Sons") << "not a mnemonic";
}

TEST(AboutBox, AFileWithoutAVersionBlockLeavesTheTextsAsTheyAre) {
    AppSession session;
    ASSERT_TRUE(session.Start());
    std::string version, notice;
    CAboutDlg dlg;
    ModalDialogHook previous = AfxSetModalDialogHook([&](CDialog& d) {
        d.SetDlgItemText(IDC_ABOUT_VERSION, "version before");
        d.SetDlgItemText(IDC_ABOUT_COPYRIGHT, "notice before");
        static_cast<CAboutDlg&>(d).ExtractVersionInfo("/dev/null");
        static_cast<CAboutDlg&>(d).ExtractVersionInfo("/no/such/file");
        version = LabelShown(d, IDC_ABOUT_VERSION);
        notice = LabelShown(d, IDC_ABOUT_COPYRIGHT);
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
    AfxSetModalDialogHook(previous);
    EXPECT_EQ(version, "version before");
    EXPECT_EQ(notice, "notice before");
}

} // namespace

// The toolkit's own dialogs, the add-infobase command's file dialog among them, follow the resources' language.
TEST(ToolkitLanguage, FollowsTheLanguageOfTheResourceLibrary) {
    const struct {
        const char* option;
        const char* cancel;
    } rows[] = {{"-l1031", "Abbrechen"}, {"-l1033", "Cancel"}};
    for (const auto& row : rows) {
        AppSession session;
        ASSERT_TRUE(session.Start({row.option}));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), row.cancel) << row.option;
        session.End();
    }
}
