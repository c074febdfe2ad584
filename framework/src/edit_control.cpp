// Edit controls: single-line on QLineEdit, multi-line on QPlainTextEdit, with the system edit's messages.
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QValidator>

#include <algorithm>
#include <vector>

#include "afx_bridge.h"
#include "afxctrls.h"
#include "control_factory.h"

// Implements edit controls on two Qt widgets and translates the system edit's messages into calls
// on them. CEdit::Create makes the widget, attaches it to a window handle and then connects change
// notifications to the parent; EditProc answers the messages sent to it afterwards. The text limit
// lives as a property on the widget, where the message handler writes it and both kinds of edit
// read it. Limits and selection offsets are in UTF-8 bytes while Qt counts UTF-16 units, so
// helpers convert between the two.
IMPLEMENT_DYNAMIC(CEdit, CWnd)

namespace {

const char kLimit[] = "afxLimitText";
const UINT kDefaultLimit = 30000;

UINT LimitOf(const QWidget* w) {
    QVariant v = w->property(kLimit);
    return v.isValid() ? v.toUInt() : kDefaultLimit;
}

// The UTF-8 bytes of one character of a text, a surrogate pair counting once.
int CharBytes(QStringView s, qsizetype i) {
    const char16_t c = s[i].unicode();
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode()))
        return 4;
    return QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(s[i - 1].unicode()) ? 0 : 3;
}
qsizetype Utf8Bytes(QStringView s) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i)
        n += CharBytes(s, i);
    return n;
}

// The number of characters at the start of an inserted text that fit `room` bytes, cut between characters;
// `bytesOf` gives the bytes a character at an index takes.
template <class BytesOf> qsizetype FittingPrefix(QStringView s, qsizetype room, BytesOf bytesOf) {
    qsizetype used = 0, end = 0;
    while (end < s.size()) {
        const qsizetype next = (s[end].isHighSurrogate() && end + 1 < s.size()) ? end + 2 : end + 1;
        qsizetype bytes = 0;
        for (qsizetype i = end; i < next; ++i)
            bytes += bytesOf(i);
        if (used + bytes > room)
            break;
        used += bytes;
        end = next;
    }
    return end;
}

// Character index of a byte offset into the UTF-8 form of a text, and back.
int CharIndexOfByte(const QString& s, int byteOffset) {
    // A negative offset means the end of the text, which is how EM_SETSEL with 0 and -1 selects
    // everything.
    if (byteOffset < 0)
        return int(s.size());
    QByteArray u = s.toUtf8();
    // Offsets past the end are clamped to it. In "é1", byte 2 gives index 1, since "é" takes two
    // bytes.
    byteOffset = std::min<int>(byteOffset, int(u.size()));
    return int(QString::fromUtf8(u.left(byteOffset)).size());
}
int ByteOfCharIndex(const QString& s, int index) {
    return int(s.left(index).toUtf8().size());
}

class AfxLineEdit;

// Lets a change through when the text fits the limit (counted in UTF-8 bytes), when it only removes text, or
// when the program sets it (the program's own texts are never cut). An insertion that does not fit is
// refused and handed to the edit, which then inserts the part that fits.
class ByteLimitValidator : public QValidator {
public:
    ByteLimitValidator(AfxLineEdit* edit, QObject* parent) : QValidator(parent), m_edit(edit) {}
    State validate(QString& input, int&) const override;

private:
    AfxLineEdit* m_edit;
};

// A single-line edit. The edit limit acts as the system's does: an insertion (typed, pasted or dropped) is
// cut to the room left, at a character boundary, wherever the caret is; what the field holds is never removed
// to make room. Qt refuses the whole insertion first (and so keeps its undo history whole), then the edit
// inserts what fits in its place, once the event or slot that inserted is done.
class AfxLineEdit : public QLineEdit {
public:
    explicit AfxLineEdit(QWidget* parent) : QLineEdit(parent) {
        setValidator(new ByteLimitValidator(this, this));
        // Any change but the program's own (typing, a completion taken) makes the shown text the edit's text.
        connect(this, &QLineEdit::textChanged, [this](const QString& s) {
            m_accepted = s;
            if (!m_bSetting)
                m_bProgramText = false;
        });
    }

    // The program's text, never cut by the limit and read back byte for byte until the user changes it. A
    // password edit keeps no copy of its own. As in the system's edit, the caret goes to the start, so that
    // a text longer than the field shows its beginning.
    void SetProgramText(const char* psz) {
        m_bSetting = true;
        setText(AfxQ(psz));
        setCursorPosition(0);
        m_bSetting = false;
        m_bProgramText = echoMode() == QLineEdit::Normal;
        m_programText = m_bProgramText && psz ? psz : "";
    }
    CString StoredText() const { return m_bProgramText ? CString(m_programText) : AfxC(text()); }

