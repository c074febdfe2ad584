// The multiple-document main frame (QMainWindow with a QMdiArea) and its child frames (QMdiSubWindow).
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "accessibility.h"
#include "afx_bridge.h"
#include "cdoctemplate.h"
#include "cdocument.h"
#include "cframewnd.h"
#include "cview.h"
#include "cwinapp.h"
#include "frame_widgets.h"
#include "menu_model.h"

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_COMMAND(ID_WINDOW_NEW, &CMDIFrameWnd::OnWindowNew)
ON_COMMAND(ID_WINDOW_CASCADE, &CMDIFrameWnd::OnWindowCascade)
ON_COMMAND(ID_WINDOW_TILE_HORZ, &CMDIFrameWnd::OnWindowTile)
ON_COMMAND(ID_WINDOW_TILE_VERT, &CMDIFrameWnd::OnWindowTile)
ON_COMMAND(ID_WINDOW_ARRANGE, &CMDIFrameWnd::OnWindowArrange)
ON_COMMAND(ID_NEXT_PANE, &CMDIFrameWnd::OnNextPane)
ON_COMMAND(ID_PREV_PANE, &CMDIFrameWnd::OnPrevPane)
ON_COMMAND_RANGE(AFX_IDM_FIRST_MDICHILD, AFX_IDM_FIRST_MDICHILD + 0xFF, &CMDIFrameWnd::OnWindowActivateChild)
END_MESSAGE_MAP()

namespace {

// The cast is unchecked: it relies on m_hWndMDIClient being the handle OnCreateClient registered
// for its QMdiArea.
QMdiArea* AreaOf(const CMDIFrameWnd* f) {
    return static_cast<QMdiArea*>(AfxWidget(f->m_hWndMDIClient));
}

// Marks the actions the two fill functions add, so that the next opening of the menu can tell them
// from the menu's own items and remove them.
const char kListAction[] = "afxListAction";

// The Window menu is known by its commands, not its title, which may be translated. Only the
// direct items count; sub-menus are not searched.
bool IsWindowMenu(QMenu* menu) {
    for (QAction* a : menu->actions()) {
        UINT id = AfxActionCommand(a);
        if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_SPLIT)
            return true;
    }
    return false;
}

// The recent files take the place of the first recent-file entry of the File menu.
void FillRecentFiles(QMenu* menu, CFrameWnd* frame) {
    // The entries of the last opening go first, or they would pile up. actions() returns a copy,
    // so removing does not disturb the loop, and deleteLater leaves the deletion to the event
    // loop.
    for (QAction* a : menu->actions())
        if (a->property(kListAction).toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    QAction* placeholder = nullptr;
    for (QAction* a : menu->actions())
        if (AfxActionCommand(a) == ID_FILE_MRU_FILE1)
            placeholder = a;
    CWinApp* app = AfxGetApp();
    if (!placeholder || !app)
        return;
    CRecentFileList* list = app->m_pRecentFileList.get();
    int n = list ? list->GetCount() : 0;
    // The placeholder stays in the menu even when hidden: it marks where the files are inserted
    // and is looked up again at the next opening. With an empty list it is the entry the user
    // sees.
    placeholder->setVisible(n == 0);
    placeholder->setEnabled(false);
    for (int i = 0; i < n; ++i) {
        QString path = AfxQ((*list)[i]);
        // Qt reads a single ampersand as a mnemonic, so "R&D.txt" must become "R&&D.txt" to show
        // as written. The path is also filled in last, so a percent sign in it is not taken for a
        // place marker.
        path.replace(QLatin1String("&"), QLatin1String("&&"));
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path), menu);
        a->setProperty(kListAction, true);
        a->setProperty("afxCommandId", UINT(ID_FILE_MRU_FILE1 + i));
        UINT id = UINT(ID_FILE_MRU_FILE1 + i);
        // The action keeps the handle, not the frame pointer, and looks the frame up when it is
        // triggered; if the lookup finds no frame, nothing happens.
        HWND h = frame->m_hWnd;
        QObject::connect(a, &QAction::triggered, [h, id]() {
            if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h)))
                f->ExecuteCommand(id);
        });
        menu->insertAction(placeholder, a);
    }
}

