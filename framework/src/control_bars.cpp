// The toolbar and the status bar of a frame.
#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "accessibility.h"
#include "afx_bridge.h"
#include "cdialog.h"
#include "cframewnd.h"
#include "cimagelist.h"
#include "resource_templates.h"

// Wraps a QToolBar and a QStatusBar as control bars of a frame window. Create must come first,
// since the other methods reach the Qt widget through BarOf or StatusOf and do little or nothing
// without one; LoadToolBar and SetIndicators then fill the bar. A button's click or hover goes
// back to the frame as a command ID, with the frame looked up by its window handle each time.
// State flows the other way in OnUpdateCmdUI, which wraps each command button or indicator pane in
// a short-lived CCmdUI and lets the frame's handlers set it. Event filters on the buttons add
// keyboard movement and end the command prompt.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

// A command's string is "status text\ntool tip"; either part may be missing.
void CommandTexts(UINT id, QString& status, QString& tip) {
    std::string s;
    // On failure both outputs keep what the caller put in them, so callers pass in empty strings.
    if (!LoadResString(AfxGetResourceHandle(), id, s))
        return;
    // "Save the document\nSave" gives the status "Save the document" and the tip "Save". Without a
    // newline, find returns npos, so substr(0, npos) takes the whole string as the status and the
    // tip stays empty.
    size_t nl = s.find('\n');
    status = AfxQ(s.substr(0, nl).c_str());
    tip = nl == std::string::npos ? QString() : AfxQ(s.substr(nl + 1).c_str());
}

// Lets an update handler enable or disable a toolbar button through its action. It lives for one
// DoUpdate call and does not own the action.
class ButtonCmdUI : public CCmdUI {
public:
    explicit ButtonCmdUI(QAction* a) : m_action(a) {}
    void Enable(BOOL bOn) override {
        m_action->setEnabled(bOn != FALSE);
        m_bEnableChanged = TRUE;
    }

private:
    QAction* m_action;
};

constexpr const char* kAnnounced = "afxAnnounced"; // a pane whose changes screen readers are told

// Screen readers read a notification as it shows: a pane's new text is told by a notification of the status
// bar that takes no room, shown again for each change.
void Announce(QStatusBar* bar, const QString& text) {
    // One announcer label serves the whole bar: it is found by name among the direct children and
    // made on first use. It becomes a plain child and is never added with addWidget, so the status
    // bar's layout gives it no space.
    auto* announcer = bar->findChild<QLabel*>(kAfxAnnouncerName, Qt::FindDirectChildrenOnly);
    if (!announcer) {
        // Named before it joins the bar, so that its accessible interface is the announcer's from the start.
        announcer = new QLabel;
        announcer->setObjectName(kAfxAnnouncerName);
        announcer->setParent(bar);
        announcer->setGeometry(0, 0, 0, 0);
    }
    // Hiding first matters: show() on a label that is already visible would produce no new show
    // event. The name is set in between, so that it is in place when the label shows.
    announcer->hide();
    announcer->setAccessibleName(text);
    announcer->show();
}

// Lets an update handler set an indicator pane's text and enabled state, and announces changed
// text for panes marked by SetPaneAnnounced.
class PaneCmdUI : public CCmdUI {
public:
    explicit PaneCmdUI(QLabel* l) : m_label(l) {}
    void Enable(BOOL bOn) override {
        m_label->setEnabled(bOn != FALSE);
        m_bEnableChanged = TRUE;
    }
    void SetText(const char* lpszText) override {
        const QString text = AfxQ(lpszText ? lpszText : "");
        const QString before = m_label->text();
        // Updates run again and again with the same text; stopping here keeps an unchanged pane
        // from being announced each time.
        if (before == text)
            return;
        m_label->setText(text);
        m_label->setAccessibleName(text);
        if (m_label->property(kAnnounced).toBool() && !before.isEmpty() && !text.isEmpty())
            if (auto* bar = qobject_cast<QStatusBar*>(m_label->parentWidget()))
                Announce(bar, text);
    }

private:
    QLabel* m_label;
};

// The pointer leaving a button ends the button's prompt.
class ButtonLeaveFilter : public QObject {
public:
    ButtonLeaveFilter(HWND hFrame, QObject* parent) : QObject(parent), m_hFrame(hFrame) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Leave)
            if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(m_hFrame)))
                f->EndCommandPrompt();
        // The event is only observed; the button must still get its Leave to drop its hover look.
        return false;
    }

private:
    HWND m_hFrame;
};

