/*
 * Puts the CWnd window interface on top of Qt widgets. A handle names a record in
 * WindowHandleTable that ties together a widget, its parent and children, a control ID and the C++
 * object. SendMessageA finds or makes that object, pushes the message on a stack and calls
 * WindowProc, which tries the handlers first and then DefWindowProc, where a procedure registered
 * for the window class comes before the general defaults. Creation registers the widget before
 * WM_CREATE is sent. Destruction drops the records at once and leaves the widget to the event
 * loop, so a handle can die while its widget still exists.
 */
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "afx_bridge.h"
#include "afxres.h"
#include "cframewnd.h"
#include "cmenu.h"
#include "cwinapp.h"
#include "message_queue.h"
#include "msgbox.h"
#include "utf8_text.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

namespace {

// The arguments of one SendMessageA call in progress, kept so that Default() can hand them on
// unchanged.
struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// A stack, because handlers send messages themselves: during a WM_SETTEXT sent from a WM_CREATE
// handler the top is WM_SETTEXT, and once that returns it is WM_CREATE again.
std::vector<CurrentMessage>& MessageStack() {
    static std::vector<CurrentMessage> s_stack;
    return s_stack;
}

// Built on first use, so a registration made while another source file sets up its statics finds
// the map ready.
std::unordered_map<std::string, AfxClassProc>& ClassProcs() {
    static std::unordered_map<std::string, AfxClassProc> s_procs;
    return s_procs;
}

// The window that holds the mouse capture, or null. It is the framework's own record, needed
// because on the offscreen platform Qt is not asked to grab the mouse.
HWND s_hWndCapture = nullptr;

bool ClassIs(const WindowRecord* r, const char* name) {
    return r && r->className == name;
}

// The children of a window in the order the relation walks them: creation order, except for the
// client area of a multiple-document frame, whose children (child frames) go topmost first.
std::vector<HWND> OrderedChildren(HWND hWnd) {
    WindowRecord* r = AfxRecord(hWnd);
    if (!r)
        return {};
    if (ClassIs(r, "MDIClient")) {
        std::vector<HWND> out;
        if (auto* area = static_cast<QMdiArea*>(r->native)) {
            QList<QMdiSubWindow*> list = area->subWindowList(QMdiArea::StackingOrder);
            // Qt lists the stacking order from the bottom up, so it is walked backwards: A, B, C
            // with C in front comes out as C, B, A.
            for (auto it = list.rbegin(); it != list.rend(); ++it) {
                HWND h = WindowHandleTable::Instance().FromNative(*it);
                if (h && std::find(r->children.begin(), r->children.end(), h) != r->children.end())
                    out.push_back(h);
            }
            // Frames Qt does not list (being set up) keep their creation order after the others.
            for (HWND h : r->children)
                if (std::find(out.begin(), out.end(), h) == out.end())
                    out.push_back(h);
        }
        return out;
    }
    // Returned as a copy, so a caller can send messages that create or destroy children while it
    // walks the list.
    return r->children;
}

} // namespace

// ---- Records and handles ------------------------------------------------------------------------------

WindowRecord* AfxRecord(HWND hWnd) {
    return WindowHandleTable::Instance().Find(hWnd);
}

QWidget* AfxWidget(HWND hWnd) {
    WindowRecord* r = AfxRecord(hWnd);
    return r ? static_cast<QWidget*>(r->native) : nullptr;
}

// Starts with the widget itself and climbs, so an inner widget without a handle of its own
// resolves to the window around it. Null when no ancestor is registered either.
HWND AfxHandleOf(const QWidget* pWidget) {
    auto& table = WindowHandleTable::Instance();
    for (const QWidget* w = pWidget; w; w = w->parentWidget())
        if (HWND h = table.FromNative(const_cast<QWidget*>(w)))
            return h;
    return nullptr;
}

namespace {
constexpr const char* kWidgetHelpContext = "afxHelpContext";
} // namespace

// Zero stores an invalid QVariant, which removes a dynamic property in Qt. The lookup then goes on
// to the parent widget instead of stopping at a stored 0.
void AfxSetWidgetHelpContext(QWidget* pWidget, DWORD dwContext) {
    if (pWidget)
        pWidget->setProperty(kWidgetHelpContext, dwContext ? QVariant(uint(dwContext)) : QVariant());
}

DWORD AfxWidgetHelpContext(const QWidget* pWidget) {
    // Up to the nearest widget that is a window: from there on the windows answer for themselves.
    auto& table = WindowHandleTable::Instance();
    // The window test comes before the property test, so a context stored on a registered window's
    // own widget is not returned here.
    for (const QWidget* w = pWidget; w && !table.FromNative(const_cast<QWidget*>(w)); w = w->parentWidget())
        if (const QVariant v = w->property(kWidgetHelpContext); v.isValid())
            return DWORD(v.toUInt());
    return 0;
}

namespace {
// Used as a set: only the presence of a key counts, and switching the flag off erases the entry.
std::unordered_map<HWND, bool>& TranslatingWindows() {
    static std::unordered_map<HWND, bool> s_map;
    return s_map;
}
} // namespace