// The Window menu ends with the list of open child frames.
void FillWindowList(QMenu* menu, CMDIFrameWnd* frame) {
    for (QAction* a : menu->actions())
        if (a->property(kListAction).toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    // The frames are collected in the order of the client's child list, skipping windows that are
    // not CMDIChildWnd. OnWindowActivateChild counts the same way, and the two must stay in step
    // or an entry would activate the wrong frame.
    std::vector<CMDIChildWnd*> children;
    if (CWnd* client = CWnd::FromHandle(frame->m_hWndMDIClient)) {
        WindowRecord* r = AfxRecord(client->m_hWnd);
        for (HWND h : r->children)
            if (auto* c = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(h)))
                children.push_back(c);
    }
    if (children.empty())
        return;
    // The separator carries the mark too, so it disappears with the list when the last child frame
    // is gone.
    QAction* sep = menu->addSeparator();
    sep->setProperty(kListAction, true);
    CMDIChildWnd* active = frame->MDIGetActive();
    // Only nine frames are listed, so each has a one-digit mnemonic. The third one reads "&3
    // title" and sends AFX_IDM_FIRST_MDICHILD + 2.
    for (size_t i = 0; i < children.size() && i < 9; ++i) {
        CString title;
        children[i]->GetWindowText(title);
        QString text = AfxQ(title);
        text.replace(QLatin1String("&"), QLatin1String("&&"));
        auto* a = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(text));
        a->setProperty(kListAction, true);
        a->setCheckable(true);
        a->setChecked(children[i] == active);
        UINT id = UINT(AFX_IDM_FIRST_MDICHILD + i);
        a->setProperty("afxCommandId", id);
        HWND h = frame->m_hWnd;
        QObject::connect(a, &QAction::triggered, [h, id]() {
            if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h)))
                f->ExecuteCommand(id);
        });
    }
}

} // namespace

// ---- CMDIFrameWnd -------------------------------------------------------------------------------------

CMDIFrameWnd::CMDIFrameWnd() = default;

QWidget* CMDIFrameWnd::CreateFrameWidget(const CREATESTRUCT&, QWidget* pParentWidget) {
    return new AfxMainWindow(pParentWidget);
}

// Needs the widget made by CreateFrameWidget, since the cast to QMainWindow is unchecked. The area
// is registered as a child of this frame, which is why a child frame finds the main frame two
// parents up.
BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
    auto* main = static_cast<QMainWindow*>(GetWidget());
    auto* area = new QMdiArea(main);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    main->setCentralWidget(area);
    m_hWndMDIClient = AfxRegisterWidget(area, m_hWnd, AFX_IDW_PANE_FIRST, "MDIClient", WS_CHILD | WS_VISIBLE, nullptr);
    HWND h = m_hWnd;
    QObject::connect(area, &QMdiArea::subWindowActivated, [h](QMdiSubWindow* sub) {
        auto* f = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(h));
        // Qt also signals with a null sub-window when it deactivates the last one. Menu and title
        // are then left alone here; CMDIChildWnd::DestroyWindow refreshes them when a frame goes
        // away.
        if (!f || !sub)
            return;
        if (auto* child = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(AfxHandleOf(sub)))) {
            if (CView* v = child->GetActiveView())
                v->OnActivateView(TRUE, v, v);
        }
        f->UpdateMenuForActiveChild();
        f->OnUpdateFrameTitle(TRUE);
    });
    return TRUE;
}

namespace {
constexpr const char* kPaneFocus = kAfxPaneFocus;

// Gives the notice bar's button only while it can take the keyboard: null without a bar, with a
// hidden bar or with a disabled button. Callers use it to treat the button as a pane separate from
// the view.
QWidget* NoticeBarButton(QWidget* frame) {
    auto* sub = qobject_cast<QMdiSubWindow*>(frame);
    QWidget* container = sub ? sub->widget() : nullptr;
    auto* bar = container ? container->findChild<QFrame*>(kAfxNoticeBarName, Qt::FindDirectChildrenOnly) : nullptr;
    auto* button = bar && !bar->isHidden() ? bar->findChild<QPushButton*>() : nullptr;
    return button && button->isEnabled() ? button : nullptr;
}
} // namespace