// The keys of a toolbar that has the keyboard (F6 takes it there): the arrows, Home and End go from button to
// button, Enter and Space press the button, Esc goes back to the view, Tab and Shift+Tab on to the next or
// the previous pane. The buttons take the keyboard only so: a click or Tab leaves it where it is.
class ButtonKeysFilter : public QObject {
public:
    ButtonKeysFilter(HWND hFrame, QToolButton* button) : QObject(button), m_hFrame(hFrame), m_button(button) {}
    bool eventFilter(QObject*, QEvent* e) override {
        // The bar remembers which button last had the keyboard, as a property on the toolbar
        // widget. The event is not consumed here and goes on to the button.
        if (e->type() == QEvent::FocusIn && m_button->parentWidget())
            m_button->parentWidget()->setProperty(kAfxPaneFocus, QVariant::fromValue<QObject*>(m_button));
        if (e->type() != QEvent::KeyPress || !m_button->hasFocus())
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        auto* frame = dynamic_cast<CMDIFrameWnd*>(CWnd::FromHandlePermanent(m_hFrame));
        auto* bar = qobject_cast<QToolBar*>(m_button->parentWidget());
        // The list is built afresh for each key press, because update handlers may have enabled or
        // disabled buttons since the last one.
        const std::vector<QToolButton*> buttons = bar ? AfxKeyboardButtons(bar) : std::vector<QToolButton*>();
        const auto at = std::find(buttons.begin(), buttons.end(), m_button);
        switch (ke->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The key is swallowed even when there is nowhere to go, so that it does not travel on
            // to the toolbar or the window.
            if (buttons.empty() || at == buttons.end())
                return true;
            const bool back = ke->key() == Qt::Key_Left || ke->key() == Qt::Key_Up;
            const size_t i = size_t(at - buttons.begin());
            const size_t n = buttons.size();
            // Movement wraps at both ends. With n = 4, going back from 0 gives (0 + 4 - 1) % 4 =
            // 3, and going on from 3 gives 4 % 4 = 0. Adding n before subtracting keeps the
            // unsigned index from running below zero.
            buttons[back ? (i + n - 1) % n : (i + 1) % n]->setFocus(Qt::OtherFocusReason);
            return true;
        }
        case Qt::Key_Home:
        case Qt::Key_End:
            if (!buttons.empty())
                (ke->key() == Qt::Key_Home ? buttons.front() : buttons.back())->setFocus(Qt::OtherFocusReason);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A Qt button answers Space by itself, which therefore falls to the default case;
            // Enter and Return have to be turned into a click here.
            m_button->click();
            return true;
        case Qt::Key_Escape:
            if (frame)
                frame->ReturnToView();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Qt usually reports Shift+Tab as Key_Backtab, but Key_Tab with the Shift modifier
            // counts as backwards too. The filter sees the key before Qt's own focus movement
            // does.
            if (frame)
                frame->MoveToNextPane(ke->key() == Qt::Key_Tab && !(ke->modifiers() & Qt::ShiftModifier));
            return true;
        default:
            return false;
        }
    }

private:
    HWND m_hFrame;
    QToolButton* m_button;
};

QToolBar* BarOf(const CWnd* w) {
    return qobject_cast<QToolBar*>(w->GetWidget());
}
QStatusBar* StatusOf(const CWnd* w) {
    return qobject_cast<QStatusBar*>(w->GetWidget());
}

} // namespace

// Lists the buttons the keyboard can reach, in the order of the bar's actions. Separators drop out
// because their widget is not a QToolButton, and hidden or disabled buttons are left out as well.
std::vector<QToolButton*> AfxKeyboardButtons(QToolBar* bar) {
    std::vector<QToolButton*> buttons;
    for (QAction* a : bar->actions())
        if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)); b && b->isVisible() && b->isEnabled())
            buttons.push_back(b);
    return buttons;
}

void CControlBar::SetBarStyle(DWORD dwStyle) {
    m_dwStyle = dwStyle;
}

// Turns the CBRS_ALIGN_ flags into the areas the user may drag the toolbar to. Top and bottom
// together let it move between those two; with no flag set it cannot be moved at all. For a bar
// that is not a QToolBar nothing happens.
void CControlBar::EnableDocking(DWORD dwDockStyle) {
    if (QToolBar* bar = BarOf(this)) {
        Qt::ToolBarAreas areas;
        if (dwDockStyle & CBRS_ALIGN_TOP)
            areas |= Qt::TopToolBarArea;
        if (dwDockStyle & CBRS_ALIGN_BOTTOM)
            areas |= Qt::BottomToolBarArea;
        if (dwDockStyle & CBRS_ALIGN_LEFT)
            areas |= Qt::LeftToolBarArea;
        if (dwDockStyle & CBRS_ALIGN_RIGHT)
            areas |= Qt::RightToolBarArea;
        bar->setAllowedAreas(areas);
        bar->setMovable(areas != Qt::ToolBarAreas());
        bar->setFloatable(false);
    }
}