void AfxSetTranslatesInput(HWND hWnd, bool bTranslate) {
    if (bTranslate)
        TranslatingWindows()[hWnd] = true;
    else
        TranslatingWindows().erase(hWnd);
}
bool AfxTranslatesInput(HWND hWnd) {
    return TranslatingWindows().count(hWnd) != 0;
}

// Adds the record and, given pPermanent, links record and object in both directions; without it
// FromHandle makes a temporary object on demand. The destroyed handler captures the handle alone,
// because the object may be gone by then. If the window was unregistered earlier,
// AfxUnregisterTree finds no record and returns.
HWND AfxRegisterWidget(QWidget* pWidget, HWND hParent, int nID, const char* pszClass, DWORD dwStyle, CWnd* pPermanent) {
    HWND h = WindowHandleTable::Instance().Add(pWidget, hParent, nID, pszClass ? pszClass : "", dwStyle);
    if (pPermanent) {
        AfxRecord(h)->permanent = pPermanent;
        pPermanent->m_hWnd = h;
    }
    // A widget deleted by Qt (with its parent) takes its window with it.
    QObject::connect(pWidget, &QObject::destroyed, [h]() { AfxUnregisterTree(h); });
    return h;
}

// Takes a window and its descendants out of the framework, children first, without touching the
// widgets. It serves both DestroyWindow and widgets deleted by Qt, so it has to accept a handle
// that is already gone.
void AfxUnregisterTree(HWND hWnd) {
    WindowRecord* r = AfxRecord(hWnd);
    if (!r)
        return;
    // Copied, because the recursion removes records and runs PostNcDestroy, either of which can
    // change the list being walked.
    std::vector<HWND> children = r->children;
    for (HWND c : children)
        AfxUnregisterTree(c);
    // Looked up again: PostNcDestroy of a child is virtual code that may have removed this window
    // as well.
    r = AfxRecord(hWnd);
    if (!r)
        return;
    // Both pointers are read out now, since the record is gone after Remove.
    CWnd* pPermanent = r->permanent;
    CWnd* pTemporary = r->temporary;
    if (s_hWndCapture == hWnd)
        s_hWndCapture = nullptr;
    MessageQueue::Instance().DropWindow(hWnd);
    TranslatingWindows().erase(hWnd);
    WindowHandleTable::Instance().Remove(hWnd);
    if (pTemporary) {
        // With the handle cleared, the destructor returns at once instead of starting to
        // unregister the window again.
        pTemporary->m_hWnd = nullptr;
        delete pTemporary;
    }
    // The comparison skips an object that has meanwhile let go of this handle. PostNcDestroy comes
    // last because an override may delete the object, so nothing may use it afterwards.
    if (pPermanent && pPermanent->m_hWnd == hWnd) {
        pPermanent->m_hWnd = nullptr;
        pPermanent->PostNcDestroy();
    }
}

// A second registration under the same class name replaces the first.
void AfxRegisterClassProc(const char* pszClass, AfxClassProc proc) {
    ClassProcs()[pszClass] = proc;
}

AfxClassProc AfxFindClassProc(const std::string& className) {
    auto it = ClassProcs().find(className);
    return it == ClassProcs().end() ? nullptr : it->second;
}

// Drops each single ampersand and turns a doubled one into a literal one: "&Save && Exit" becomes
// "Save & Exit". An ampersand at the very end is dropped too.
QString AfxStripMnemonic(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += u'&';
                // Steps over the second ampersand of the pair, which would otherwise be read as
                // the start of another mnemonic.
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

// ---- CWnd: lifetime -----------------------------------------------------------------------------------

CWnd::CWnd() = default;

// An object that dies with a live window takes the window along. The record's link to it is
// cleared first, so that AfxUnregisterTree does not call PostNcDestroy on an object already being
// destroyed. No WM_DESTROY is sent from here; a class that needs it must call DestroyWindow first.
CWnd::~CWnd() {
    if (!m_hWnd)
        return;
    HWND h = m_hWnd;
    QWidget* w = AfxWidget(h);
    if (WindowRecord* r = AfxRecord(h))
        if (r->permanent == this)
            r->permanent = nullptr;
    m_hWnd = nullptr;
    AfxUnregisterTree(h);
    if (w) {
        w->hide();
        w->deleteLater();
    }
}

// Unlike FromHandle this never creates an object, so null can also mean a window that exists but
// has no C++ object of its own.
CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    WindowRecord* r = AfxRecord(hWnd);
    return r ? r->permanent : nullptr;
}

// Prefers the permanent object. Otherwise it makes a plain CWnd once and keeps it in the record,
// so repeated calls return the same pointer. The record owns that temporary: it is deleted when
// the window is unregistered or a real object is attached, so callers must neither delete nor
// store it.
CWnd* CWnd::FromHandle(HWND hWnd) {
    WindowRecord* r = AfxRecord(hWnd);
    if (!r)
        return nullptr;
    if (r->permanent)
        return r->permanent;
    if (!r->temporary) {
        r->temporary = new CWnd;
        r->temporary->m_hWnd = hWnd;
    }
    return r->temporary;
}