    bool Fits(const QString& input) const { return m_bSetting || Utf8Bytes(input) <= qsizetype(LimitOf(this)); }
    // Whether `input` is the accepted text with a part of it taken out.
    bool OnlyRemoves(const QString& input) const {
        if (input.size() > m_accepted.size())
            return false;
        qsizetype head = 0;
        while (head < input.size() && input[head] == m_accepted[head])
            ++head;
        return QStringView(m_accepted).right(input.size() - head) == QStringView(input).mid(head);
    }
    void Refuse(const QString& input) {
        if (m_bInserting)
            return; // what fits was measured to fit: nothing to hand on again
        if (!m_bRefused)
            QTimer::singleShot(0, this, [this]() { InsertWhatFits(); });
        m_refused = input;
        m_bRefused = true;
    }
    // After a refused insertion Qt has put back the text and selection from before it: the insertion is what
    // the refused text holds between the part before the selection and the part after it.
    void InsertWhatFits() {
        if (!m_bRefused)
            return;
        m_bRefused = false;
        const QString refused = std::move(m_refused);
        if (isReadOnly())
            return;
        const QString now = text();
        const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
        const qsizetype length = hasSelectedText() ? selectedText().size() : 0;
        const QStringView head = QStringView(now).left(start), tail = QStringView(now).mid(start + length);
        if (refused.size() < head.size() + tail.size() || !refused.startsWith(head) || !refused.endsWith(tail))
            return;
        const QStringView insertion = QStringView(refused).mid(head.size(), refused.size() - head.size() - tail.size());
        const qsizetype room = qsizetype(LimitOf(this)) - Utf8Bytes(head) - Utf8Bytes(tail);
        const qsizetype keep = FittingPrefix(insertion, room, [&](qsizetype i) { return CharBytes(insertion, i); });
        if (keep > 0) {
            m_bInserting = true;
            insert(insertion.left(keep).toString());
            m_bInserting = false;
        }
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::DeferredDelete)
            return QLineEdit::event(e); // deletes the edit: nothing of it may be touched after
        const bool bResult = QLineEdit::event(e);
        InsertWhatFits();
        return bResult;
    }
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        AfxCommandParent(AfxHandleOf(this), EN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        AfxCommandParent(AfxHandleOf(this), EN_KILLFOCUS);
    }

private:
    QString m_accepted;
    QString m_refused;
    bool m_bRefused = false;
    bool m_bInserting = false;
    bool m_bSetting = false;
    std::string m_programText;
    bool m_bProgramText = false;
};

QValidator::State ByteLimitValidator::validate(QString& input, int&) const {
    if (m_edit->Fits(input) || m_edit->OnlyRemoves(input))
        return Acceptable;
    m_edit->Refuse(input);
    return Invalid;
}

// Whether a character of the document's raw text ends a block.
bool IsBlockEnd(QChar c) {
    return c == QChar::ParagraphSeparator;
}

// A multi-line edit. Each line keeps the line break the program gave it ("\r\n", "\n" or "\r"), and the limit
// counts the text as the program reads it back, each line break as stored; a line break the user makes takes
// the form the text uses throughout, "\r\n" when it has none or several. The program's text is read back
// byte for byte until the user changes it. The limit acts as in the single-line edit; Qt has no validator
// for this edit, so an insertion that does not fit is cut back to what fits right after it, within the
// same undo step.
class AfxPlainEdit : public QPlainTextEdit {
public:
    explicit AfxPlainEdit(QWidget* parent) : QPlainTextEdit(parent) {
        connect(document(), &QTextDocument::contentsChange, [this](int pos, int removed, int added) {
            if (!m_bSetting)
                FollowChange(pos, removed, added);
        });
        connect(this, &QPlainTextEdit::textChanged, [this]() { CutInsertionToFit(); });
    }

