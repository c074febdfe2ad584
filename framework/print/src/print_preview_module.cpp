// The print preview dialog of a formatted document, from which the user prints it or saves it as PDF.
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLayout>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QString>
#include <QTextDocument>
#include <QTextFrame>
#include <QToolBar>
#include <QToolButton>

namespace {

// The document laid out on the printer itself, its font in points and its margins a length on paper: the
// pages are the same whatever the screen's scale, the preview's and the printout's alike. Lengths in a
// document are in the screen's logical pixels, which the layout scales to the printer's resolution.
void PrintDocument(QTextDocument& document, QPrinter* printer) {
    constexpr qreal kMarginInches = 2 / 2.54; // 2 cm, as the document's own print leaves
    constexpr qreal kFontPoints = 9;
    QFont font = document.defaultFont();
    if (font.pointSizeF() <= 0)
        font.setPointSizeF(kFontPoints);
    document.setDefaultFont(font);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal documentDpi = screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    document.documentLayout()->setPaintDevice(printer);
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(kMarginInches * documentDpi);
    document.rootFrame()->setFrameFormat(frame);
    document.setPageSize(QSizeF(printer->width(), printer->height()));
    document.print(printer);
}

// The toolbar's print action: the one Qt names "Print" in the preview's own words.
QAction* PrintAction(QPrintPreviewDialog& preview) {
    const QString text = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QAction* a : preview.findChildren<QAction*>())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Widens the preview as it is shown, by what its toolbar lacks, so that every button of the toolbar shows.
class WholeToolBar : public QObject {
public:
    explicit WholeToolBar(QDialog& dialog) : m_dialog(dialog) { dialog.installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_dialog && event->type() == QEvent::Show)
            if (auto* bar = m_dialog.findChild<QToolBar*>()) {
                if (m_dialog.layout())
                    m_dialog.layout()->activate();
                const int missing = bar->sizeHint().width() - bar->width();
                if (missing > 0)
                    m_dialog.resize(m_dialog.width() + missing, m_dialog.height());
            }
        return false;
    }

private:
    QDialog& m_dialog;
};

} // namespace

// Called by the framework by this name; the texts are UTF-8 and never null. The window title comes ready
// for Qt (a "[*]" of the name doubled, so that it shows as it stands), the document's name as it stands, the
// page number field's name in the user's language.
extern "C" __attribute__((visibility("default"))) void AfxShowPrintPreview(QWidget* pParent, const char* pszWindowTitle,
                                                                           const char* pszDocName,
                                                                           const char* pszPageName,
                                                                           const char* pszHtml) {
    QTextDocument document;
    document.setHtml(QString::fromUtf8(pszHtml));
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromUtf8(pszDocName));
    QPrintPreviewDialog preview(&printer, pParent);
    preview.setWindowTitle(QString::fromUtf8(pszWindowTitle));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&document](QPrinter* target) { PrintDocument(document, target); });
    // Without a mouse: Ctrl+P prints, and Tab reaches every button of the toolbar as it reaches the fields.
    if (QAction* print = PrintAction(preview)) {
        print->setShortcut(QKeySequence::Print);
        print->setShortcutContext(Qt::WindowShortcut);
        print->setToolTip(print->text() + QLatin1String(" (") + print->shortcut().toString(QKeySequence::NativeText) +
                          QLatin1Char(')'));
    }
    // The preview is wide enough for its whole toolbar: no command hides behind the overflow button, which
    // carries no name of its own and is left out of the Tab cycle.
    WholeToolBar wholeToolBar(preview);
    for (QToolButton* button : preview.findChildren<QToolButton*>())
        if (button->defaultAction())
            button->setFocusPolicy(Qt::TabFocus);
    // The pages, where the preview opens with the focus, are one stop named by the document they show: the
    // preview widget hands its focus to its view of the pages.
    for (QPrintPreviewWidget* widget : preview.findChildren<QPrintPreviewWidget*>())
        if (auto* pages = widget->findChild<QGraphicsView*>()) {
            pages->setAccessibleName(QString::fromUtf8(pszDocName));
            widget->setFocusProxy(pages);
        }
    // The toolbar's one line edit of its own (the zoom's belongs to its combo box) is the page number field.
    for (QToolBar* bar : preview.findChildren<QToolBar*>())
        for (QLineEdit* edit : bar->findChildren<QLineEdit*>())
            if (!qobject_cast<QComboBox*>(edit->parentWidget()))
                edit->setAccessibleName(QString::fromUtf8(pszPageName));
    preview.exec();
}
