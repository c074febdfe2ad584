/*
 * Implements the frame window: it loads its resources, creates and tracks the active view, routes
 * commands, keeps title and status text current, and answers help requests. LoadFrame drives the
 * set-up, and window creation leads through OnCreate and OnCreateClient to CreateView. OnCmdMsg
 * offers a command to the active view, the frame and the application in turn. Shift+F1 help is a
 * state shared by m_bHelpMode and s_pHelpModeFrame: OnContextHelp sets both, ExitHelpMode clears
 * both, and OnCommand and AfxHelpModeFilter act on it.
 */
#include "cframewnd.h"
#include "accessibility.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "accessibility.h"
#include "cdialog.h"
#include "cdocument.h"
#include "cmenu.h"
#include "cursors.h"
#include "cview.h"
#include "cwinapp.h"
#include "frame_widgets.h"
#include "menu_model.h"
#include "resource_icon.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

namespace {
// The frame that is in Shift+F1 mode, or null. AfxHelpModeFilter sees events of many widgets and
// finds the frame through this pointer.
CFrameWnd* s_pHelpModeFrame = nullptr;
// A frame's first place: the desktop places it.
const CRect rectDefault(0, 0, 0, 0);
} // namespace

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_COMMAND(ID_HELP, &CFrameWnd::OnHelp)
ON_COMMAND(ID_CONTEXT_HELP, &CFrameWnd::OnContextHelp)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;
// The pointer must not outlive the frame, or the event filter would use a deleted object.
CFrameWnd::~CFrameWnd() {
    if (s_pHelpModeFrame == this)
        s_pHelpModeFrame = nullptr;
}

QWidget* CFrameWnd::CreateNativeWindow(const CREATESTRUCT& cs, QWidget* pParentWidget) {
    return CreateFrameWidget(cs, pParentWidget);
}

QWidget* CFrameWnd::CreateFrameWidget(const CREATESTRUCT&, QWidget* pParentWidget) {
    auto* w = new AfxMainWindow(pParentWidget);
    auto* central = new QWidget(w);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    w->setCentralWidget(central);
    return w;
}

BOOL CFrameWnd::Create(const char*, const char* lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       const char*, DWORD, CCreateContext* pContext) {
    // Kept because UpdateFrameTitleForDocument reads the FWS_ title bits from it later.
    m_dwFrameStyle = dwStyle;
    // A title already taken from the resources wins over the window name.
    if (lpszWindowName && m_strTitle.IsEmpty())
        m_strTitle = lpszWindowName;
    RECT r = rect;
    // The frame is created hidden whatever the style says, so its views can be filled before
    // ActivateFrame shows it.
    if (!CWnd::Create("AfxFrameOrView", lpszWindowName, dwStyle & ~DWORD(WS_VISIBLE), r, pParentWnd, 0, pContext))
        return FALSE;
    // A top-level frame without a size of its own gets four fifths of the screen, in its middle.
    QWidget* w = GetWidget();
    // For example, an available area of 1920 by 1040 at the origin gives a frame of 1536 by 832
    // with its corner at 192, 104.
    if (w && w->isWindow() && CRect(rect).IsRectEmpty())
        if (QScreen* screen = w->screen()) {
            const QRect avail = screen->availableGeometry();
            QRect placed(QPoint(0, 0), avail.size() * 4 / 5);
            placed.moveCenter(avail.center());
            w->setGeometry(placed);
        }
    return TRUE;
}

// Only the menu is required. Without an accelerator table the frame has no shortcut keys of its
// own, and without a title string it takes the application's name.
BOOL CFrameWnd::LoadFrameResources(UINT nIDResource) {
    auto menu = std::make_unique<CMenu>();
    if (!menu->LoadMenu(nIDResource))
        return FALSE;
    // The frame owns the CMenu, which has to live as long as the default menu taken from it is in
    // use.
    m_pMenuOwned = std::move(menu);
    m_hMenuDefault = AfxMenuOf(m_pMenuOwned->m_hMenu);
    auto accel = std::make_unique<std::vector<AcceleratorEntry>>();
    if (LoadAcceleratorTable(AfxGetResourceHandle(), nIDResource, *accel)) {
        m_ownAccelerators = std::move(accel);
        m_pAccelerators = m_ownAccelerators.get();
    }
    std::string title;
    // The title is the part before the first line break: "Editor\nText" gives "Editor", and a
    // string without a break is used whole.
    if (LoadResString(AfxGetResourceHandle(), nIDResource, title))
        m_strTitle = CString(title.substr(0, title.find('\n')));
    else if (CWinApp* app = AfxGetApp())
        m_strTitle = app->m_pszAppName;
    return TRUE;
}