    void SetProgramText(const char* psz) {
        const QString text = AfxQ(psz);
        // The separators Qt makes blocks of: "\r\n", "\r", "\n" and the paragraph and frame marks.
        QString shown;
        shown.reserve(text.size());
        m_breaks.clear();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                m_breaks.push_back(QStringLiteral("\r\n"));
                ++i;
            } else if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) ||
                       c == QChar(0xFDD1)) {
                m_breaks.push_back(QString(c));
            } else {
                shown += c;
                continue;
            }
            shown += u'\n';
        }
        m_newBreak = QStringLiteral("\r\n");
        if (!m_breaks.empty() &&
            std::all_of(m_breaks.begin(), m_breaks.end(), [&](const QString& b) { return b == m_breaks.front(); }))
            m_newBreak = m_breaks.front();
        m_bSetting = true;
        setPlainText(shown);
        m_bSetting = false;
        m_bPending = false;
        m_before = document()->toRawText();
        m_notified = m_before;
        m_programText = psz ? psz : "";
        m_bProgramText = true;
    }

    // Whether the text differs from what it was at the last change told to the parent (EN_CHANGE); an
    // insertion cut back to nothing, in a full field, is no change. The program's own text always is one.
    bool TakeChange() {
        const QString raw = document()->toRawText();
        if (!m_bSetting && raw == m_notified)
            return false;
        m_notified = raw;
        return true;
    }

    CString StoredText() const {
        if (m_bProgramText)
            return CString(m_programText);
        QString s;
        size_t i = 0;
        for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next()) {
            s += b.text();
            if (b.next().isValid())
                s += i < m_breaks.size() ? m_breaks[i++] : m_newBreak;
        }
        return AfxC(s);
    }

private:
    // Keeps one line break per block boundary through a change of the document: the boundaries the change
    // removed go, those it made take the new form.
    void FollowChange(int pos, int removed, int added) {
        m_bProgramText = false;
        QTextDocument* doc = document();
        const int last = doc->characterCount() - 1;
        const int first = doc->findBlock(std::min(pos, last)).blockNumber();
        const int made = doc->findBlock(std::min(pos + added, last)).blockNumber() - first;
        const qsizetype gone = qsizetype(made) - (qsizetype(doc->blockCount() - 1) - qsizetype(m_breaks.size()));
        if (gone < 0 || size_t(first) + size_t(gone) > m_breaks.size()) {
            m_breaks.assign(size_t(doc->blockCount() - 1), m_newBreak);
        } else {
            m_breaks.erase(m_breaks.begin() + first, m_breaks.begin() + first + gone);
            m_breaks.insert(m_breaks.begin() + first, size_t(made), m_newBreak);
        }
        if (!m_bCutting) {
            m_nChangePos = pos;
            m_nChangeRemoved = removed;
            m_nChangeAdded = added;
            m_bPending = true;
        }
    }

    // The bytes of each character of the document's raw text as the program reads it.
    std::vector<int> StoredBytesOf(const QString& raw) const {
        std::vector<int> bytes(size_t(raw.size()));
        size_t nBreak = 0;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (IsBlockEnd(raw[i])) {
                const QString& b = nBreak < m_breaks.size() ? m_breaks[nBreak] : m_newBreak;
                bytes[size_t(i)] = int(Utf8Bytes(b));
                ++nBreak;
            } else {
                bytes[size_t(i)] = CharBytes(raw, i);
            }
        }
        return bytes;
    }

    // Qt reports a change as a range that may hold unchanged text around it (an insertion at a line's start
    // comes as the whole line): the insertion is what lies between the part of the range that is as it was
    // before and the caret, which stands after what was inserted.
    void InsertedRange(const QString& now, qsizetype& start, qsizetype& end) const {
        const qsizetype pos = m_nChangePos;
        const qsizetype endNow = std::min<qsizetype>(pos + m_nChangeAdded, now.size());
        const qsizetype endBefore = std::min<qsizetype>(pos + m_nChangeRemoved, m_before.size());
        end = std::clamp<qsizetype>(textCursor().position(), pos, endNow);
        qsizetype after = endNow - end; // unchanged text after the caret
        if (endBefore - after < pos ||
            QStringView(now).mid(end, after) != QStringView(m_before).mid(endBefore - after, after)) {
            after = 0;
            while (after < endNow - pos && after < endBefore - pos &&
                   now[endNow - 1 - after] == m_before[endBefore - 1 - after])
                ++after;
            end = endNow - after;
        }
        start = pos;
        while (start < end && start < endBefore - after && now[start] == m_before[start])
            ++start;
    }

    void CutInsertionToFit() {
        if (m_bSetting || m_bCutting || !m_bPending)
            return;
        m_bPending = false;
        const QString raw = document()->toRawText();
        // An undo or redo goes back to a text the edit had before.
        if (m_nChangeAdded <= 0 || document()->availableRedoSteps() > 0) {
            m_before = raw;
            return;
        }
        const std::vector<int> bytes = StoredBytesOf(raw);
        qsizetype total = 0;
        for (int b : bytes)
            total += b;
        const qsizetype limit = qsizetype(LimitOf(this));
        if (total <= limit) {
            m_before = raw;
            return;
        }
        qsizetype start = 0, end = 0;
        InsertedRange(raw, start, end);
        qsizetype inserted = 0;
        for (qsizetype i = start; i < end; ++i)
            inserted += bytes[size_t(i)];
        const qsizetype room = limit - (total - inserted);
        const qsizetype keep = FittingPrefix(QStringView(raw).mid(start, end - start), room,
                                             [&](qsizetype i) { return bytes[size_t(start + i)]; });
        if (start + keep < end) {
            m_bCutting = true;
            QTextCursor c(document());
            c.joinPreviousEditBlock();
            c.setPosition(int(start + keep));
            c.setPosition(int(end), QTextCursor::KeepAnchor);
            c.removeSelectedText();
            c.endEditBlock();
            m_bCutting = false;
        }
        m_before = document()->toRawText();
    }

