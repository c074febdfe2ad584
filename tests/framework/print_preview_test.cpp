// The print preview comes from its module beside the program, loaded when a preview is first shown.
#include <QAccessible>
#include <QDialog>
#include <QTimer>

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
