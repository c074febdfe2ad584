/*
 * Answers message boxes in the Win32 style with Qt. AfxMessageBox tries four ways in a fixed
 * order: a fixed answer while the session ends unattended, then an installed hook, then the
 * default button if there is no QApplication, and last a modal QMessageBox. Flags are translated
 * to Qt buttons and icons on the way in, and the button pressed back to an ID on the way out. The
 * hook is shared by the whole program.
 */
#include "msgbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <cstdio>

#include "afxhelp_key.h"
#include "afxmsgs.h"
#include "afxres.h"
#include "cdialog.h"
#include "cstring.h"
#include "cwinapp.h"

namespace {
MessageBoxHook& Hook() {
    // A function-local static is made on first use, so a hook can be set from another file's
    // static initialisation.
    static MessageBoxHook s_hook;
    return s_hook;
}

QMessageBox::StandardButtons ButtonsOf(UINT nType) {
    switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_ABORTRETRYIGNORE:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    case MB_RETRYCANCEL:
        return QMessageBox::Retry | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(UINT nType) {
    switch (nType & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int ResultOf(int button) {
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Abort:
        return IDABORT;
    case QMessageBox::Retry:
        return IDRETRY;
    case QMessageBox::Ignore:
        return IDIGNORE;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    // Any result that is not one of the listed buttons counts as Cancel.
    default:
        return IDCANCEL;
    }
}

// The button a box answers with when nobody can be asked: the default button.
int DefaultAnswer(UINT nType) {
    // One row per box type, in the order of the MB_ type values, and one column per default
    // button. Types with fewer than three buttons repeat an answer to fill the row.
    static const int answers[][3] = {{IDOK, IDOK, IDOK},           {IDOK, IDCANCEL, IDCANCEL},
                                     {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                     {IDYES, IDNO, IDNO},          {IDRETRY, IDCANCEL, IDCANCEL}};
    UINT kind = nType & MB_TYPEMASK;
    UINT def = (nType & MB_DEFMASK) >> 8;
    if (kind > 5)
        kind = 0;
    // MB_YESNO with MB_DEFBUTTON2 gives row 4, column 1: IDNO. A fourth default button falls back
    // to the first.
    return answers[kind][def > 2 ? 0 : def];
}
// The answer of a box nobody can be asked while the program ends: the one that keeps things as they are.
int UnattendedAnswer(UINT nType) {
    switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}
// The program's title in the user's language, else its name.
QString BoxTitle() {
    CString title = AfxLoadFrameworkString(AFX_IDS_APP_TITLE);
    if (title.IsEmpty())
        title = AfxGetAppName();
    return title.IsEmpty() ? QApplication::applicationDisplayName() : QString::fromUtf8(title.GetString());
}
} // namespace

MessageBoxHook AfxSetMessageBoxHook(MessageBoxHook hook) {
    // The old hook is handed back so that the caller can restore it later.
    MessageBoxHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

// Tests the conditions in the order AfxMessageBox does: an unattended end of the session rules out
// asking even with a hook installed.
bool AfxCanAskUser() {
    if (AfxSessionEndsUnattended())
        return false;
    return static_cast<bool>(Hook()) || qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

int AfxMessageBox(const char* pszText, UINT nType, UINT nIDHelp) {
    MessageBoxShown shown{pszText ? pszText : "", nType, nIDHelp};
    if (AfxSessionEndsUnattended()) {
        // Nobody to ask: the text goes where the program's failures go, and nothing is changed.
        const int answer = UnattendedAnswer(nType);
        // Indexed by the answer's ID, from IDOK = 1 to IDNO = 7, so the order must not change.
        static const char* const names[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
        std::fprintf(stderr, "%s: %s [%s]\n", AfxGetAppName(), shown.text.c_str(), names[answer]);
        return answer;
    }
    const QString title = BoxTitle();
    shown.title = title.toStdString();
    if (Hook())
        return Hook()(shown);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s\n", shown.text.c_str());
        return DefaultAnswer(nType);
    }
    QMessageBox box(IconOf(nType), title, QString::fromUtf8(shown.text.c_str()), ButtonsOf(nType),
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // F1 asks for the prompt's help.
    AfxHelpKeyFilter help(&box, nIDHelp ? HID_BASE_PROMPT + nIDHelp : 0);
    return ResultOf(box.exec());
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    CString text;
    text.LoadString(nIDPrompt);
    // A help id of -1 means the prompt's own id serves as its help id; 0 is passed on and gives no
    // help context.
    return AfxMessageBox(text, nType, nIDHelp == UINT(-1) ? nIDPrompt : nIDHelp);
}