// ---- CToolBar ---------------------------------------------------------------------------------------------

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    auto* main = pParentWnd ? qobject_cast<QMainWindow*>(pParentWnd->GetWidget()) : nullptr;
    // The parent must already have a QMainWindow as its widget; otherwise nothing is created.
    if (!main)
        return FALSE;
    auto* bar = new QToolBar(main);
    // The name is built from the ID, so 100 gives "toolbar100". QMainWindow identifies toolbars by
    // object name when it saves and restores its layout, so names must stay distinct and stable.
    bar->setObjectName(QStringLiteral("toolbar%1").arg(nID));
    AttachNewWidget(bar, pParentWnd, nID, "ToolbarWindow32", dwStyle);
    // Only the low word is kept, which holds the bar styles; window styles such as WS_VISIBLE lie
    // in the high word and are read from dwStyle itself.
    m_dwStyle = dwStyle & 0xFFFF;
    main->addToolBar((dwStyle & CBRS_ALIGN_BOTTOM) ? Qt::BottomToolBarArea : Qt::TopToolBarArea, bar);
    bar->setVisible((dwStyle & WS_VISIBLE) != 0);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource, UINT nIDLargeBitmap) {
    QToolBar* bar = BarOf(this);
    ToolBarTemplate tb;
    if (!bar || !LoadToolBarTemplate(AfxGetResourceHandle(), nIDResource, tb))
        return FALSE;
    CImageList images;
    images.Create(nIDResource, tb.buttonWidth, 0, CLR_NONE, nIDLargeBitmap);
    // A bitmap that names its own transparent colour keeps it; Create used the resource's flag.
    bar->setIconSize(QSize(tb.buttonWidth, tb.buttonHeight));
    // Loading again replaces the earlier buttons instead of adding to them.
    bar->clear();
    int image = 0;
    HWND hFrame = ::GetParent(m_hWnd);
    for (UINT id : tb.commands) {
        // A zero ID stands for a separator and uses up no image: the commands 10, 0, 11 take image
        // 0, a separator and image 1.
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        QString status, tip;
        CommandTexts(id, status, tip);
        QAction* a = bar->addAction(images.Icon(image++), tip.isEmpty() ? status : tip);
        a->setProperty("afxCommandId", id);
        a->setToolTip(AfxPlainToolTip(tip));
        a->setStatusTip(QString());
        a->setProperty("afxStatusText", status);
        // The lambda keeps the frame's handle, not a pointer, and looks the frame up on each
        // click; if the lookup finds no frame, the click does nothing.
        QObject::connect(a, &QAction::triggered, [hFrame, id]() {
            if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hFrame)))
                f->ExecuteCommand(id);
        });
        QObject::connect(a, &QAction::hovered, [hFrame, id]() {
            if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hFrame)))
                f->ShowCommandPrompt(id);
        });
        if (QWidget* button = bar->widgetForAction(a)) {
            // Both filters are children of the button, so they are deleted along with it.
            button->installEventFilter(new ButtonLeaveFilter(hFrame, button));
            if (auto* tool = qobject_cast<QToolButton*>(button))
                button->installEventFilter(new ButtonKeysFilter(hFrame, tool));
        }
    }
    return TRUE;
}

int CToolBar::GetCount() const {
    // Separators are actions too and are counted: the commands 10, 0, 11 give 3.
    QToolBar* bar = BarOf(this);
    return bar ? int(bar->actions().size()) : 0;
}

// TRUE says that the bar has a button for the command, not that the command ran.
BOOL CToolBar::ClickButton(UINT nID) {
    QToolBar* bar = BarOf(this);
    if (!bar)
        return FALSE;
    for (QAction* a : bar->actions())
        if (a->property("afxCommandId").toUInt() == nID) {
            a->trigger(); // a disabled action ignores the trigger, as a disabled button ignores the click
            return TRUE;
        }
    return FALSE;
}

BOOL CToolBar::IsButtonEnabled(UINT nID) const {
    QToolBar* bar = BarOf(this);
    if (!bar)
        return FALSE;
    for (QAction* a : bar->actions())
        if (a->property("afxCommandId").toUInt() == nID)
            return a->isEnabled();
    return FALSE;
}

