// Where Qt's events become the framework's messages: the posted-message pump, the input state of the
// message being handled, mouse capture, key translation (accelerators, dialog keys) and the idle flag.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <deque>

#include "accessibility.h"
#include "afx_bridge.h"
#include "cwinapp.h"
#include "message_queue.h"

namespace {

QPoint s_lastCursorPos;
bool s_haveCursorPos = false;
Qt::KeyboardModifiers s_modifiers;
Qt::MouseButtons s_buttons;
bool s_idleDue = true;
bool s_discardInput = false;
int s_heldDeliveries = 0; // deliveries of posted messages put off while input was discarded

// Input that a wait drops: everything the user does with keys, mouse, wheel or touch, drags from other
// programs, and close requests.
bool IsDiscardedDuringWait(QEvent::Type t) {
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

bool IsMouseEvent(QEvent::Type t) {
    return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove ||
           t == QEvent::MouseButtonDblClick;
}

UINT MouseMessageOf(const QMouseEvent* me) {
    bool right = me->button() == Qt::RightButton;
    switch (me->type()) {
    case QEvent::MouseButtonPress:
        return right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    case QEvent::MouseButtonRelease:
        return right ? WM_RBUTTONUP : WM_LBUTTONUP;
    case QEvent::MouseButtonDblClick:
        return right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
    default:
        return WM_MOUSEMOVE;
    }
}

LPARAM PointParam(const QPoint& p) {
    return MAKELPARAM(WORD(short(p.x())), WORD(short(p.y())));
}

// Sends a mouse event to a window as a message, the point in that window's client coordinates.
void SendMouseMessage(HWND hWnd, const QMouseEvent* me) {
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    if (!pWnd)
        return;
    QWidget* client = pWnd->GetClientWidget();
    QPoint local = client ? client->mapFromGlobal(me->globalPosition().toPoint()) : QPoint();
    SendMessageA(hWnd, MouseMessageOf(me), AfxMouseKeyFlags(), PointParam(local));
}

bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
}

// The same event object travels up the parents when a widget ignores it; handle it once.
struct SeenEvent {
    const QEvent* event = nullptr;
    QEvent::Type type = QEvent::None;
    QPointer<QObject> receiver;
};
SeenEvent s_seen;

bool AlreadySeen(QObject* receiver, QEvent* ev) {
    bool propagated = false;
    if (s_seen.event == ev && s_seen.type == ev->type() && s_seen.receiver) {
        auto* prev = qobject_cast<QWidget*>(s_seen.receiver.data());
        auto* cur = qobject_cast<QWidget*>(receiver);
        propagated = prev && cur && cur != prev && cur->isAncestorOf(prev);
    }
    s_seen.event = ev;
    s_seen.type = ev->type();
    s_seen.receiver = receiver;
    return propagated;
}

// Walks from the target window up to its top-level window asking each framework object to use the
// message first (accelerators of frames, Enter and Escape of dialogs).
bool PreTranslate(MSG& msg) {
    for (HWND h = msg.hwnd; h; h = GetParent(h)) {
        if (CWnd* p = CWnd::FromHandlePermanent(h))
            if (p->PreTranslateMessage(&msg))
                return true;
        QWidget* w = AfxWidget(h);
        if (w && w->isWindow())
            break;
    }
    if (CWinApp* app = AfxGetApp())
        return app->PreTranslateMessage(&msg);
    return false;
}

// The framework window that an input event for the widget belongs to, looked for only within the widget's
// own top-level window: a box or dialog of Qt's own, parented to one of ours, keeps its input to itself
// (a Return that closes a message box must not also press the default button of the dialog behind it).
HWND InputHandleOf(QWidget* w) {
    HWND h = w ? AfxHandleOf(w) : nullptr;
    QWidget* hw = h ? AfxWidget(h) : nullptr;
    return hw && hw->window() == w->window() ? h : nullptr;
}

// With a screen reader on the accessibility bus, Qt holds each key press back until the reader has seen it
// (up to a tenth of a second) and then delivers it without its time, while a menu bar's mnemonic opens its
// menu as soon as the key arrives. Alt and the letter pressed together can so open the menu before the Alt
// press itself is delivered, and that late Alt press closed the menu again (Alt closes an open menu): the
// menu flashed and the reader heard only the window again. An Alt press that arrived before the key that
// opened a menu from the menu bar does not reach the menu. Each press is first looked at as a possible
// shortcut when it arrives (that look still carries its time) and delivered in the order of arrival.
std::deque<ulong> s_altArrivals; // when the Alt presses not yet delivered arrived
ulong s_altDelivered = 0;        // when the Alt press being delivered arrived
ulong s_lastKeyArrival = 0;      // when the last key arrived
ulong s_menuBarKeyArrival = 0;   // when the key that last opened a menu of the menu bar arrived

// Returns true for an Alt press that must not reach the menu it is delivered to.
bool NoteKeyArrivals(QObject* receiver, QEvent* ev) {
    const QEvent::Type t = ev->type();
    if (t == QEvent::Shortcut) {
        if (qobject_cast<QMenuBar*>(receiver))
            s_menuBarKeyArrival = s_lastKeyArrival;
        return false;
    }
    if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress)
        return false;
    const auto* ke = static_cast<const QKeyEvent*>(ev);
    const bool alt = ke->key() == Qt::Key_Alt;
    if (receiver->isWindowType()) {
        if (t == QEvent::ShortcutOverride && ke->timestamp() != 0) {
            s_lastKeyArrival = ke->timestamp();
            if (alt)
                s_altArrivals.push_back(ke->timestamp());
            if (s_altArrivals.size() > 16) // presses that were never delivered (a window that went away)
                s_altArrivals.pop_front();
        } else if (t == QEvent::KeyPress && alt) {
            // A press delivered with its time has waited for nothing.
            while (!s_altArrivals.empty() && ke->timestamp() != 0 && s_altArrivals.front() < ke->timestamp())
                s_altArrivals.pop_front();
            s_altDelivered = ke->timestamp() ? ke->timestamp() : s_altArrivals.empty() ? 0 : s_altArrivals.front();
            if (!s_altArrivals.empty())
                s_altArrivals.pop_front();
        }
        return false;
    }
    return t == QEvent::KeyPress && alt && s_altDelivered != 0 && s_altDelivered < s_menuBarKeyArrival &&
           qobject_cast<QMenu*>(receiver);
}