BOOL CWnd::Attach(HWND hWnd) {
    WindowRecord* r = AfxRecord(hWnd);
    // Refuses an unknown handle, and an object that already has a window, which would otherwise
    // lose track of it.
    if (!r || m_hWnd)
        return FALSE;
    if (r->temporary) {
        // The handle must be cleared before the delete: the record still exists here, so the
        // destructor would otherwise unregister the window and delete its widget just as it is
        // being attached.
        r->temporary->m_hWnd = nullptr;
        delete r->temporary;
        r->temporary = nullptr;
    }
    r->permanent = this;
    m_hWnd = hWnd;
    return TRUE;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    return Attach(hWnd);
}

// Runs before any widget exists. An override may change the structure, and Create takes class,
// style, text and place from it afterwards; FALSE cancels the creation.
BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

// Override to supply another kind of widget. Returning null makes Create fail with nothing
// registered.
QWidget* CWnd::CreateNativeWindow(const CREATESTRUCT&, QWidget* pParentWidget) {
    return new QWidget(pParentWidget);
}

HWND CWnd::AttachNewWidget(QWidget* pWidget, CWnd* pParent, UINT nID, const char* pszClassName, DWORD dwStyle) {
    return AfxRegisterWidget(pWidget, pParent ? pParent->m_hWnd : nullptr, int(nID), pszClassName, dwStyle, this);
}

// Builds the window in a fixed order: PreCreateWindow, the native widget, registration, text and
// place, WM_CREATE, and showing it last. A WM_CREATE handler therefore finds a working handle and
// a placed but still hidden window.
BOOL CWnd::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    CREATESTRUCT cs{};
    cs.lpCreateParams = pContext;
    cs.x = rect.left;
    cs.y = rect.top;
    // The structure holds a size, not the far corner: left 10 and right 110 give a width of 100.
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.style = LONG(dwStyle);
    cs.lpszName = lpszWindowName;
    cs.lpszClass = lpszClassName;
    if (!PreCreateWindow(cs))
        return FALSE;
    // The Qt parent can differ from the widget of pParentWnd: it may be a viewport or scrolled
    // content. The record still names pParentWnd as the parent.
    QWidget* parentWidget = AfxChildContainer(pParentWnd);
    QWidget* w = CreateNativeWindow(cs, parentWidget);
    if (!w)
        return FALSE;
    // Has to come before the steps below, which reach the window through m_hWnd and its record.
    AttachNewWidget(w, pParentWnd, nID, cs.lpszClass ? cs.lpszClass : "AfxWnd", DWORD(cs.style));
    AfxSetTranslatesInput(m_hWnd, true);
    if (cs.lpszName)
        AfxSetWidgetText(w, cs.lpszName);
    // A rectangle with neither width nor height leaves the place to Qt.
    if (cs.cx > 0 || cs.cy > 0)
        MoveWindow(cs.x, cs.y, cs.cx, cs.cy, FALSE);
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        // A failed creation leaves the object as it was before: alive, without a window.
        HWND h = m_hWnd;
        // Unlinked first so that AfxUnregisterTree does not call PostNcDestroy, whose override
        // might delete an object the caller still holds.
        if (WindowRecord* r = AfxRecord(h))
            r->permanent = nullptr;
        m_hWnd = nullptr;
        AfxUnregisterTree(h);
        w->hide();
        w->deleteLater();
        return FALSE;
    }
    // The WM_CREATE handler may have destroyed the window; m_hWnd is then null and the result is
    // FALSE.
    if (m_hWnd && (cs.style & WS_VISIBLE))
        w->show();
    return m_hWnd != nullptr;
}

// WM_DESTROY goes to this window first and then to its descendants, while all the handles still
// work and handlers can reach their controls. Only then are the records removed.
BOOL CWnd::DestroyWindow() {
    HWND h = m_hWnd;
    QWidget* w = AfxWidget(h);
    if (!h || !w || m_bDestroying)
        return FALSE;
    // Makes a second DestroyWindow from inside a WM_DESTROY handler return FALSE instead of
    // starting over.
    m_bDestroying = TRUE;
    SendMessage(WM_DESTROY);
    SendMessageToDescendants(WM_DESTROY);
    // Done while the records still exist, so the window losing the capture, this one or a
    // descendant at any depth, still receives WM_CAPTURECHANGED.
    if (s_hWndCapture && (s_hWndCapture == h || IsChild(CWnd::FromHandle(s_hWndCapture))))
        ReleaseCapture();
    w->hide();
    // Takes a child frame out of its area now, so the area stops listing it while the widget waits
    // for deletion.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
        if (sub->mdiArea())
            sub->mdiArea()->removeSubWindow(sub);
    // Deleting a widget inside one of its own event handlers is not safe in Qt: the window is gone for the
    // framework now, and the widget follows when control is back in the event loop.
    m_bDestroying = FALSE;
    // The flag above is reset before this call because the object may not exist afterwards; from
    // here on only the local w is used.
    AfxUnregisterTree(h); // may delete this
    w->deleteLater();
    return TRUE;
}

