#include "printpreview.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

#include "afx_bridge.h"
#include "cwnd.h"

namespace {
PrintPreviewHook s_hook;
} // namespace

PrintPreviewHook AfxSetPrintPreviewHook(PrintPreviewHook hook) {
    PrintPreviewHook previous = std::move(s_hook);
    s_hook = std::move(hook);
    return previous;
}

void AfxPrintPreviewHtml(CWnd* pParent, const char* pszTitle, const char* pszHtml) {
    if (s_hook) {
        s_hook(pszTitle ? pszTitle : "", pszHtml ? pszHtml : "");
        return;
    }
    QTextDocument document;
    document.setHtml(AfxQ(pszHtml));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(AfxQ(pszTitle));
    QWidget* parent = pParent && pParent->GetWidget() ? pParent->GetWidget()->window() : nullptr;
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(AfxQ(pszTitle));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&document](QPrinter* target) { document.print(target); });
    preview.exec();
}
