// The framework's inside: how handles, framework objects and Qt widgets meet. Not for the program's code.
#pragma once

class QLabel;

#include <QPoint>
#include <QString>
#include <vector>

#include "cwnd.h"
#include "window_handles.h"

class QEvent;
class QToolBar;
class QToolButton;
class QObject;
class QWidget;

// Text between the framework's UTF-8 bytes and Qt.
inline QString AfxQ(const char* psz) {
    return QString::fromUtf8(psz ? psz : "");
}
inline CString AfxC(const QString& s) {
    return CString(s.toUtf8().toStdString());
}
// A window text with "&" mnemonics as plain text ("&&" gives "&").
QString AfxStripMnemonic(const QString& text);
// A tool tip that shows the text as it stands: Qt takes a tip that looks like markup as rich text.
QString AfxPlainToolTip(const QString& text);
// Where the keyboard last was in a pane that F6 goes to (a property of the pane's widget).
inline constexpr const char* kAfxPaneFocus = "afxPaneFocus";
// The buttons of a toolbar that the keyboard goes to, in order: those that show and are enabled.
std::vector<QToolButton*> AfxKeyboardButtons(QToolBar* bar);
// A window title that shows the text as it stands: Qt takes "[*]" in a title for its modified mark.
QString AfxPlainWindowTitle(const QString& text);

// Window records.
WindowRecord* AfxRecord(HWND hWnd);
QWidget* AfxWidget(HWND hWnd);
// The window of a widget or of its nearest ancestor that has one.
HWND AfxHandleOf(const QWidget* pWidget);
// A help context for a widget that has no window of its own (a bar inside a frame): F1 with the focus in it,
// or Shift+F1 and a click on it, asks for this context instead of its window's. 0 removes it.
void AfxSetWidgetHelpContext(QWidget* pWidget, DWORD dwContext);
// The help context of the widget or of an ancestor below its window; 0 when none of them has one.
DWORD AfxWidgetHelpContext(const QWidget* pWidget);
// Registers a widget as a window. The record goes when the widget is destroyed or the window destroyed.
HWND AfxRegisterWidget(QWidget* pWidget, HWND hParent, int nID, const char* pszClass, DWORD dwStyle, CWnd* pPermanent);
// The widget that children of a window are created in (the content of a scrolling window).
QWidget* AfxChildContainer(const CWnd* pParent);
// Marks a window as one whose input becomes window messages (views, frames, generic windows).
void AfxSetTranslatesInput(HWND hWnd, bool bTranslate);
bool AfxTranslatesInput(HWND hWnd);
// Forgets a window and everything below it: framework objects are detached and told (PostNcDestroy),
// queued messages for them dropped. The widget itself is deleted by the caller or by Qt.
void AfxUnregisterTree(HWND hWnd);

// Per-class default handling: returns true when the class handled the message.
using AfxClassProc = bool (*)(QWidget* pWidget, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
void AfxRegisterClassProc(const char* pszClass, AfxClassProc proc);
AfxClassProc AfxFindClassProc(const std::string& className);

// The text a window shows, in the framework's form (with mnemonics where the control has them).
CString AfxGetWidgetText(QWidget* pWidget);
void AfxSetWidgetText(QWidget* pWidget, const char* pszText);
// The static text names the control, as a person reads the form: the control's accessible name is the text
// the label shows, now and whenever the label's text changes.
void AfxNameByLabel(QLabel* pLabel, QWidget* pWidget);

// In Shift+F1 help mode: takes the click that asks a window for its help context; true when it took the event.
bool AfxHelpModeFilter(QObject* pReceiver, QEvent* pEvent);

// Input state as of the message being handled.
void AfxNoteInput(const QPoint& globalPos, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
QPoint AfxLastCursorPos();
UINT AfxMouseKeyFlags();

// Sends a WM_NOTIFY from a control to its parent window.
LRESULT AfxNotifyParent(HWND hWndCtrl, UINT code, NMHDR* pHeader);
// Sends a WM_COMMAND notification (code in the high word) from a control to its parent window.
void AfxCommandParent(HWND hWndCtrl, UINT code);

// Installs the application-wide filter (capture, key state, accelerators, help mode) and the queue wake-up.
void AfxInstallEventBridge();
// While set, keyboard and mouse input and close requests are dropped and posted messages stay queued; when it
// is cleared, the held messages are delivered.
void AfxSetInputDiscarded(bool bDiscard);
bool AfxIsInputDiscarded();
// Processes one posted message; false when the queue was empty.
bool AfxProcessOnePostedMessage();
// Tells the idle machinery that a message was handled.
void AfxNoteMessage();
bool AfxIdleDue();
void AfxClearIdleDue();

// The key a Qt key event stands for as a virtual-key code (0 when none).
UINT AfxVirtualKeyOf(int qtKey);