// The last call an object gets for its window, with m_hWnd already null. An override may delete
// the object here. It does not run when the object's own destructor or a failed Create removes the
// window.
void CWnd::PostNcDestroy() {}

// ---- Messages ------------------------------------------------------------------------------------------

LRESULT SendMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // FromHandle rather than FromHandlePermanent, so a window without its own object still gets
    // default handling through a temporary one.
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    if (!pWnd)
        return 0;
    MessageStack().push_back({message, wParam, lParam});
    LRESULT r = pWnd->WindowProc(message, wParam, lParam);
    // Only the stack and the local result are used after the call, since the handler may have
    // destroyed the object.
    MessageStack().pop_back();
    return r;
}

BOOL PostMessageA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null handle is accepted and queues a message for no window; only a handle that is not null
    // and not registered is refused.
    if (hWnd && !AfxRecord(hWnd))
        return FALSE;
    MSG msg{hWnd, message, wParam, lParam};
    MessageQueue::Instance().Post(msg);
    return TRUE;
}

void PostQuitMessage(int nExitCode) {
    MSG msg{nullptr, WM_QUIT, WPARAM(nExitCode), 0};
    MessageQueue::Instance().Post(msg);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(m_hWnd, message, wParam, lParam);
}

// Null is caught here because PostMessageA would take it as a message meant for no window.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_hWnd ? PostMessageA(m_hWnd, message, wParam, lParam) : FALSE;
}

// Parent before children: each child gets the message, then its own descendants if bDeep is set.
// The list is a snapshot, so each handle is checked again in case an earlier handler destroyed
// that window.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
    std::vector<HWND> children = OrderedChildren(m_hWnd);
    for (HWND c : children) {
        if (!AfxRecord(c))
            continue;
        SendMessageA(c, message, wParam, lParam);
        if (bDeep)
            if (CWnd* p = CWnd::FromHandle(c))
                p->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

// Commands and notifications go to their own virtual functions, other messages straight to the
// message map. FALSE means unhandled, and WindowProc then calls DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (!OnNotify(wParam, lParam, &r))
            return FALSE;
        *pResult = r;
        return TRUE;
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, 0, 0);
    if (!e)
        return FALSE;
    AFX_MSGCALL call{wParam, lParam, 0, nullptr, 0};
    *pResult = e->pfn(this, call);
    return TRUE;
}

