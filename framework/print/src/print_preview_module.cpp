// The print preview dialog of a formatted document, from which the user prints it or saves it as PDF.
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QString>
#include <QTextDocument>

// Called by the framework by this name; the texts are UTF-8 and never null.
extern "C" __attribute__((visibility("default"))) void AfxShowPrintPreview(QWidget* pParent, const char* pszTitle,
                                                                           const char* pszHtml) {
    QTextDocument document;
    document.setHtml(QString::fromUtf8(pszHtml));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromUtf8(pszTitle));
    QPrintPreviewDialog preview(&printer, pParent);
    preview.setWindowTitle(QString::fromUtf8(pszTitle));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&document](QPrinter* target) { document.print(target); });
    preview.exec();
}
