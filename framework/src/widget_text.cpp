// The window text of each kind of widget, kept exactly as the program set it.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTextDocument>
#include <QVariant>
#include <QWidget>

#include "afx_bridge.h"
#include "control_factory.h"

namespace {
// Setting a text stores the caller's string in a dynamic property beside what the widget displays,
// because the display may differ: a label can lose its mnemonic mark and a title gets its
// placeholders doubled. Edit controls and combo boxes are handled first and bypass that property.
// A label can also lend its text as accessible name to another widget, whether the text or the
// link is set first.
const char kRawText[] = "afxWindowText";

// Static texts: a label with a buddy shows its mnemonic the way Qt does; one without shows plain text.
constexpr char kNamesControl[] = "afxNamesControl";

// The text a label shows, without the mark of its mnemonic.
QString ShownLabelText(const QLabel* label, const QString& text) {
    return label->property("afxNoPrefix").toBool() ? text : AfxStripMnemonic(text);
}

void SetLabelText(QLabel* label, const QString& text) {
    label->setProperty(kRawText, text);
    if (label->property("afxNoPrefix").toBool())
        label->setText(text);
    else
        label->setText(label->buddy() ? text : AfxStripMnemonic(text));
    if (auto* named = qobject_cast<QWidget*>(label->property(kNamesControl).value<QObject*>()))
        named->setAccessibleName(ShownLabelText(label, text));
}
} // namespace

void AfxNameByLabel(QLabel* pLabel, QWidget* pWidget) {
    pLabel->setProperty(kNamesControl, QVariant::fromValue<QObject*>(pWidget));
    pWidget->setAccessibleName(ShownLabelText(pLabel, pLabel->property(kRawText).toString()));
}

QString AfxPlainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaping makes the markup show literally, as in "<b>x</b>", while the paragraph's pre style
    // keeps spaces and line breaks.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString AfxPlainWindowTitle(const QString& text) {
    QString title = text;
    // Qt takes a single "[*]" as the modified marker and a doubled one as literal text, so "a[*]"
    // becomes "a[*][*]".
    return title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

CString AfxGetWidgetText(QWidget* w) {
    if (!w)
        return CString();
    if (CString text; AfxGetEditText(w, text))
        return text;
    if (auto* c = qobject_cast<QComboBox*>(w))
        return AfxC(c->currentText());
    // Read before the widget's own text, so a label showing "Name" still returns "&Name". A text
    // set to empty is valid too and returns empty.
    QVariant raw = w->property(kRawText);
    if (raw.isValid())
        return AfxC(raw.toString());
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return AfxC(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return AfxC(g->title());
    if (auto* l = qobject_cast<QLabel*>(w))
        return AfxC(l->text());
    return AfxC(w->windowTitle().replace(QLatin1String("[*][*]"), QLatin1String("[*]")));
}

void AfxSetWidgetText(QWidget* w, const char* pszText) {
    if (!w)
        return;
    if (AfxSetEditText(w, pszText))
        return;
    QString text = AfxQ(pszText);
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable())
            c->setEditText(text);
        // A combo box that is not editable ignores the text.
        return;
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        SetLabelText(l, text);
        return;
    }
    w->setProperty(kRawText, text);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
        // The flag marks a name taken from the text, so later texts update it; a name given
        // elsewhere beforehand is kept.
        if (b->accessibleName().isEmpty() || b->property("afxNameFromText").toBool()) {
            b->setAccessibleName(AfxStripMnemonic(text));
            b->setProperty("afxNameFromText", true);
        }
        return;
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(text);
        return;
    }
    w->setWindowTitle(AfxPlainWindowTitle(text));
}