// Repeats the message being handled with its original parameters, so a handler that changes its
// own arguments does not affect the result. It goes straight to DefWindowProc, past the message
// map, so the handler is not entered again. Outside a message it returns 0.
LRESULT CWnd::Default() {
    if (MessageStack().empty())
        return 0;
    CurrentMessage m = MessageStack().back();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* r = AfxRecord(m_hWnd);
    if (!r)
        return 0;
    QWidget* w = static_cast<QWidget*>(r->native);
    // The class procedure sees the message first; returning true ends the handling with its
    // result, false lets the general cases below run.
    if (AfxClassProc proc = AfxFindClassProc(r->className)) {
        LRESULT result = 0;
        if (proc(w, message, wParam, lParam, result))
            return result;
    }
    switch (message) {
    case WM_SETTEXT:
        AfxSetWidgetText(w, reinterpret_cast<const char*>(lParam));
        return TRUE;
    case WM_GETTEXT: {
        CString s = AfxGetWidgetText(w);
        // A size of zero must be caught here, as wParam - 1 below would wrap round to a huge
        // value.
        if (wParam == 0 || !lParam)
            return 0;
        // wParam includes the terminator, so a buffer of 10 asks for at most 9 bytes of text.
        const int n = int(Utf8CutLength(s.str(), size_t(wParam) - 1));
        std::copy(s.GetString(), s.GetString() + n, reinterpret_cast<char*>(lParam));
        reinterpret_cast<char*>(lParam)[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return AfxGetWidgetText(w).GetLength();
    // Closing destroys the window by default. A WM_CLOSE handler that does not call Default()
    // keeps it open.
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked out before comparing, so 0x1237 would be treated as 0x1230.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Sent as a message rather than calling DestroyWindow, so that a WM_CLOSE handler can
            // still decide.
            SendMessage(WM_CLOSE);
            break;
        case SC_MINIMIZE:
            ShowWindow(SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_CANCELMODE:
        if (s_hWndCapture == m_hWnd)
            ReleaseCapture();
        return 0;
    default:
        return 0;
    }
}

// lParam tells the two sources apart: a control passes its handle and its notification code, while
// zero means a user command, whose code is replaced by CN_COMMAND.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    if (lParam == 0) {
        // A command from a menu, an accelerator, a toolbar or a post: it runs only when enabled.
        nCode = CN_COMMAND;
        // Asks the update handlers along the same OnCmdMsg route whether the command is enabled. A
        // disabled one returns TRUE, so it counts as handled and goes no further.
        CTestCmdUI state;
        state.m_nID = nID;
        OnCmdMsg(nID, int(CN_UPDATE_COMMAND_UI), &state, nullptr);
        if (!state.m_bEnabled)
            return TRUE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_NOTIFY, hdr->code, UINT(hdr->idFrom));
    if (!e)
        return FALSE;
    AFX_MSGCALL call{hdr->idFrom, lParam, UINT(hdr->idFrom), nullptr, 0};
    // The reply is taken from call.result, which starts at 0; the value returned by the handler
    // itself is not used.
    e->pfn(this, call);
    *pResult = call.result;
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

void CWnd::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

// Fills in the ID and the code and leaves the rest of the header as the caller set it. The message
// is sent, not posted, so a header on the caller's stack lives long enough. A window without a
// parent gets 0.
LRESULT AfxNotifyParent(HWND hWndCtrl, UINT code, NMHDR* pHeader) {
    WindowRecord* r = AfxRecord(hWndCtrl);
    if (!r || !r->parent)
        return 0;
    pHeader->idFrom = UINT_PTR(r->id);
    pHeader->code = code;
    return SendMessageA(r->parent, WM_NOTIFY, WPARAM(r->id), reinterpret_cast<LPARAM>(pHeader));
}

void AfxCommandParent(HWND hWndCtrl, UINT code) {
    WindowRecord* r = AfxRecord(hWndCtrl);
    if (!r || !r->parent)
        return;
    // ID 100 with code 2 travels as 0x00020064. The ID is cut to 16 bits, so -1 arrives as 65535.
    // The handle in lParam is what makes OnCommand skip the enabled check.
    SendMessageA(r->parent, WM_COMMAND, MAKEWPARAM(WORD(r->id), WORD(code)), reinterpret_cast<LPARAM>(hWndCtrl));
}

// ---- Relations -----------------------------------------------------------------------------------------

CWnd* CWnd::GetParent() const {
    WindowRecord* r = AfxRecord(m_hWnd);
    return r ? CWnd::FromHandle(r->parent) : nullptr;
}

HWND GetParent(HWND hWnd) {
    WindowRecord* r = AfxRecord(hWnd);
    return r ? r->parent : nullptr;
}

// Starts at the parent, so a frame is never its own parent frame.
CFrameWnd* CWnd::GetParentFrame() const {
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (CFrameWnd* f = DYNAMIC_DOWNCAST(CFrameWnd, p))
            return f;
    return nullptr;
}

CWnd* CWnd::GetTopLevelParent() const {
    CWnd* p = CWnd::FromHandle(m_hWnd);
    while (p && p->GetParent())
        p = p->GetParent();
    return p;
}

// Unlike GetParentFrame this may return the window itself, when it is a frame with no frame above
// it.
CFrameWnd* CWnd::GetTopLevelFrame() const {
    CFrameWnd* f = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandle(m_hWnd));
    if (!f)
        f = GetParentFrame();
    while (f && f->GetParentFrame())
        f = f->GetParentFrame();
    return f;
}

CWnd* CWnd::GetWindow(UINT nCmd) const {
    if (nCmd == GW_CHILD) {
        std::vector<HWND> c = OrderedChildren(m_hWnd);
        return c.empty() ? nullptr : CWnd::FromHandle(c.front());
    }
    if (nCmd == GW_OWNER)
        return GetParent();
    WindowRecord* r = AfxRecord(m_hWnd);
    if (!r)
        return nullptr;
    // Siblings come in the order of OrderedChildren, so among child frames GW_HWNDNEXT is the one
    // behind and GW_HWNDPREV the one in front.
    std::vector<HWND> siblings = OrderedChildren(r->parent);
    auto it = std::find(siblings.begin(), siblings.end(), m_hWnd);
    if (it == siblings.end())
        return nullptr;
    switch (nCmd) {
    case GW_HWNDFIRST:
        return CWnd::FromHandle(siblings.front());
    case GW_HWNDLAST:
        return CWnd::FromHandle(siblings.back());
    case GW_HWNDNEXT:
        return it + 1 == siblings.end() ? nullptr : CWnd::FromHandle(*(it + 1));
    case GW_HWNDPREV:
        return it == siblings.begin() ? nullptr : CWnd::FromHandle(*(it - 1));
    default:
        return nullptr;
    }
}

// Looks at direct children only; with duplicate IDs the first in the list wins.
CWnd* CWnd::GetDlgItem(int nID) const {
    WindowRecord* r = AfxRecord(m_hWnd);
    if (!r)
        return nullptr;
    for (HWND c : r->children)
        if (WindowRecord* cr = AfxRecord(c); cr && cr->id == nID)
            return CWnd::FromHandle(c);
    return nullptr;
}

int CWnd::GetDlgCtrlID() const {
    WindowRecord* r = AfxRecord(m_hWnd);
    return r ? r->id : 0;
}

// True at any depth, but a window is not its own child.
BOOL CWnd::IsChild(const CWnd* pWnd) const {
    if (!pWnd)
        return FALSE;
    for (HWND h = ::GetParent(pWnd->m_hWnd); h; h = ::GetParent(h))
        if (h == m_hWnd)
            return TRUE;
    return FALSE;
}

CWnd* CWnd::WindowFromPoint(POINT point) {
    // Top-level windows from the one in front: pop-ups, the modal dialog, the active and the main window,
    // then the others (the offscreen platform keeps no stacking order of its own).
    QPoint p(point.x, point.y);
    std::vector<QWidget*> candidates;
    if (QWidget* w = QApplication::activePopupWidget())
        candidates.push_back(w);
    if (QWidget* w = QApplication::activeModalWidget())
        candidates.push_back(w);
    if (QWidget* w = QApplication::activeWindow())
        candidates.push_back(w);
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd && app->m_pMainWnd->GetWidget())
        candidates.push_back(app->m_pMainWnd->GetWidget());
    for (QWidget* w : QApplication::topLevelWidgets())
        candidates.push_back(w);
    // The first visible window that contains the point and resolves to a handle wins, so the order
    // of the list decides between overlapping windows, and a window listed twice does no harm.
    for (QWidget* top : candidates) {
        if (!top->isVisible())
            continue;
        QPoint local = top->mapFromGlobal(p);
        if (!top->rect().contains(local))
            continue;
        // Null here means that no child lies under the point, and the top-level window itself is
        // taken.
        QWidget* child = top->childAt(local);
        if (HWND h = AfxHandleOf(child ? child : top))
            return CWnd::FromHandle(h);
    }
    return nullptr;
}