// Puts the keyboard back into the active child frame, trying the widget MoveToNextPane remembered,
// then the active view, then the frame itself. FALSE means there is no active child frame.
BOOL CMDIFrameWnd::ReturnToView() {
    CMDIChildWnd* child = MDIGetActive();
    QWidget* sub = child ? child->GetWidget() : nullptr;
    if (!sub)
        return FALSE;
    auto* last = qobject_cast<QWidget*>(sub->property(kPaneFocus).value<QObject*>());
    // The remembered widget must still be inside this frame and able to take the focus. The notice
    // bar's button is excluded because it is a pane of its own; returning to it would not reach
    // the view.
    if (last && sub->isAncestorOf(last) && last->isVisible() && last->isEnabled() && last != NoticeBarButton(sub)) {
        last->setFocus(Qt::OtherFocusReason);
        return TRUE;
    }
    if (CView* view = child->GetActiveView()) {
        view->SetFocus();
        return TRUE;
    }
    child->SetFocus();
    return TRUE;
}

// Treats the active child frame, its notice bar button and the usable toolbars as a ring and moves
// the focus one step along it. The child frame, when there is one, always has index 0, which later
// steps rely on.
BOOL CMDIFrameWnd::MoveToNextPane(BOOL bForward) {
    auto* main = qobject_cast<QMainWindow*>(GetWidget());
    if (!main)
        return FALSE;
    CMDIChildWnd* child = MDIGetActive();
    QWidget* sub = child ? child->GetWidget() : nullptr;
    // The panes in order; each is entered at its widget (the child frame's is found when it is entered).
    std::vector<QWidget*> panes;
    if (sub)
        panes.push_back(sub);
    if (QWidget* button = sub ? NoticeBarButton(sub) : nullptr)
        panes.push_back(button);
    for (QToolBar* bar : main->findChildren<QToolBar*>())
        if (bar->isVisible() && !AfxKeyboardButtons(bar).empty())
            panes.push_back(bar);
    QWidget* focus = QApplication::focusWidget();
    size_t current = panes.size();
    // Searched from the back because the notice bar's button lies inside the child frame. From the
    // front, the frame would match first, and moving forward from the button would lead to the
    // button again instead of the toolbars.
    for (size_t i = panes.size(); i-- > 0;)
        if (focus && (focus == panes[i] || panes[i]->isAncestorOf(focus))) {
            current = i;
            break;
        }
    // A single pane that already has the focus leaves nowhere to go. If the focus is elsewhere,
    // current equals the size and that one pane can still be entered.
    if (panes.size() < 2 && current < panes.size())
        return FALSE;
    // Remembers the place in the child frame before leaving it, for ReturnToView. The test of sub
    // matters because without a child frame index 0 is a toolbar.
    if (current == 0 && sub && focus)
        sub->setProperty(kPaneFocus, QVariant::fromValue<QObject*>(focus));
    const size_t n = panes.size();
    if (n == 0)
        return FALSE;
    // With three panes, forward from 2 gives (2 + 1) % 3 = 0 and backward from 0 gives (0 + 3 - 1)
    // % 3 = 2; adding n keeps the unsigned value from going below zero. A focus outside the panes
    // enters at the first or the last one.
    const size_t next = current == n ? (bForward ? 0 : n - 1) : bForward ? (current + 1) % n : (current + n - 1) % n;
    QWidget* pane = panes[next];
    if (pane == sub)
        return ReturnToView();
    if (auto* bar = qobject_cast<QToolBar*>(pane)) {
        const std::vector<QToolButton*> buttons = AfxKeyboardButtons(bar);
        // The button the toolbar last had the keyboard at, while it can still take it.
        auto* last = qobject_cast<QToolButton*>(bar->property(kPaneFocus).value<QObject*>());
        // front() needs a non-empty list, which holds because toolbars without keyboard buttons
        // were not taken as panes above.
        QToolButton* to =
            last && std::find(buttons.begin(), buttons.end(), last) != buttons.end() ? last : buttons.front();
        to->setFocus(Qt::OtherFocusReason);
        return TRUE;
    }
    pane->setFocus(Qt::TabFocusReason);
    return TRUE;
}

// Returns null when there is no child frame, or when the sub-window does not belong to a
// CMDIChildWnd, so callers must test the result.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const {
    QMdiArea* area = AreaOf(this);
    QMdiSubWindow* sub = area ? area->currentSubWindow() : nullptr;
    if (!sub && area) {
        // Before Qt has activated anything, the topmost visible child frame counts.
        QList<QMdiSubWindow*> list = area->subWindowList(QMdiArea::StackingOrder);
        // In stacking order the topmost window comes last, so the list is walked from its end.
        for (auto it = list.rbegin(); it != list.rend() && !sub; ++it)
            if ((*it)->isVisible())
                sub = *it;
    }
    return sub ? dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(AfxHandleOf(sub))) : nullptr;
}