void CFrameWnd::LoadFrameIcon(UINT nIDResource) {
    std::vector<ImageResource> icons;
    if (!LoadIconResource(AfxGetResourceHandle(), nIDResource, icons))
        return;
    // Decoded when drawn: a frame's icon is often never shown in some of its sizes.
    GetWidget()->setWindowIcon(AfxResourceIcon(icons));
}

// The resources come first because Create needs the title they set. The icon comes after Create
// because it is set on the widget.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    if (!LoadFrameResources(nIDResource))
        return FALSE;
    if (!Create(nullptr, m_strTitle, dwDefaultStyle, rectDefault, pParentWnd, nullptr, 0, pContext))
        return FALSE;
    LoadFrameIcon(nIDResource);
    if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(this))
        mdi->UpdateMenuForActiveChild();
    // Without a creation context the views get their initial update here. With one it is left to
    // the caller, and InitialUpdateFrame sends the same message.
    if (!pContext)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
    // The creation context given to Create arrives here as lpCreateParams and may be null.
    // Returning -1 makes the creation of the window fail.
    auto* pContext = static_cast<CCreateContext*>(lpcs ? lpcs->lpCreateParams : nullptr);
    if (!OnCreateClient(lpcs, pContext))
        return -1;
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    // A frame without a view class is valid and simply starts with an empty client area.
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext) != nullptr;
    return TRUE;
}

// The class in the context must derive from CWnd, since the new object is cast without a check.
// The result is null if the object or its window could not be made.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext) {
    auto* pView = static_cast<CWnd*>(pContext->m_pNewViewClass->CreateObject());
    if (!pView)
        return nullptr;
    if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST, pContext)) {
        delete pView; // a failed creation leaves the object without a window
        return nullptr;
    }
    if (QWidget* container = AfxChildContainer(this))
        if (auto* layout = container->layout())
            layout->addWidget(pView->GetWidget());
    // Only the first view created becomes active by itself; later ones wait for SetActiveView.
    if (auto* v = dynamic_cast<CView*>(pView); v && !m_pViewActive)
        m_pViewActive = v;
    return pView;
}

