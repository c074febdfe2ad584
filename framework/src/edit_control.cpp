// Edit controls: single-line on QLineEdit, multi-line on QPlainTextEdit, with the system edit's messages.
#include <QCompleter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QValidator>

#include "afx_bridge.h"
#include "afxctrls.h"
#include "control_factory.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

namespace {

const char kLimit[] = "afxLimitText";
const UINT kDefaultLimit = 30000;

UINT LimitOf(QWidget* w) {
    QVariant v = w->property(kLimit);
    return v.isValid() ? v.toUInt() : kDefaultLimit;
}

// The bytes of a multi-line edit's text as the program reads it: every line break is "\r\n".
UINT PlainBytes(const QString& s) {
    return UINT(s.toUtf8().size() + s.count(u'\n'));
}

// The longest prefix of a multi-line text that fits, counted as PlainBytes, cut between characters.
QString FitPlainBytes(const QString& s, UINT maxBytes) {
    UINT used = 0;
    qsizetype end = 0;
    while (end < s.size()) {
        const qsizetype next = (s[end].isHighSurrogate() && end + 1 < s.size()) ? end + 2 : end + 1;
        const UINT bytes = s[end] == u'\n' ? 2 : UINT(s.mid(end, next - end).toUtf8().size());
        if (used + bytes > maxBytes)
            break;
        used += bytes;
        end = next;
    }
    return s.left(end);
}

// Character index of a byte offset into the UTF-8 form of a text, and back.
int CharIndexOfByte(const QString& s, int byteOffset) {
    if (byteOffset < 0)
        return int(s.size());
    QByteArray u = s.toUtf8();
    byteOffset = std::min<int>(byteOffset, int(u.size()));
    return int(QString::fromUtf8(u.left(byteOffset)).size());
}
int ByteOfCharIndex(const QString& s, int index) {
    return int(s.left(index).toUtf8().size());
}

// Refuses a change that would make the text longer than the limit, counted in UTF-8 bytes. The program's
// own texts are not cut (Qt validates them too, but does not undo them).
class ByteLimitValidator : public QValidator {
public:
    explicit ByteLimitValidator(QWidget* edit) : QValidator(edit), m_edit(edit) {}
    State validate(QString& input, int&) const override {
        return UINT(input.toUtf8().size()) <= LimitOf(m_edit) ? Acceptable : Invalid;
    }

private:
    QWidget* m_edit;
};

class AfxLineEdit : public QLineEdit {
public:
    explicit AfxLineEdit(QWidget* parent) : QLineEdit(parent) { setValidator(new ByteLimitValidator(this)); }

protected:
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        AfxCommandParent(AfxHandleOf(this), EN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        AfxCommandParent(AfxHandleOf(this), EN_KILLFOCUS);
    }
};

class AfxPlainEdit : public QPlainTextEdit {
public:
    explicit AfxPlainEdit(QWidget* parent) : QPlainTextEdit(parent) {
        connect(this, &QPlainTextEdit::textChanged, [this]() {
            if (m_fixing)
                return;
            QString text = toPlainText();
            UINT limit = LimitOf(this);
            if (PlainBytes(text) <= limit || PlainBytes(m_last) > limit) {
                m_last = text;
                return;
            }
            m_fixing = true;
            int cursor = textCursor().position();
            QString fixed = FitPlainBytes(text, limit);
            setPlainText(fixed);
            QTextCursor c = textCursor();
            c.setPosition(std::min<int>(cursor, int(fixed.size())));
            setTextCursor(c);
            m_last = fixed;
            m_fixing = false;
        });
    }
    void SetProgramText(const QString& s) { m_last = s; }

protected:
    void focusInEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusInEvent(e);
        AfxCommandParent(AfxHandleOf(this), EN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusOutEvent(e);
        AfxCommandParent(AfxHandleOf(this), EN_KILLFOCUS);
    }

private:
    QString m_last;
    bool m_fixing = false;
};

bool EditProc(QWidget* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    auto* line = qobject_cast<QLineEdit*>(w);
    auto* plain = qobject_cast<QPlainTextEdit*>(w);
    if (!line && !plain)
        return false;
    result = 0;
    switch (message) {
    case WM_COPY:
        line ? line->copy() : plain->copy();
        return true;
    case WM_CUT:
        if (!(line ? line->isReadOnly() : plain->isReadOnly()))
            line ? line->cut() : plain->cut();
        return true;
    case WM_PASTE:
        if (!(line ? line->isReadOnly() : plain->isReadOnly()))
            line ? line->paste() : plain->paste();
        return true;
    case WM_CLEAR:
        if (line)
            line->del();
        else
            plain->textCursor().removeSelectedText();
        return true;
    case WM_UNDO:
    case EM_UNDO:
        line ? line->undo() : plain->undo();
        result = TRUE;
        return true;
    case EM_CANUNDO:
        result = line ? line->isUndoAvailable() : plain->document()->isUndoAvailable();
        return true;
    case EM_LIMITTEXT:
        w->setProperty(kLimit, wParam ? UINT(wParam) : 0x7FFFFFFEu);
        return true;
    case EM_GETLIMITTEXT:
        result = LRESULT(LimitOf(w));
        return true;
    case EM_SETREADONLY:
        line ? line->setReadOnly(wParam != 0) : plain->setReadOnly(wParam != 0);
        result = TRUE;
        return true;
    case EM_SETPASSWORDCHAR:
        if (line)
            line->setEchoMode(wParam ? QLineEdit::Password : QLineEdit::Normal);
        return true;
    case EM_SETSEL: {
        int start = int(intptr_t(wParam)), end = int(lParam);
        if (line) {
            QString t = line->text();
            if (start < 0) {
                line->deselect();
                return true;
            }
            int a = CharIndexOfByte(t, start), b = CharIndexOfByte(t, end);
            line->setSelection(a, b - a);
        } else {
            QString t = plain->toPlainText();
            QTextCursor c = plain->textCursor();
            if (start < 0) {
                c.clearSelection();
            } else {
                c.setPosition(CharIndexOfByte(t, start));
                c.setPosition(CharIndexOfByte(t, end), QTextCursor::KeepAnchor);
            }
            plain->setTextCursor(c);
        }
        return true;
    }
    case EM_GETSEL: {
        int a = 0, b = 0;
        if (line) {
            QString t = line->text();
            a = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
            b = line->hasSelectedText() ? int(line->selectionEnd()) : a;
            a = ByteOfCharIndex(t, a);
            b = ByteOfCharIndex(t, b);
        } else {
            QTextCursor c = plain->textCursor();
            QString t = plain->toPlainText();
            a = ByteOfCharIndex(t, c.selectionStart());
            b = ByteOfCharIndex(t, c.selectionEnd());
        }
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = DWORD(a);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = DWORD(b);
        result = LRESULT(MAKELONG(WORD(a), WORD(b)));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

QWidget* AfxCreateEditWidget(QWidget* parent, DWORD style) {
    static bool s_registered = (AfxRegisterClassProc("Edit", &EditProc), true);
    (void)s_registered;
    if (style & ES_MULTILINE) {
        auto* e = new AfxPlainEdit(parent);
        e->setReadOnly(style & ES_READONLY);
        e->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        e->setTabChangesFocus(true);
        return e;
    }
    auto* e = new AfxLineEdit(parent);
    e->setReadOnly(style & ES_READONLY);
    if (style & ES_PASSWORD)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

void AfxSetEditCompletions(CWnd* pEdit, const std::vector<CString>& completions) {
    auto* line = pEdit ? qobject_cast<QLineEdit*>(pEdit->GetWidget()) : nullptr;
    if (!line)
        return;
    if (QCompleter* old = line->completer()) {
        line->setCompleter(nullptr);
        old->deleteLater();
    }
    if (completions.empty())
        return;
    QStringList texts;
    texts.reserve(qsizetype(completions.size()));
    for (const CString& s : completions)
        texts.append(AfxQ(s));
    texts.sort(Qt::CaseInsensitive);
    auto* completer = new QCompleter(texts, line);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    line->setCompleter(completer);
}

void AfxConnectEditNotifications(QWidget* w, HWND h) {
    if (auto* line = qobject_cast<QLineEdit*>(w))
        QObject::connect(line, &QLineEdit::textChanged, [h]() { AfxCommandParent(h, EN_CHANGE); });
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        QObject::connect(plain, &QPlainTextEdit::textChanged, [h]() { AfxCommandParent(h, EN_CHANGE); });
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!pParentWnd)
        return FALSE;
    QWidget* w = AfxCreateEditWidget(AfxChildContainer(pParentWnd), dwStyle);
    AttachNewWidget(w, pParentWnd, nID, "Edit", dwStyle);
    AfxConnectEditNotifications(w, m_hWnd);
    MoveWindow(&rect, FALSE);
    if (dwStyle & WS_VISIBLE)
        w->show();
    return TRUE;
}
