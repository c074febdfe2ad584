// An object that takes part in command routing, with the message-map machinery: per-class tables of
// handlers, one line per entry, each table chained to its base class's.
#pragma once

#include "afxmsgs.h"
#include "cobject.h"

class CCmdTarget;
class CCmdUI;

// What a handler thunk receives; the thunk unpacks it into the handler's own parameters.
struct AFX_MSGCALL {
    WPARAM wParam;
    LPARAM lParam;
    UINT nID;       // command id (commands, notifications)
    void* pExtra;   // CCmdUI* for update handlers
    LRESULT result; // a notification handler's result, a message handler's return value
};
using AFX_PMSGTHUNK = LRESULT (*)(CCmdTarget*, AFX_MSGCALL&);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // WM_COMMAND, WM_NOTIFY or another message
    UINT nCode;    // command or notification code
    UINT nID;      // first control or command id
    UINT nLastID;  // last id of a range
    AFX_PMSGTHUNK pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Passed to OnCmdMsg to ask only whether a handler exists.
struct AFX_CMDHANDLERINFO {};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // Looks for a handler of the command (or notification code) in this object's map chain and calls it.
    // With pHandlerInfo set it only reports whether one exists.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // Wait cursor while a long operation runs.
    void BeginWaitCursor();
    void EndWaitCursor();

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }

protected:
    // The first entry of the chain for a message (code 0, id 0), or null.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;
};

// The state of one user-interface element (menu item, toolbar button) that an update handler sets.
class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    BOOL m_bEnableChanged = FALSE;

    virtual void Enable(BOOL bOn = TRUE);
    // The element's text (a status-bar pane's); elements without a text of their own ignore it.
    virtual void SetText(const char* lpszText);

    // Asks the target's routing for an update handler; without one, and with bDisableIfNoHandler, the
    // element is enabled exactly when some handler of the command exists.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);
};

// Decides whether a command may run now: the answer of its update handler, enabled when it has none.
class CTestCmdUI : public CCmdUI {
public:
    BOOL m_bEnabled = TRUE;
    void Enable(BOOL bOn = TRUE) override {
        m_bEnabled = bOn;
        m_bEnableChanged = TRUE;
    }
};

// ---- Message maps -------------------------------------------------------------------------------------

#define DECLARE_MESSAGE_MAP()                                                                                          \
public:                                                                                                                \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                      \
    const AFX_MSGMAP* GetMessageMap() const override {                                                                 \
        return GetThisMessageMap();                                                                                    \
    }

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                                                   \
        using TheBaseClass = baseClass;                                                                                \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                                              \
    { 0, 0, 0, 0, nullptr }                                                                                            \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};                      \
    return &messageMap;                                                                                                \
    }

#define AFX_THIS(p) static_cast<ThisClass*>(p)

// Commands and their update handlers: handlers are given as pointers to members (&CMyView::OnFoo).
#define ON_COMMAND(id, memberFxn)                                                                                      \
    {WM_COMMAND, CN_COMMAND, UINT(id), UINT(id), [](CCmdTarget* p, AFX_MSGCALL&) -> LRESULT {                          \
         (AFX_THIS(p)->*(memberFxn))();                                                                                \
         return 0;                                                                                                     \
     }},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                                        \
    {WM_COMMAND, CN_COMMAND, UINT(id), UINT(idLast), [](CCmdTarget* p, AFX_MSGCALL& a) -> LRESULT {                    \
         (AFX_THIS(p)->*(memberFxn))(a.nID);                                                                           \
         return 0;                                                                                                     \
     }},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                            \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(id), UINT(id), [](CCmdTarget* p, AFX_MSGCALL& a) -> LRESULT {              \
         (AFX_THIS(p)->*(memberFxn))(static_cast<CCmdUI*>(a.pExtra));                                                  \
         return 0;                                                                                                     \
     }},

// Control notifications that come as WM_COMMAND (code in the high word of wParam).
#define ON_CONTROL(code, id, memberFxn)                                                                                \
    {WM_COMMAND, UINT(code), UINT(id), UINT(id), [](CCmdTarget* p, AFX_MSGCALL&) -> LRESULT {                          \
         (AFX_THIS(p)->*(memberFxn))();                                                                                \
         return 0;                                                                                                     \
     }},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)

// Notifications that come as WM_NOTIFY: handler(NMHDR* pNMHDR, LRESULT* pResult).
#define ON_NOTIFY(code, id, memberFxn)                                                                                 \
    {WM_NOTIFY, UINT(code), UINT(id), UINT(id), [](CCmdTarget* p, AFX_MSGCALL& a) -> LRESULT {                         \
         (AFX_THIS(p)->*(memberFxn))(reinterpret_cast<NMHDR*>(a.lParam), &a.result);                                   \
         return 0;                                                                                                     \
     }},

// Any message: LRESULT handler(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                                                 \
    {UINT(message), 0, 0, 0,                                                                                           \
     [](CCmdTarget* p, AFX_MSGCALL& a) -> LRESULT { return (AFX_THIS(p)->*(memberFxn))(a.wParam, a.lParam); }},

// Window messages with their unpacked parameters.
#define AFX_ON_WM_(msg, call)                                                                                          \
    {UINT(msg), 0, 0, 0, [](CCmdTarget* p, [[maybe_unused]] AFX_MSGCALL& a) -> LRESULT { call; }},
#define ON_WM_CREATE() AFX_ON_WM_(WM_CREATE, return AFX_THIS(p)->OnCreate(reinterpret_cast<LPCREATESTRUCT>(a.lParam)))
#define ON_WM_DESTROY() AFX_ON_WM_(WM_DESTROY, AFX_THIS(p)->OnDestroy(); return 0)
#define ON_WM_CLOSE() AFX_ON_WM_(WM_CLOSE, AFX_THIS(p)->OnClose(); return 0)
#define ON_WM_SIZE()                                                                                                   \
    AFX_ON_WM_(WM_SIZE, AFX_THIS(p)->OnSize(UINT(a.wParam), short(LOWORD(a.lParam)), short(HIWORD(a.lParam))); return 0)
#define AFX_MOUSE_CALL_(fn) AFX_THIS(p)->fn(UINT(a.wParam), CPoint(short(LOWORD(a.lParam)), short(HIWORD(a.lParam))))
#define ON_WM_MOUSEMOVE() AFX_ON_WM_(WM_MOUSEMOVE, AFX_MOUSE_CALL_(OnMouseMove); return 0)
#define ON_WM_LBUTTONUP() AFX_ON_WM_(WM_LBUTTONUP, AFX_MOUSE_CALL_(OnLButtonUp); return 0)
#define AFX_KEY_CALL_(fn) AFX_THIS(p)->fn(UINT(a.wParam), UINT(LOWORD(a.lParam)), UINT(HIWORD(a.lParam)))
#define ON_WM_KEYDOWN() AFX_ON_WM_(WM_KEYDOWN, AFX_KEY_CALL_(OnKeyDown); return 0)
#define ON_WM_KEYUP() AFX_ON_WM_(WM_KEYUP, AFX_KEY_CALL_(OnKeyUp); return 0)
#define ON_WM_CAPTURECHANGED()                                                                                         \
    AFX_ON_WM_(WM_CAPTURECHANGED, AFX_THIS(p)->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(a.lParam)));   \
               return 0)
#define ON_WM_TIMER() AFX_ON_WM_(WM_TIMER, AFX_THIS(p)->OnTimer(UINT_PTR(a.wParam)); return 0)
