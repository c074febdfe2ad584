// The print preview comes from its module beside the program, loaded when a preview is first shown.
#include <QDialog>
#include <QTimer>

#include "framework_fixture.h"
#include "printpreview.h"

class PrintPreviewTest : public FrameworkTest {};

TEST_F(PrintPreviewTest, ThePreviewIsLoadedOnFirstUseAndShowsTheDocumentUnderItsTitle) {
    CMDIFrameWnd* main = MakeMainFrame();
    std::vector<std::string> shown;
    for (int k = 0; k < 2; ++k) {
        // Closes the preview once it runs modally; a second preview uses the module already loaded.
        QTimer::singleShot(0, [&shown]() {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown.push_back(dialog->windowTitle().toStdString());
                dialog->reject();
            }
        });
        AfxPrintPreviewHtml(main, "Licences of sample.lcf", "<h1>Licences</h1><p>Sales</p>");
    }
    EXPECT_EQ(shown, std::vector<std::string>(2, "Licences of sample.lcf"));
}
