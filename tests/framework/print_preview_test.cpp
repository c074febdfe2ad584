// The print preview comes from its module beside the program, loaded when a preview is first shown.
#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <set>

#include "framework_fixture.h"
#include "printpreview.h"

class PrintPreviewTest : public FrameworkTest {};

TEST_F(PrintPreviewTest, ThePreviewIsLoadedOnFirstUseAndShowsTheDocumentUnderItsTitleAsItStands) {
    CMDIFrameWnd* main = MakeMainFrame();
    // The first preview loads the module, the second uses it; the title is a file's name, shown as it stands.
    const char* const titles[] = {"Licences of sample.lcf", "Licences of acme[*] <b>draft</b>.lcf"};
    std::vector<std::string> shown;
    for (const char* title : titles) {
        // Closes the preview once it runs modally.
        QTimer::singleShot(0, [&shown]() {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(dialog);
                shown.push_back(accessible ? accessible->text(QAccessible::Name).toStdString() : "");
                dialog->reject();
            }
        });
        AfxPrintPreviewHtml(main, title, "<h1>Licences</h1><p>Sales</p>");
    }
    EXPECT_EQ(shown, std::vector<std::string>(std::begin(titles), std::end(titles)));
}

// Without a mouse: Tab goes round every button of the preview's toolbar (none hidden behind its overflow
// button), the pages and the page number field are named for screen readers, and Ctrl+P starts printing (the print
// dialog, or the file dialog of a PDF printer, comes up over the preview).
TEST_F(PrintPreviewTest, TabReachesEveryButtonAndCtrlPPrints) {
    CMDIFrameWnd* main = MakeMainFrame();
    std::set<QToolButton*> buttons, reached;
    std::string pagesName, pageFieldName;
    bool bPrintAsked = false;
    QTimer::singleShot(0, [&]() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (QToolButton* b : dialog->findChildren<QToolButton*>())
            if (b->isVisible() && b->isEnabled() && b->defaultAction()) // another page: disabled with one page
                buttons.insert(b);
        QApplication::setActiveWindow(dialog);
        // The preview opens on its pages, named by their document.
        if (QWidget* pages = dialog->focusWidget())
            pagesName = QAccessible::queryAccessibleInterface(pages)->text(QAccessible::Name).toStdString();
        for (int i = 0; i < 100 && reached.size() < buttons.size(); ++i) {
            QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
            QTest::keyClick(focus, Qt::Key_Tab);
            if (auto* b = qobject_cast<QToolButton*>(dialog->focusWidget()))
                reached.insert(b);
            if (auto* e = qobject_cast<QLineEdit*>(dialog->focusWidget());
                e && !qobject_cast<QComboBox*>(e->parentWidget()))
                pageFieldName = QAccessible::queryAccessibleInterface(e)->text(QAccessible::Name).toStdString();
        }
        // The print step's own dialog is cancelled once it shows.
        QTimer::singleShot(0, [&, dialog]() {
            QWidget* top = QApplication::activeModalWidget();
            bPrintAsked = top && top != dialog;
            if (auto* d = qobject_cast<QDialog*>(top); d && d != dialog)
                d->reject();
        });
        QTest::keyClick(dialog, Qt::Key_P, Qt::ControlModifier);
        dialog->reject();
    });
    AfxPrintPreviewHtml(main, "Licences", "<h1>Licences</h1><p>Sales</p>");
    EXPECT_GE(buttons.size(), 7u);
    EXPECT_EQ(reached, buttons);
    EXPECT_EQ(pagesName, "Licences");
    EXPECT_EQ(pageFieldName, "Page"); // Qt's own preview leaves it without a name
    EXPECT_TRUE(bPrintAsked);
}