CView* CFrameWnd::GetActiveView() const {
    // A view that is gone is no longer active.
    if (m_pViewActive && !IsWindow(m_pViewActive->m_hWnd))
        return nullptr;
    return m_pViewActive;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* old = GetActiveView();
    if (old == pViewNew)
        return;
    // The new view is stored before the notifications, so a handler that calls GetActiveView
    // already sees it. The old view is told first, then the new one; either may be null.
    m_pViewActive = pViewNew;
    if (bNotify) {
        if (old)
            old->OnActivateView(FALSE, pViewNew, old);
        if (pViewNew)
            pViewNew->OnActivateView(TRUE, pViewNew, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument() {
    CView* v = GetActiveView();
    return v ? v->GetDocument() : nullptr;
}

void CFrameWnd::ActivateFrame() {
    QWidget* w = GetWidget();
    if (!w)
        return;
    // A frame that is already visible keeps its present state; a hidden one is shown at its normal
    // size.
    ShowWindow(w->isVisible() ? SW_SHOW : SW_SHOWNORMAL);
    BringWindowToTop();
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
    // With no active view, the first child that is a view is chosen. It is not notified here,
    // because the activation call below does that once the views have been updated.
    if (!GetActiveView()) {
        for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
            if (auto* v = dynamic_cast<CView*>(c)) {
                SetActiveView(v, FALSE);
                break;
            }
    }
    // The views receive their initial update while fill is in scope, and the frame is activated
    // only after that scope has ended.
    if (bMakeVisible) {
        {
            AfxHiddenFill fill;
            SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
        }
        if (!m_hWnd)
            return; // the view closed its frame while it started
        ActivateFrame();
        if (CView* v = GetActiveView())
            v->OnActivateView(TRUE, v, v);
    }
    (void)pDoc;
    if (m_hWnd)
        OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::UpdateFrameTitleForDocument(const char* lpszDocName) {
    CString title = m_strTitle;
    // With the frame title "Editor" and the document "a.txt", FWS_PREFIXTITLE gives "a.txt -
    // Editor"; without it the result is "Editor - a.txt". Without FWS_ADDTOTITLE or a document
    // name the frame title stands alone.
    if ((m_dwFrameStyle & FWS_ADDTOTITLE) && lpszDocName && *lpszDocName) {
        if (m_dwFrameStyle & FWS_PREFIXTITLE)
            title = CString(lpszDocName) + " - " + m_strTitle;
        else
            title = m_strTitle + " - " + lpszDocName;
    }
    AfxSetWindowText(m_hWnd, title);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    CDocument* pDoc = GetActiveDocument();
    UpdateFrameTitleForDocument(bAddToTitle && pDoc ? pDoc->GetTitle().GetString() : nullptr);
}

void CFrameWnd::SetMessageText(const char* lpszText) {
    CFrameWnd* top = GetTopLevelFrame();
    if (!top)
        return;
    // A text set directly replaces a pending command prompt, so EndCommandPrompt will then leave
    // it in place.
    top->m_nIDTracking = 0;
    if (top->m_pStatusBar)
        top->m_pStatusBar->SetPaneText(0, lpszText);
}

void CFrameWnd::SetMessageText(UINT nID) {
    std::string s;
    // The program's own string wins over the framework's, and only its first line is shown.
    if (!LoadResString(AfxGetResourceHandle(), nID, s))
        s = AfxLoadFrameworkString(nID).str();
    SetMessageText(s.substr(0, s.find('\n')).c_str());
}

void CFrameWnd::ShowCommandPrompt(UINT nID) {
    CFrameWnd* top = GetTopLevelFrame();
    if (!top || !nID)
        return;
    top->SetMessageText(nID);
    // This must follow SetMessageText, which resets m_nIDTracking to 0.
    top->m_nIDTracking = nID;
}

void CFrameWnd::EndCommandPrompt() {
    CFrameWnd* top = GetTopLevelFrame();
    // The idle text returns only while a prompt is still showing. If the command wrote a message
    // of its own, tracking is already 0 and the message stays.
    if (top && top->m_nIDTracking)
        top->SetMessageText(AFX_IDS_IDLEMESSAGE);
}

CWnd* CFrameWnd::GetMessageBar() {
    CFrameWnd* top = GetTopLevelFrame();
    return top ? top->m_pStatusBar : nullptr;
}

void CFrameWnd::EnableDocking(DWORD) {}

void CFrameWnd::DockControlBar(CControlBar* pBar) {
    auto* main = qobject_cast<QMainWindow*>(GetWidget());
    auto* bar = pBar ? qobject_cast<QToolBar*>(pBar->GetWidget()) : nullptr;
    if (!main || !bar)
        return;
    // The alignment bits are tested in the order top, bottom, left, right, and a bar with none of
    // them goes to the top.
    DWORD s = pBar->GetBarStyle();
    Qt::ToolBarArea area = (s & CBRS_ALIGN_TOP)      ? Qt::TopToolBarArea
                           : (s & CBRS_ALIGN_BOTTOM) ? Qt::BottomToolBarArea
                           : (s & CBRS_ALIGN_LEFT)   ? Qt::LeftToolBarArea
                           : (s & CBRS_ALIGN_RIGHT)  ? Qt::RightToolBarArea
                                                     : Qt::TopToolBarArea;
    main->addToolBar(area, bar);
    bar->show();
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The active view (and through it its document) first, then the frame, then the application.
    if (CView* v = GetActiveView(); v && v->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // A child frame leaves the application to the main frame, which routes after itself.
    if (IsMDIChild())
        return FALSE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Menu and accelerator commands carry an lParam of 0. Notifications from controls carry a
    // window handle, so controls keep working in help mode.
    if (m_bHelpMode && lParam == 0) {
        // In Shift+F1 mode a command shows its help instead of running.
        UINT nID = LOWORD(wParam);
        ExitHelpMode();
        WinHelp(HID_BASE_COMMAND + nID, HELP_CONTEXT);
        return TRUE;
    }
    // The handler may delete this frame, so the handle is saved first. Afterwards the pointer is
    // only compared until the lookup shows that the frame still exists; members may be used only
    // after that test.
    HWND hWnd = m_hWnd;
    const BOOL bDone = CWnd::OnCommand(wParam, lParam);
    // The command has run (it may have closed this frame): its prompt has served.
    if (CWnd::FromHandlePermanent(hWnd) == this && !GetParentFrame())
        EndCommandPrompt();
    return bDone;
}

// The command is posted, so it runs after the caller has returned to the message loop.
void CFrameWnd::ExecuteCommand(UINT nID) {
    CFrameWnd* top = GetTopLevelFrame();
    (top ? top : this)->PostMessage(WM_COMMAND, nID, 0);
}

// Turns a key press into a WM_COMMAND and returns TRUE if an entry matched. Entries are tried in
// table order, and the first match wins.
BOOL CFrameWnd::TranslateAccelerators(const MSG* pMsg) {
    if (!m_pAccelerators)
        return FALSE;
    bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    for (const AcceleratorEntry& a : *m_pAccelerators) {
        UINT key = a.key;
        bool match;
        // A virtual key needs exactly the modifiers its entry names. A character below 0x20 stands
        // for Ctrl and a letter: 3 matches key code 0x43, Ctrl+C. Another character loses its case
        // bit, so 'a' (0x61) matches key code 0x41, with or without Shift.
        if (a.virtKey)
            match = key == pMsg->wParam && a.shift == shift && a.control == ctrl && a.alt == alt;
        else if (key < 0x20)
            match = ctrl && !alt && pMsg->wParam == key + 0x40; // a control character: Ctrl and its letter
        else
            match = (key & ~0x20u) == pMsg->wParam && !ctrl && !alt;
        if (match) {
            // The command goes to the main frame, which routes it to the active child frame, its view and
            // document first and then to itself and the application: a key of a child frame's table
            // reaches every handler a menu command would.
            CFrameWnd* top = GetTopLevelFrame();
            (top ? top : this)->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(a.command), 1), 0);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message != WM_KEYDOWN)
        return FALSE;
    if (m_bHelpMode && pMsg->wParam == VK_ESCAPE) {
        ExitHelpMode();
        return TRUE;
    }
    // Only the top-level frame translates keys: a child frame's accelerators are its template's,
    // which the main frame looks at first.
    if (GetParentFrame())
        return FALSE;
    return TranslateAccelerators(pMsg);
}

// Refreshes the title and then the control bars that are direct children, each with this frame as
// the target for its items.
void CFrameWnd::OnUpdateCmdUI(CFrameWnd*, BOOL) {
    OnUpdateFrameTitle(TRUE);
    for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        if (auto* bar = dynamic_cast<CControlBar*>(c))
            bar->OnUpdateCmdUI(this, TRUE);
}

void CFrameWnd::OnClose() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // The main window: every document closes (each with its frames), then the window goes.
        if (!app->SaveAllModified())
            return;
        app->CloseAllDocuments(FALSE);
        // Closing the documents may already have destroyed this window.
        if (m_hWnd)
            DestroyWindow();
        return;
    }
    CDocument* pDoc = GetActiveDocument();
    if (pDoc) {
        // The document closes with its last frame.
        bool otherFrame = false;
        POSITION pos = pDoc->GetFirstViewPosition();
        while (pos) {
            CView* v = pDoc->GetNextView(pos);
            if (v && v->GetParentFrame() != this)
                otherFrame = true;
        }
        // A document that also has a view outside this frame stays open, and only this frame is
        // destroyed.
        if (!otherFrame) {
            pDoc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    // Help mode ends while the window still exists, because leaving it resets the cursor and the
    // status text.
    if (s_pHelpModeFrame == this)
        ExitHelpMode();
    Default();
}

void CFrameWnd::PostNcDestroy() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // The application must not keep a pointer to the frame deleted below. Losing the main
        // window also ends the message loop.
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    // The frame deletes itself once its window is gone, so it must be created with new and not
    // touched afterwards.
    delete this;
}

// ---- Help ------------------------------------------------------------------------------------------------

void CFrameWnd::OnHelp() {
    // With a menu open, F1 asks for the highlighted command.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        if (UINT id = AfxActionCommand(menu->activeAction())) {
            menu->close();
            WinHelp(HID_BASE_COMMAND + id, HELP_CONTEXT);
            return;
        }
    }
    // A bar without a window of its own (the notice bar and its button) names its own context.
    if (DWORD context = AfxWidgetHelpContext(QApplication::focusWidget())) {
        WinHelp(context, HELP_CONTEXT);
        return;
    }
    // The focused window and then its parents are asked in turn; the first that shows help ends
    // the search.
    for (HWND h = ::GetFocus(); h; h = ::GetParent(h))
        if (SendMessageA(h, WM_COMMANDHELP, 0, 0))
            return;
    // With no answer from any of them, the active frame's own help topic is shown, or this frame's
    // if none is active.
    CFrameWnd* f = GetActiveFrame();
    WinHelp(HID_BASE_RESOURCE + (f ? f->m_nIDHelp : m_nIDHelp), HELP_CONTEXT);
}

void CFrameWnd::OnContextHelp() {
    // The mode belongs to the top-level frame, wherever the command was routed.
    if (CFrameWnd* top = GetTopLevelFrame(); top && top != this) {
        top->OnContextHelp();
        return;
    }
    if (m_bHelpMode)
        return;
    m_bHelpMode = TRUE;
    s_pHelpModeFrame = this;
    // The program's own help cursor is preferred, with the system's standard one as the fallback.
    HCURSOR h = AfxGetApp() ? AfxGetApp()->LoadCursor(AFX_IDC_CONTEXTHELP) : nullptr;
    SetCursor(h ? h : LoadStandardCursorHandle(IDC_HELP));
    SetMessageText(AFX_IDS_HELPMODEMESSAGE);
}

void CFrameWnd::OnHelpFinder() {
    WinHelp(0, HELP_FINDER);
}

void CFrameWnd::ExitHelpMode() {
    if (!m_bHelpMode)
        return;
    // The mode is cleared before the cursor and status text are restored, so a second call returns
    // at once.
    m_bHelpMode = FALSE;
    if (s_pHelpModeFrame == this)
        s_pHelpModeFrame = nullptr;
    SetCursor(nullptr);
    SetMessageText(AFX_IDS_IDLEMESSAGE);
}

// In Shift+F1 mode the next click anywhere asks the window under the mouse for its help context.
bool AfxHelpModeFilter(QObject* pReceiver, QEvent* pEvent) {
    CFrameWnd* frame = s_pHelpModeFrame;
    if (!frame)
        return false;
    auto* w = qobject_cast<QWidget*>(pReceiver);
    // Menus work as usual: the command chosen then shows its help (CFrameWnd::OnCommand).
    if (!w || qobject_cast<QMenu*>(w) || w->inherits("QMenuBar"))
        return false;
    // Releases and double clicks are swallowed so that no widget acts on them in help mode; other
    // events, such as moves and painting, pass through.
    if (pEvent->type() != QEvent::MouseButtonPress)
        return pEvent->type() == QEvent::MouseButtonRelease || pEvent->type() == QEvent::MouseButtonDblClick;
    auto* me = static_cast<QMouseEvent*>(pEvent);
    QPoint global = me->globalPosition().toPoint();
    DWORD context = 0;
    if (auto* button = qobject_cast<QToolButton*>(w))
        if (QAction* a = button->defaultAction())
            context = HID_BASE_COMMAND + AfxActionCommand(a);
    if (!context)
        context = AfxWidgetHelpContext(w);
    if (!context) {
        // Each window from the clicked one outwards gets the point in its own client coordinates,
        // and the first nonzero context wins. A frame that gives none supplies its resource's
        // context instead.
        for (HWND h = AfxHandleOf(w); h && !context; h = ::GetParent(h)) {
            CWnd* p = CWnd::FromHandle(h);
            CPoint pt(global.x(), global.y());
            p->ScreenToClient(&pt);
            context = DWORD(SendMessageA(h, WM_HELPHITTEST, 0, MAKELPARAM(WORD(pt.x), WORD(pt.y))));
            if (!context)
                if (auto* f = dynamic_cast<CFrameWnd*>(p); f && f->m_nIDHelp)
                    context = HID_BASE_RESOURCE + f->m_nIDHelp;
        }
    }
    // Help mode ends before help opens, so the clicks that follow work normally again.
    frame->ExitHelpMode();
    if (!context)
        context = HID_BASE_RESOURCE + frame->m_nIDHelp;
    frame->WinHelp(context, HELP_CONTEXT);
    return true;
}
