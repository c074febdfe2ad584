// The print preview dialog of a formatted document, from which the user prints it or saves it as PDF.
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QString>
#include <QTextDocument>

// Called by the framework by this name; the texts are UTF-8 and never null. The window title comes ready
// for Qt (a "[*]" of the name doubled, so that it shows as it stands), the document's name as it stands.
extern "C" __attribute__((visibility("default"))) void
AfxShowPrintPreview(QWidget* pParent, const char* pszWindowTitle, const char* pszDocName, const char* pszHtml) {
    QTextDocument document;
    document.setHtml(QString::fromUtf8(pszHtml));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromUtf8(pszDocName));
    QPrintPreviewDialog preview(&printer, pParent);
    preview.setWindowTitle(QString::fromUtf8(pszWindowTitle));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&document](QPrinter* target) { document.print(target); });
    preview.exec();
}