BOOL IsWindow(HWND hWnd) {
    return AfxRecord(hWnd) != nullptr;
}

// ---- State ---------------------------------------------------------------------------------------------

QWidget* CWnd::GetWidget() const {
    return AfxWidget(m_hWnd);
}
// The widget that client coordinates refer to: the viewport of a scrolling widget, the content of
// a child frame if it has any, otherwise the widget itself. Child placement and the coordinate
// conversions below depend on it.
QWidget* CWnd::GetClientWidget() const {
    QWidget* w = GetWidget();
    if (auto* sa = qobject_cast<QAbstractScrollArea*>(w))
        return sa->viewport();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
        return sub->widget() ? sub->widget() : w;
    return w;
}

// Children of a scroll area go into the scrolled content so that they move with it, whereas
// GetClientWidget returns the fixed viewport. MoveWindow makes up for the difference. Without a
// parent the result is null, which makes a top-level widget.
QWidget* AfxChildContainer(const CWnd* pParent) {
    if (!pParent)
        return nullptr;
    if (auto* sa = qobject_cast<QScrollArea*>(pParent->GetWidget()))
        if (sa->widget())
            return sa->widget();
    return pParent->GetClientWidget();
}

HWND GetFocus() {
    QWidget* fw = QApplication::focusWidget();
    if (!fw) {
        // Offscreen and before the first activation Qt has no focus widget yet: take the active
        // (or main) window's own idea of its focus.
        QWidget* top = QApplication::activeWindow();
        if (!top)
            if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd)
                top = app->m_pMainWnd->GetWidget();
        // A modal dialog takes precedence over the active or main window.
        if (QWidget* modal = QApplication::activeModalWidget())
            top = modal;
        fw = top ? top->focusWidget() : nullptr;
    }
    // The edit field of an editable combo box holds the focus, as the system has it.
    if (auto* combo = qobject_cast<QComboBox*>(fw); combo && combo->lineEdit())
        fw = combo->lineEdit();
    return fw ? AfxHandleOf(fw) : nullptr;
}

CWnd* CWnd::GetFocus() {
    return CWnd::FromHandle(::GetFocus());
}

// Returns the focus as it was before the change, also when hWnd is unknown and nothing moves.
HWND SetFocus(HWND hWnd) {
    HWND old = ::GetFocus();
    if (QWidget* w = AfxWidget(hWnd)) {
        QWidget* target = w->focusProxy() ? w->focusProxy() : w;
        target->setFocus(Qt::OtherFocusReason);
    }
    return old;
}