protected:
    // Shift+Enter breaks the line as Enter does: the system's edit knows no other line break.
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ShiftModifier)) {
            QKeyEvent plain(e->type(), e->key(), e->modifiers() & ~Qt::ShiftModifier, e->text(), e->isAutoRepeat(),
                            ushort(e->count()));
            QPlainTextEdit::keyPressEvent(&plain);
            e->setAccepted(plain.isAccepted());
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusInEvent(e);
        AfxCommandParent(AfxHandleOf(this), EN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusOutEvent(e);
        AfxCommandParent(AfxHandleOf(this), EN_KILLFOCUS);
    }

private:
    std::vector<QString> m_breaks;
    QString m_newBreak = QStringLiteral("\r\n");
    std::string m_programText;
    bool m_bProgramText = false;
    bool m_bSetting = false;
    bool m_bCutting = false;
    bool m_bPending = false;
    int m_nChangePos = 0;
    int m_nChangeRemoved = 0;
    int m_nChangeAdded = 0;
    QString m_before;   // the raw text before the change being looked at
    QString m_notified; // the raw text at the last EN_CHANGE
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
        if (auto* own = dynamic_cast<AfxLineEdit*>(w))
            own->InsertWhatFits();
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
    // The static initialiser registers EditProc once, when the first edit is created.
    static bool s_registered = (AfxRegisterClassProc("Edit", &EditProc), true);
    (void)s_registered;
    if (style & ES_MULTILINE) {
        auto* e = new AfxPlainEdit(parent);
        e->setReadOnly(style & ES_READONLY);
        e->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        // Tab moves to the next control instead of inserting a tab character.
        e->setTabChangesFocus(true);
        return e;
    }
    auto* e = new AfxLineEdit(parent);
    e->setReadOnly(style & ES_READONLY);
    if (style & ES_PASSWORD)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

bool AfxGetEditText(QWidget* w, CString& text) {
    if (auto* line = dynamic_cast<AfxLineEdit*>(w))
        text = line->StoredText();
    else if (auto* plain = dynamic_cast<AfxPlainEdit*>(w))
        text = plain->StoredText();
    else
        return false;
    return true;
}

bool AfxSetEditText(QWidget* w, const char* psz) {
    if (auto* line = dynamic_cast<AfxLineEdit*>(w))
        line->SetProgramText(psz);
    else if (auto* plain = dynamic_cast<AfxPlainEdit*>(w))
        plain->SetProgramText(psz);
    else
        return false;
    return true;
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
        QObject::connect(plain, &QPlainTextEdit::textChanged, [h, plain]() {
            auto* edit = dynamic_cast<AfxPlainEdit*>(plain);
            if (!edit || edit->TakeChange())
                AfxCommandParent(h, EN_CHANGE);
        });
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (!pParentWnd)
        return FALSE;
    QWidget* w = AfxCreateEditWidget(AfxChildContainer(pParentWnd), dwStyle);
    // Attaching comes before connecting because the notifications need m_hWnd; the widget is shown
    // last, once it is in place.
    AttachNewWidget(w, pParentWnd, nID, "Edit", dwStyle);
    AfxConnectEditNotifications(w, m_hWnd);
    MoveWindow(&rect, FALSE);
    if (dwStyle & WS_VISIBLE)
        w->show();
    return TRUE;
}

void AfxSetAccessibleName(CWnd* pWnd, const CString& strName) {
    if (QWidget* w = pWnd ? pWnd->GetWidget() : nullptr)
        w->setAccessibleName(AfxQ(strName));
}