// A null window, or one that is not a sub-window, activates nothing. The menu is still refreshed,
// since activating the sub-window that is already current need not raise Qt's signal.
void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate) {
    QMdiArea* area = AreaOf(this);
    auto* sub = pWndActivate ? qobject_cast<QMdiSubWindow*>(pWndActivate->GetWidget()) : nullptr;
    if (area && sub)
        area->setActiveSubWindow(sub);
    UpdateMenuForActiveChild();
}

void CMDIFrameWnd::MDICascade() {
    if (QMdiArea* area = AreaOf(this))
        area->cascadeSubWindows();
}
void CMDIFrameWnd::MDITile() {
    if (QMdiArea* area = AreaOf(this))
        area->tileSubWindows();
}
void CMDIFrameWnd::MDIIconArrange() {
    // Minimised child frames line up along the bottom of the area.
    QMdiArea* area = AreaOf(this);
    if (!area)
        return;
    // Each minimised frame starts where the one before it ended: with widths of 160 they land at x
    // = 0, 160, 320. The height is taken per window, so their bottom edges line up.
    int x = 0;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        QSize s = sub->size();
        sub->move(x, area->viewport()->height() - s.height());
        x += s.width();
    }
}

// Without a child frame the main frame itself is the active frame, so the result is not null.
CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveDocument() : nullptr;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The active child frame routes through its view and document first.
    if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Next comes this frame's own message map, reached through CCmdTarget directly, and the
    // application is last. The first to return TRUE ends the search, so a child's handler wins
    // over one here for the same command.
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The child's accelerators are tried before the main frame's, so the same key in both tables goes
// to the child. The qualified call bypasses any override in the child's class.
BOOL CMDIFrameWnd::TranslateAccelerators(const MSG* pMsg) {
    if (CMDIChildWnd* child = MDIGetActive(); child && child->CFrameWnd::TranslateAccelerators(pMsg))
        return TRUE;
    return CFrameWnd::TranslateAccelerators(pMsg);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    CDocument* pDoc = GetActiveDocument();
    // The title's buffer stays valid during the call, as a temporary lives to the end of the full
    // expression. Null is passed when there is no document or no title is wanted.
    UpdateFrameTitleForDocument(bAddToTitle && pDoc ? pDoc->GetTitle().GetString() : nullptr);
}

// Puts the menu of the active child on the bar, or the default menu if the child has none. It is
// called from several places, often for one and the same change, so it returns early when that
// menu is already shown.
void CMDIFrameWnd::UpdateMenuForActiveChild() {
    auto* main = qobject_cast<QMainWindow*>(GetWidget());
    if (!main)
        return;
    CMDIChildWnd* child = MDIGetActive();
    AfxMenu* menu = child && child->m_hMenuShared ? child->m_hMenuShared : m_hMenuDefault;
    if (menu == m_pMenuShown)
        return;
    m_pMenuShown = menu;
    QMenuBar* bar = main->menuBar();
    // Clearing takes the pop-ups off the bar without deleting them: they belong to the main window
    // and stay in barMenus for the next time this menu is shown.
    bar->clear();
    if (!menu)
        return;
    // The Qt pop-ups are built on first use. They are rebuilt if the first one has since been
    // deleted, as a QPointer then reads null.
    if (menu->barMenus.empty() || !menu->barMenus.front()) {
        menu->barMenus.clear();
        HWND h = m_hWnd;
        auto onCommand = [h](UINT id) {
            if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h)))
                f->ExecuteCommand(id);
        };
        auto onShow = [h](QMenu* q) {
            auto* f = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(h));
            if (!f)
                return;
            // Both lists are filled before the commands are updated, so the new entries go through
            // the update as well. The Window list is added only to the menu that IsWindowMenu
            // recognises.
            FillRecentFiles(q, f);
            if (IsWindowMenu(q))
                FillWindowList(q, f);
            AfxUpdateMenuCommands(q, f, TRUE);
        };
        for (const AfxMenuItem& it : menu->items) {
            // Only entries with a sub-menu are put on the bar.
            if (it.popup && it.sub)
                menu->barMenus.emplace_back(AfxBuildQMenu(*it.sub, it.text, main, onCommand, onShow));
        }
        for (QPointer<QMenu>& q : menu->barMenus)
            AfxConnectMenuPrompts(q, h);
    }
    for (QPointer<QMenu>& q : menu->barMenus)
        if (q)
            bar->addMenu(q);
}