CWnd* CWnd::SetFocus() {
    return CWnd::FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetActiveWindow() {
    QWidget* w = QApplication::activeWindow();
    return w ? CWnd::FromHandle(AfxHandleOf(w)) : nullptr;
}

HWND GetCapture() {
    return s_hWndCapture;
}
CWnd* CWnd::GetCapture() {
    return CWnd::FromHandle(s_hWndCapture);
}

CWnd* CWnd::SetCapture() {
    HWND old = s_hWndCapture;
    if (old == m_hWnd)
        return CWnd::FromHandle(old);
    // The new owner is recorded before the old one is told, so a WM_CAPTURECHANGED handler that
    // calls GetCapture sees the new window. lParam carries it as well.
    s_hWndCapture = m_hWnd;
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        if (QWidget* w = GetWidget())
            w->grabMouse();
    if (old && AfxRecord(old))
        SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
    return CWnd::FromHandle(old);
}

BOOL ReleaseCapture() {
    HWND old = s_hWndCapture;
    if (!old)
        return TRUE;
    // Cleared before the message goes out, so a WM_CAPTURECHANGED handler that calls
    // ReleaseCapture again returns at once instead of recursing.
    s_hWndCapture = nullptr;
    if (QWidget* w = AfxWidget(old))
        w->releaseMouse();
    if (AfxRecord(old))
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

BOOL CWnd::IsWindowEnabled() const {
    QWidget* w = GetWidget();
    return w && w->isEnabled();
}

// Returns whether the window was disabled before, not whether the call worked. In Qt a child of a
// disabled parent counts as disabled too.
BOOL CWnd::EnableWindow(BOOL bEnable) {
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    BOOL wasDisabled = !w->isEnabled();
    w->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowVisible() const {
    QWidget* w = GetWidget();
    return w && w->isVisible();
}
BOOL IsWindowVisible(HWND hWnd) {
    QWidget* w = AfxWidget(hWnd);
    return w && w->isVisible();
}

namespace {
// The object name is the only link between an event ID and its QTimer: ID 7 is found again as
// "afxTimer7".
QString TimerName(UINT_PTR nIDEvent) {
    return QStringLiteral("afxTimer%1").arg(qulonglong(nIDEvent));
}
} // namespace

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const {
    QWidget* w = GetWidget();
    if (!w || !lpwndpl || !w->isWindow())
        return FALSE;
    // For a maximized or minimized window the place to remember is the one it returns to when
    // restored.
    const QRect r = w->isMaximized() || w->isMinimized() ? w->normalGeometry() : w->geometry();
    lpwndpl->showCmd = w->isMaximized() ? SW_SHOWMAXIMIZED : w->isMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    // The far edges are computed from the size because QRect::right() is one less: left 100 and
    // width 300 give 400 here, but r.right() is 399.
    lpwndpl->rcNormalPosition = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) {
    QWidget* w = GetWidget();
    if (!w || !lpwndpl || !w->isWindow())
        return FALSE;
    const RECT& rc = lpwndpl->rcNormalPosition;
    QRect r(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    // A place on a screen that is gone, or larger than the screen, is brought back onto the nearest one.
    QScreen* screen = QGuiApplication::screenAt(r.center());
    if (!screen)
        screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        // The size is cut first, which also keeps the lower bound of the clamp below from
        // exceeding the upper one. With 1920 available pixels from 0, a window 400 wide at 1800
        // moves to 1919 - 400 + 1 = 1520.
        r.setWidth(std::min(r.width(), avail.width()));
        r.setHeight(std::min(r.height(), avail.height()));
        if (!avail.contains(r))
            r.moveTo(std::clamp(r.left(), avail.left(), avail.right() - r.width() + 1),
                     std::clamp(r.top(), avail.top(), avail.bottom() - r.height() + 1));
    }
    // An empty rectangle leaves the present geometry alone; the show command below still applies.
    if (r.width() > 0 && r.height() > 0)
        w->setGeometry(r);
    if (lpwndpl->showCmd != 0)
        ShowWindow(int(lpwndpl->showCmd));
    return TRUE;
}

// Setting an ID that is already running restarts the same timer with the new interval. The timer
// repeats until KillTimer or until the widget is deleted.
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*) {
    QWidget* w = GetWidget();
    if (!w)
        return 0;
    // Direct children only, otherwise a timer with the same ID on a child widget would be taken
    // for this window's.
    auto* timer = w->findChild<QTimer*>(TimerName(nIDEvent), Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(w); // goes with the window
        timer->setObjectName(TimerName(nIDEvent));
        HWND hWnd = m_hWnd;
        // Captures the handle, not the object, and checks it on each tick: the widget and its
        // timers can outlive the window record until the event loop deletes them.
        QObject::connect(timer, &QTimer::timeout, [hWnd, nIDEvent]() {
            if (AfxRecord(hWnd))
                SendMessageA(hWnd, WM_TIMER, WPARAM(nIDEvent), 0);
        });
    }
    timer->start(int(nElapse));
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    QWidget* w = GetWidget();
    auto* timer = w ? w->findChild<QTimer*>(TimerName(nIDEvent), Qt::FindDirectChildrenOnly) : nullptr;
    if (!timer)
        return FALSE;
    // Perhaps called from the timer's own WM_TIMER: it goes once that is over.
    timer->stop();
    // Without its name the dying timer can't be found, so a SetTimer with the same ID before the
    // deletion makes a new one instead of restarting this one.
    timer->setObjectName(QString());
    timer->deleteLater();
    return TRUE;
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    // isHidden looks at the widget's own state, so a shown child inside a hidden parent still
    // counts as shown.
    BOOL was = !w->isHidden();
    switch (nCmdShow) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_SHOWMAXIMIZED:
        w->showMaximized();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        w->showMinimized();
        break;
    case SW_RESTORE:
        w->showNormal();
        break;
    // These show the window without activating it; the default case also activates a top-level
    // window.
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        w->show();
        break;
    default:
        w->show();
        if (w->isWindow())
            w->activateWindow();
        break;
    }
    return was;
}

BOOL CWnd::IsIconic() const {
    QWidget* w = GetWidget();
    return w && w->isMinimized();
}
void CWnd::SetRedraw(BOOL bRedraw) {
    if (QWidget* w = GetWidget())
        w->setUpdatesEnabled(bRedraw != FALSE);
}
void CWnd::Invalidate(BOOL) {
    if (QWidget* w = GetWidget())
        w->update();
}
// Paints at once, whereas Invalidate only schedules a paint for the event loop.
void CWnd::UpdateWindow() {
    if (QWidget* w = GetWidget())
        w->repaint();
}
void CWnd::BringWindowToTop() {
    if (QWidget* w = GetWidget()) {
        w->raise();
        if (w->isWindow())
            w->activateWindow();
    }
}

// ---- Text ----------------------------------------------------------------------------------------------

void CWnd::SetWindowText(const char* lpszString) {
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString));
}