class InputFilter : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* ev) override {
        QEvent::Type t = ev->type();
        if (NoteKeyArrivals(receiver, ev)) {
            ev->accept();
            return true;
        }
        if (s_discardInput && IsDiscardedDuringWait(t) && (t != QEvent::Close || ev->spontaneous())) {
            // Accepted so that no shortcut fires for it; ignored so that no window closes and no drop lands.
            if (t == QEvent::Close || t == QEvent::DragEnter || t == QEvent::DragMove || t == QEvent::Drop)
                ev->ignore();
            else
                ev->accept();
            return true;
        }
        if (IsMouseEvent(t))
            return OnMouse(receiver, static_cast<QMouseEvent*>(ev));
        if (t == QEvent::KeyPress || t == QEvent::KeyRelease)
            return OnKey(receiver, static_cast<QKeyEvent*>(ev));
        if (t == QEvent::Wheel || t == QEvent::FocusIn || t == QEvent::WindowActivate)
            s_idleDue = true;
        if (t == QEvent::ApplicationDeactivate && GetCapture() &&
            QGuiApplication::platformName() != QLatin1String("offscreen"))
            ReleaseCapture(); // the pointer went elsewhere: the capture is lost
        return false;
    }

private:
    bool OnMouse(QObject* receiver, QMouseEvent* me) {
        if (AlreadySeen(receiver, me))
            return false;
        AfxNoteInput(me->globalPosition().toPoint(), me->modifiers(), me->buttons());
        if (me->type() != QEvent::MouseMove)
            s_idleDue = true;
        if (AfxHelpModeFilter(receiver, me))
            return true;
        if (HWND hCapture = GetCapture()) {
            SendMouseMessage(hCapture, me);
            return true;
        }
        auto* w = qobject_cast<QWidget*>(receiver);
        HWND h = InputHandleOf(w);
        if (h && AfxTranslatesInput(h)) {
            CWnd* p = CWnd::FromHandle(h);
            QWidget* client = p ? p->GetClientWidget() : nullptr;
            // Only events in the window's own area; events of its controls stay with the controls.
            if (client && (w == client || client->isAncestorOf(w) || w->isAncestorOf(client)))
                SendMouseMessage(h, me);
        }
        return false;
    }

    bool OnKey(QObject* receiver, QKeyEvent* ke) {
        if (AlreadySeen(receiver, ke))
            return false;
        Qt::KeyboardModifiers mods = ke->modifiers();
        // A modifier key's own event reports the state after it; the key state wants that too.
        AfxNoteInput(s_haveCursorPos ? s_lastCursorPos : QCursor::pos(), mods, s_buttons);
        s_idleDue = true;
        UINT vk = AfxVirtualKeyOf(ke->key());
        bool down = ke->type() == QEvent::KeyPress;
        if (HWND hCapture = GetCapture(); hCapture && IsModifierKey(ke->key())) {
            SendMessageA(hCapture, down ? WM_KEYDOWN : WM_KEYUP, vk, 1);
            return false;
        }
        auto* w = qobject_cast<QWidget*>(receiver);
        HWND h = InputHandleOf(w);
        if (!h || vk == 0)
            return false;
        MSG msg{h, UINT(down ? WM_KEYDOWN : WM_KEYUP), vk, LPARAM(ke->isAutoRepeat() ? 0x40000001 : 1)};
        if (down && !IsModifierKey(ke->key()) && PreTranslate(msg))
            return true;
        if (AfxTranslatesInput(h)) {
            CWnd* p = CWnd::FromHandle(h);
            if (p && p->GetWidget() == w)
                SendMessageA(h, msg.message, msg.wParam, msg.lParam);
        }
        return false;
    }
};