// Does nothing when there is no active child, no document or no template. The active frame is
// handed to the template along with the document.
void CMDIFrameWnd::OnWindowNew() {
    // A further window always shows the document through the template that made it.
    CMDIChildWnd* active = MDIGetActive();
    CDocument* pDoc = active ? active->GetActiveDocument() : nullptr;
    CDocTemplate* pTemplate = pDoc ? pDoc->GetDocTemplate() : nullptr;
    if (!pTemplate)
        return;
    CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDoc, active);
    if (pFrame)
        pTemplate->InitialUpdateFrame(pFrame, pDoc);
}

void CMDIFrameWnd::OnWindowActivateChild(UINT nID) {
    CWnd* client = CWnd::FromHandle(m_hWndMDIClient);
    WindowRecord* r = client ? AfxRecord(client->m_hWnd) : nullptr;
    if (!r)
        return;
    // Counts only CMDIChildWnd entries, as FillWindowList does: AFX_IDM_FIRST_MDICHILD + 2 gives
    // index 2, the third child frame. If frames have gone since and the index is too high, nothing
    // is activated.
    size_t index = nID - AFX_IDM_FIRST_MDICHILD, k = 0;
    for (HWND h : r->children)
        if (auto* c = dynamic_cast<CMDIChildWnd*>(CWnd::FromHandlePermanent(h))) {
            if (k++ == index) {
                MDIActivate(c);
                return;
            }
        }
}

// ---- CMDIChildWnd -------------------------------------------------------------------------------------

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
    // The direct parent is the MDI client area; the main frame is the parent of that.
    return dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(::GetParent(::GetParent(m_hWnd))));
}

// The parent argument is not used, as LoadFrame adds the sub-window to the area. With
// WA_DeleteOnClose off, closing does not make Qt delete the widget. ShowNoticeBar depends on the
// container having a QVBoxLayout.
QWidget* CMDIChildWnd::CreateFrameWidget(const CREATESTRUCT&, QWidget*) {
    auto* sub = new AfxMdiSubWindow;
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* container = new QWidget(sub);
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0); // a notice bar sits right above the view and takes exactly its own height
    sub->setWidget(container);
    return sub;
}

namespace {
constexpr const char* kNoticeBarName = kAfxNoticeBarName;
constexpr const char* kNoticeGrowth = "afxNoticeGrowth"; // the height a frame grew by for its notice bar

// The frame's container: the widget of the sub-window that holds the view (and the notice bar above it).
QWidget* FrameContainer(QWidget* frame) {
    auto* sub = qobject_cast<QMdiSubWindow*>(frame);
    return sub ? sub->widget() : nullptr;
}
} // namespace