// Reads the widget directly, so a WM_GETTEXT handler is not consulted, while SetWindowText does go
// through WM_SETTEXT.
void CWnd::GetWindowText(CString& rString) const {
    QWidget* w = GetWidget();
    rString = w ? AfxGetWidgetText(w) : CString();
}

void CWnd::SetDlgItemText(int nID, const char* lpszString) {
    if (CWnd* p = GetDlgItem(nID))
        p->SetWindowText(lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    // Emptied first, so a missing control gives an empty string and length 0.
    rString.Empty();
    if (CWnd* p = GetDlgItem(nID))
        p->GetWindowText(rString);
    return rString.GetLength();
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam) {
    CWnd* p = GetDlgItem(nID);
    return p ? p->SendMessage(message, wParam) : 0;
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) {
    if (CWnd* p = GetDlgItem(nIDButton))
        p->SendMessage(BM_SETCHECK, nCheck);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
    CWnd* p = GetDlgItem(nIDButton);
    return p ? UINT(p->SendMessage(BM_GETCHECK)) : 0;
}

int GetClassNameA(HWND hWnd, char* lpClassName, int nMaxCount) {
    WindowRecord* r = AfxRecord(hWnd);
    if (!r || nMaxCount <= 0 || !lpClassName)
        return 0;
    // Leaves room for the terminator: "MDIClient" in a buffer of 5 becomes "MDIC" and 4 is
    // returned.
    int n = std::min<int>(int(r->className.size()), nMaxCount - 1);
    std::copy(r->className.begin(), r->className.begin() + n, lpClassName);
    lpClassName[n] = 0;
    return n;
}

void AfxSetWindowText(HWND hWnd, const char* lpszNew) {
    CWnd* p = CWnd::FromHandle(hWnd);
    if (!p)
        return;
    CString old;
    p->GetWindowText(old);
    // Sends nothing when the text is already the same, so no WM_SETTEXT handling is set off.
    if (old != CString(lpszNew))
        p->SetWindowText(lpszNew);
}

// ---- Geometry ------------------------------------------------------------------------------------------

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    QWidget* w = GetWidget();
    if (!w)
        return;
    QPoint pos(x, y);
    CWnd* parent = GetParent();
    if (parent && !w->isWindow() && w->parentWidget()) {
        QWidget* client = parent->GetClientWidget();
        // The position is relative to the parent's client area, but Qt wants it relative to the
        // parent widget, which may be scrolled content. With the content scrolled down by 30,
        // client y 10 becomes 40.
        pos = w->parentWidget()->mapFromGlobal(client->mapToGlobal(QPoint(x, y)));
    }
    w->setGeometry(pos.x(), pos.y(), std::max(0, nWidth), std::max(0, nHeight));
    if (bRepaint)
        w->update();
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

// Right and bottom lie just past the last pixel: x 50 and width 200 give 250. For a top-level
// window the frame and title bar drawn by the system are not included.
void CWnd::GetWindowRect(LPRECT lpRect) const {
    QWidget* w = GetWidget();
    if (!w) {
        *lpRect = CRect();
        return;
    }
    QPoint tl = w->mapToGlobal(QPoint(0, 0));
    *lpRect = CRect(tl.x(), tl.y(), tl.x() + w->width(), tl.y() + w->height());
}

void CWnd::GetClientRect(LPRECT lpRect) const {
    QWidget* c = GetClientWidget();
    *lpRect = c ? CRect(0, 0, c->width(), c->height()) : CRect();
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const {
    if (QWidget* c = GetClientWidget()) {
        QPoint p = c->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
        lpPoint->x = p.x();
        lpPoint->y = p.y();
    }
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const {
    if (QWidget* c = GetClientWidget()) {
        QPoint p = c->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
        lpPoint->x = p.x();
        lpPoint->y = p.y();
    }
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
    CPoint tl(lpRect->left, lpRect->top), br(lpRect->right, lpRect->bottom);
    ScreenToClient(&tl);
    ScreenToClient(&br);
    *lpRect = CRect(tl.x, tl.y, br.x, br.y);
}

void CWnd::CenterWindow() {
    QWidget* w = GetWidget();
    if (!w)
        return;
    QWidget* owner = w->parentWidget();
    if (owner) {
        // Taken in global coordinates because Qt moves a top-level window in screen coordinates.
        // An owner of 800 by 600 at (100, 100) has its centre at (499, 399), so a window of 400 by
        // 300 goes to (299, 249).
        QRect og(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        w->move(og.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

void CWnd::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->m_pMainWnd : nullptr;
    // Help requests go to the main window. The comparison with this stops a main window without
    // its own WinHelp from calling itself forever.
    if (main && main != this)
        main->WinHelp(dwData, nCmd);
}

// ---- Default handlers ------------------------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) {
    return int(Default());
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