void CToolBar::SetButtonToolTip(UINT nID, const char* lpszTip) {
    QToolBar* bar = BarOf(this);
    if (!bar)
        return;
    QString tip = lpszTip ? AfxQ(lpszTip) : QString();
    // A null or empty tip brings back the one from the command's string resource.
    if (tip.isEmpty()) {
        QString status;
        CommandTexts(nID, status, tip);
    }
    for (QAction* a : bar->actions())
        if (a->property("afxCommandId").toUInt() == nID)
            a->setToolTip(AfxPlainToolTip(tip));
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
    QToolBar* bar = BarOf(this);
    if (!bar || !pTarget)
        return;
    for (QAction* a : bar->actions()) {
        UINT id = a->property("afxCommandId").toUInt();
        // Separators carry no command ID, so the property reads as 0 and they are skipped.
        if (!id)
            continue;
        ButtonCmdUI ui(a);
        ui.m_nID = id;
        ui.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

// ---- CStatusBar -------------------------------------------------------------------------------------------

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    auto* main = pParentWnd ? qobject_cast<QMainWindow*>(pParentWnd->GetWidget()) : nullptr;
    if (!main)
        return FALSE;
    auto* bar = new QStatusBar(main);
    main->setStatusBar(bar);
    AttachNewWidget(bar, pParentWnd, nID, "msctls_statusbar32", dwStyle);
    m_dwStyle = dwStyle & 0xFFFF;
    // The frame learns of its status bar here; a parent that is a main window but not a CFrameWnd
    // is simply not told.
    if (auto* f = dynamic_cast<CFrameWnd*>(pParentWnd))
        f->m_pStatusBar = this;
    bar->setVisible((dwStyle & WS_VISIBLE) != 0);
    return TRUE;
}

// Makes one label per ID. The names "pane0", "pane1" and so on are how the other methods find a
// pane by index, so they must match the positions in m_ids. Pane 0 is the message pane and starts
// with the idle message, whatever its ID.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    QStatusBar* bar = StatusOf(this);
    if (!bar)
        return FALSE;
    m_ids.assign(lpIDArray, lpIDArray + nIDCount);
    for (size_t i = 0; i < m_ids.size(); ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("pane%1").arg(i));
        label->setTextFormat(Qt::PlainText);
        if (i == 0) {
            label->setText(AfxQ(AfxLoadFrameworkString(AFX_IDS_IDLEMESSAGE)));
            // The message pane takes the room the indicators leave and cuts a longer text: a command's prompt
            // must not make the window wider than its user left it.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            bar->addWidget(label, 1);
        } else {
            std::string s;
            // The application's own string for the indicator wins; the framework's is used only
            // when that one cannot be loaded.
            QString text = LoadResString(AfxGetResourceHandle(), m_ids[i], s) ? AfxQ(s.c_str())
                                                                              : AfxQ(AfxLoadFrameworkString(m_ids[i]));
            label->setText(text);
            label->setAccessibleName(text);
            label->setFrameShape(QFrame::StyledPanel);
            // Indicators start greyed until an update handler enables them.
            label->setEnabled(false);
            bar->addPermanentWidget(label);
        }
    }
    return TRUE;
}

int CStatusBar::GetCount() const {
    return int(m_ids.size());
}

UINT CStatusBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < int(m_ids.size()) ? m_ids[size_t(nIndex)] : 0;
}

BOOL CStatusBar::SetPaneText(int nIndex, const char* lpszNewText) {
    QStatusBar* bar = StatusOf(this);
    if (!bar)
        return FALSE;
    auto* label = bar->findChild<QLabel*>(QStringLiteral("pane%1").arg(nIndex));
    if (!label)
        return FALSE;
    label->setText(AfxQ(lpszNewText));
    return TRUE;
}

// Only marks the pane; PaneCmdUI::SetText reads the mark when an update handler next changes the
// text. Call it after SetIndicators, because before that there is no label to mark.
void CStatusBar::SetPaneAnnounced(int nIndex) {
    QStatusBar* bar = StatusOf(this);
    if (auto* label = bar ? bar->findChild<QLabel*>(QStringLiteral("pane%1").arg(nIndex)) : nullptr)
        label->setProperty(kAnnounced, true);
}

CString CStatusBar::GetPaneText(int nIndex) const {
    QStatusBar* bar = StatusOf(this);
    auto* label = bar ? bar->findChild<QLabel*>(QStringLiteral("pane%1").arg(nIndex)) : nullptr;
    return label ? AfxC(label->text()) : CString();
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL) {
    QStatusBar* bar = StatusOf(this);
    if (!bar || !pTarget)
        return;
    // Starts at 1 because pane 0 shows messages and prompts rather than the state of a command.
    for (size_t i = 1; i < m_ids.size(); ++i) {
        auto* label = bar->findChild<QLabel*>(QStringLiteral("pane%1").arg(i));
        if (!label)
            continue;
        PaneCmdUI ui(label);
        ui.m_nID = m_ids[i];
        // Without an update handler an indicator shows greyed (the lock keys' state is not known here).
        ui.DoUpdate(pTarget, FALSE);
    }
}