// The bar is built on the first call and reused afterwards with new text and command. A call while
// it is already shown only changes those, so the frame does not grow a second time.
void CMDIChildWnd::ShowNoticeBar(const char* pszText, UINT nIDCommand, const char* pszButton) {
    QWidget* container = FrameContainer(GetWidget());
    auto* layout = container ? qobject_cast<QVBoxLayout*>(container->layout()) : nullptr;
    if (!layout)
        return;
    auto* bar = container->findChild<QFrame*>(kNoticeBarName, Qt::FindDirectChildrenOnly);
    if (!bar) {
        // Named before it joins the frame, so that its accessible interface is the notice bar's from the start.
        bar = new QFrame;
        bar->setObjectName(kNoticeBarName);
        bar->setParent(container);
        AfxSetWidgetHelpContext(bar, HID_BASE_CONTROL + AFX_IDW_NOTICE_BAR);
        bar->setFrameShape(QFrame::StyledPanel);
        bar->setAutoFillBackground(true);
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
        palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
        bar->setPalette(palette);
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(6, 3, 6, 3);
        auto* label = new QLabel(bar);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        row->addWidget(label, 1);
        auto* button = new QPushButton(bar);
        row->addWidget(button);
        const HWND h = m_hWnd;
        // The command id is read at the click, so one connection serves whatever command the
        // latest call set. Posting lets the button finish its click before the command runs.
        QObject::connect(button, &QPushButton::clicked, [h, button]() {
            PostMessageA(h, WM_COMMAND, WPARAM(button->property("afxCommand").toUInt()), 0);
        });
        layout->insertWidget(0, bar);
    }
    auto* label = bar->findChild<QLabel*>();
    auto* button = bar->findChild<QPushButton*>();
    label->setText(AfxQ(pszText));
    label->setAccessibleName(AfxQ(pszText));
    button->setText(AfxQ(pszButton));
    button->setAccessibleName(AfxStripMnemonic(AfxQ(pszButton)));
    button->setProperty("afxCommand", nIDCommand);
    bar->setAccessibleName(AfxQ(pszText));
    // isHidden tells whether the bar itself was hidden, whatever the state of its frame; isVisible
    // would also be false in a frame not yet shown. A newly made bar counts as hidden and goes on
    // to be shown.
    if (!bar->isHidden())
        return;
    bar->show();
    // The bar takes its room from the frame, not from the view: a window of its own size grows by the bar's
    // height (kept on the main window's area), so that the view keeps its size and shows no scroll bars.
    auto* sub = qobject_cast<QMdiSubWindow*>(GetWidget());
    // A maximised or minimised frame is not resized, and no growth is recorded, so HideNoticeBar
    // has nothing to take back.
    if (!sub || sub->isMaximized() || sub->isMinimized())
        return;
    const int width = container->width();
    // The label wraps its text, so the bar's height depends on its width and is asked for at the
    // container's width.
    const int grow = bar->hasHeightForWidth() ? bar->heightForWidth(width) : bar->sizeHint().height();
    sub->setProperty(kNoticeGrowth, grow);
    QRect r = sub->geometry();
    r.setHeight(r.height() + grow);
    // In an area 600 high, a frame with top 300 and height 260 that grows by 50 would end at 609,
    // past 599, so its top moves to 600 - 310 = 290. A frame taller than the area starts at 0.
    if (QWidget* area = sub->parentWidget(); area && r.bottom() > area->height() - 1)
        r.moveTop(std::max(0, area->height() - r.height()));
    sub->setGeometry(r);
}

void CMDIChildWnd::HideNoticeBar() {
    QWidget* container = FrameContainer(GetWidget());
    auto* bar = container ? container->findChild<QFrame*>(kNoticeBarName, Qt::FindDirectChildrenOnly) : nullptr;
    if (!bar || bar->isHidden())
        return;
    bar->hide();
    // A window that grew for the bar gives the room back.
    auto* sub = qobject_cast<QMdiSubWindow*>(GetWidget());
    // An unset property reads as 0, meaning the frame did not grow. Otherwise the recorded height
    // comes off again, 310 - 50 = 260, but not below the minimum size hint.
    const int grow = sub ? sub->property(kNoticeGrowth).toInt() : 0;
    if (sub && grow > 0 && !sub->isMaximized() && !sub->isMinimized())
        sub->resize(sub->width(), std::max(sub->minimumSizeHint().height(), sub->height() - grow));
    // Cleared whether or not the frame was resized, so an old growth is not subtracted at a later
    // hide.
    if (sub)
        sub->setProperty(kNoticeGrowth, QVariant());
}

BOOL CMDIChildWnd::IsNoticeBarShown() const {
    QWidget* container = FrameContainer(GetWidget());
    auto* bar = container ? container->findChild<QFrame*>(kNoticeBarName, Qt::FindDirectChildrenOnly) : nullptr;
    return bar && !bar->isHidden();
}

