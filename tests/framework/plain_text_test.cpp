// Texts that come from data (names, paths) are shown as they stand, never taken as markup.
#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "framework_fixture.h"

namespace {

const char kMarkup[] = "<h1 style=\"color:red\">Licence expired</h1> &amp; call 555";

class PlainTextTest : public FrameworkTest {};

TEST_F(PlainTextTest, AMessageBoxShowsANameWithMarkupAsItStands) {
    MakeMainFrame();
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    // The real box, not the test hook: what it shows is what is checked; Escape closes it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        format = box->textFormat();
        shown = box->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    AfxMessageBox((std::string("Cannot open ") + kMarkup).c_str(), MB_OK);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown.toStdString(), std::string("Cannot open ") + kMarkup);
}

TEST_F(PlainTextTest, AStatusBarPaneShowsANameWithMarkupAsItStands) {
    CFrameWnd* main = MakeMainFrame();
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(main));
    const UINT ids[] = {0};
    ASSERT_TRUE(bar.SetIndicators(ids, 1));
    ASSERT_TRUE(bar.SetPaneText(0, kMarkup));
    auto* pane = main->GetWidget()->findChild<QLabel*>("pane0");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->textFormat(), Qt::PlainText);
    EXPECT_EQ(pane->text().toStdString(), kMarkup);
}

// "[*]" in a title is Qt's mark for a modified window: a file name holding it is shown, and read out, as it is.
TEST_F(PlainTextTest, AWindowTitleShowsANameWithTheModifiedMarkAsItStands) {
    CFrameWnd* main = MakeMainFrame();
    const char title[] = "acme[*] <b>draft</b>.lcf";
    main->SetWindowText(title);
    main->GetWidget()->setWindowModified(true);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(main->GetWidget());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), title);
    CString text;
    main->GetWindowText(text);
    EXPECT_EQ(text.str(), title);
}

} // namespace