InputFilter* s_filter = nullptr;

} // namespace

void AfxNoteInput(const QPoint& globalPos, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    s_lastCursorPos = globalPos;
    s_haveCursorPos = true;
    s_modifiers = modifiers;
    s_buttons = buttons;
}

QPoint AfxLastCursorPos() {
    return s_haveCursorPos ? s_lastCursorPos : QCursor::pos();
}

UINT AfxMouseKeyFlags() {
    UINT f = 0;
    if (s_buttons & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (s_buttons & Qt::RightButton)
        f |= MK_RBUTTON;
    if (s_buttons & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (s_modifiers & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (s_modifiers & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

BOOL GetCursorPos(LPPOINT lpPoint) {
    QPoint p = AfxLastCursorPos();
    lpPoint->x = p.x();
    lpPoint->y = p.y();
    return TRUE;
}

short GetKeyState(int nVirtKey) {
    bool down = false;
    switch (nVirtKey) {
    case VK_SHIFT:
        down = s_modifiers & Qt::ShiftModifier;
        break;
    case VK_CONTROL:
        down = s_modifiers & Qt::ControlModifier;
        break;
    case VK_MENU:
        down = s_modifiers & Qt::AltModifier;
        break;
    case VK_LBUTTON:
        down = s_buttons & Qt::LeftButton;
        break;
    case VK_RBUTTON:
        down = s_buttons & Qt::RightButton;
        break;
    default:
        break;
    }
    return down ? short(0x8000) : short(0);
}

UINT AfxVirtualKeyOf(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return UINT('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return UINT('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return UINT(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Menu:
        return VK_APPS;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    default:
        return 0;
    }
}

bool AfxIsInputDiscarded() {
    return s_discardInput;
}

void AfxSetInputDiscarded(bool bDiscard) {
    s_discardInput = bDiscard;
    if (bDiscard || !QCoreApplication::instance())
        return;
    for (; s_heldDeliveries > 0; --s_heldDeliveries)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), []() { AfxProcessOnePostedMessage(); }, Qt::QueuedConnection);
}

bool AfxProcessOnePostedMessage() {
    if (s_discardInput) {
        ++s_heldDeliveries;
        return false;
    }
    MSG msg;
    if (!MessageQueue::Instance().Take(msg))
        return false;
    s_idleDue = true;
    if (msg.message == WM_QUIT && !msg.hwnd) {
        // Only a running loop can end. Outside every loop (a caller that pumps the queue itself) exit() would
        // only mark the thread as quitting, and every loop opened after it, a dialog's or a message box's,
        // would end at once without showing anything.
        if (QThread::currentThread()->loopLevel() > 0)
            QCoreApplication::exit(int(msg.wParam));
        return true;
    }
    if (AfxRecord(msg.hwnd))
        SendMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    return true;
}

void AfxNoteMessage() {
    s_idleDue = true;
}
bool AfxIdleDue() {
    return s_idleDue;
}
void AfxClearIdleDue() {
    s_idleDue = false;
}

void AfxInstallEventBridge() {
    if (s_filter || !QCoreApplication::instance())
        return;
    AfxInstallAccessibility();
    s_filter = new InputFilter;
    s_filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(s_filter);
    // Each post asks the event loop to deliver one message, after whatever it is doing now.
    MessageQueue::Instance().SetWakeUp([]() {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, []() { AfxProcessOnePostedMessage(); }, Qt::QueuedConnection);
    });
}