// Creates the child frame inside the main frame's client area, which must already exist. The order
// matters: the widget gets its handle, joins the area, is sized and placed, and only then receives
// WM_CREATE with the creation context.
BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
    auto* main = dynamic_cast<CMDIFrameWnd*>(pParentWnd ? pParentWnd : AfxGetMainWnd());
    if (!main || !main->m_hWndMDIClient)
        return FALSE;
    m_nIDHelp = nIDResource;
    if (pContext && pContext->m_pNewDocTemplate) {
        // Child frames of one template carry the same menu pointer, so switching between them
        // leaves the menu bar untouched.
        m_hMenuShared = pContext->m_pNewDocTemplate->m_hMenuShared;
        m_pAccelerators = pContext->m_pNewDocTemplate->m_pAccelerators;
    }
    m_dwFrameStyle = dwDefaultStyle;
    CWnd* client = CWnd::FromHandle(main->m_hWndMDIClient);
    CREATESTRUCT cs{};
    cs.lpCreateParams = pContext;
    cs.style = LONG(dwDefaultStyle);
    // A refusal here needs no cleanup, as no widget exists yet. The call takes cs itself, and the
    // style is read from it afterwards.
    if (!PreCreateWindow(cs))
        return FALSE;
    QWidget* w = CreateFrameWidget(cs, nullptr);
    AttachNewWidget(w, client, 0, "AfxFrameOrView", DWORD(cs.style));
    AfxSetTranslatesInput(m_hWnd, true);
    auto* area = static_cast<QMdiArea*>(client->GetWidget());
    auto* sub = static_cast<QMdiSubWindow*>(w);
    area->addSubWindow(sub);
    // A new child frame takes two thirds of the area; before the main window is laid out the area has no
    // size yet, so the main window's is used.
    QSize s = area->isVisible() ? area->viewport()->size() : main->GetWidget()->size();
    // An area of 900 by 600 gives a frame of 600 by 400; one of 300 by 200 gives the minimum of
    // 320 by 240.
    sub->resize(std::max(320, s.width() * 2 / 3), std::max(240, s.height() * 2 / 3));
    // New child frames cascade from the top left, one title bar further each, as the system places them.
    int others = int(area->subWindowList().size()) - 1;
    int step = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) + 4;
    sub->move((others % 8) * step, (others % 8) * step);
    LoadFrameIcon(nIDResource);
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        // Destroying the window may delete this object, so no member may be used after it.
        DestroyWindow();
        return FALSE;
    }
    return m_hWnd != nullptr;
}

BOOL CMDIChildWnd::DestroyWindow() {
    CMDIFrameWnd* main = GetMDIFrame();
    // The main frame's handle is taken beforehand, because this object may be gone after the base
    // call. From there on only local variables are used, and the main frame is looked up again.
    HWND hMain = main ? main->m_hWnd : nullptr;
    BOOL r = CFrameWnd::DestroyWindow(); // may delete this
    if (auto* f = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(hMain))) {
        f->UpdateMenuForActiveChild();
        f->OnUpdateFrameTitle(TRUE);
    }
    return r;
}

void CMDIChildWnd::MDIActivate() {
    if (CMDIFrameWnd* f = GetMDIFrame())
        f->MDIActivate(this);
}

void CMDIChildWnd::ActivateFrame() {
    QWidget* w = GetWidget();
    if (!w)
        return;
    // Shown before it is activated, because MDIGetActive, which the menu update asks, falls back
    // on visible child frames only.
    w->show();
    MDIActivate();
    if (CMDIFrameWnd* f = GetMDIFrame())
        f->OnUpdateFrameTitle(TRUE);
}

// Refreshes the main frame's title first, then this frame's own. Other frames of the document are
// not renamed here.
void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    if (CMDIFrameWnd* f = GetMDIFrame())
        f->OnUpdateFrameTitle(bAddToTitle);
    CDocument* pDoc = GetActiveDocument();
    if (!pDoc)
        return;
    // Several frames of one document are told apart by a number after the title.
    int n = 0, mine = 0;
    std::vector<CFrameWnd*> frames;
    POSITION pos = pDoc->GetFirstViewPosition();
    while (pos)
        if (CView* v = pDoc->GetNextView(pos))
            if (CFrameWnd* fr = v->GetParentFrame(); fr && std::find(frames.begin(), frames.end(), fr) == frames.end())
                frames.push_back(fr);
    n = int(frames.size());
    for (int i = 0; i < n; ++i)
        if (frames[size_t(i)] == this)
            mine = i + 1;
    CString title = pDoc->GetTitle();
    // With two frames of "Report" the titles are "Report:1" and "Report:2", numbered by the order
    // of the document's views. A single frame gets the plain title.
    if (n > 1) {
        CString num;
        num.Format(":%d", mine);
        title += num;
    }
    AfxSetWindowText(m_hWnd, title);
}

// Null without an application object, so callers must test it.
CWnd* AfxGetMainWnd() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}
