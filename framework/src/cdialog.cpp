/*
 * Builds a dialog window from a template, runs it modally and turns its keys, close box and help
 * requests into framework messages. DoModal finds the template, CreateDialogWindow makes the
 * window and its controls, and WM_INITDIALOG prepares them. Then the test hook or Qt's own loop
 * runs until EndDialog. EndDialog leaves its outcome in m_nModalResult and m_bEnded, which DoModal
 * reads after the loop, before it destroys the window.
 */
#include "cdialog.h"
#include "cframewnd.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

#include "afx_bridge.h"
#include "control_factory.h"
#include "cwinapp.h"
#include "resource_templates.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {
ModalDialogHook& Hook() {
    static ModalDialogHook s_hook;
    return s_hook;
}
DialogTemplateProvider& Provider() {
    static DialogTemplateProvider s_provider;
    return s_provider;
}

// The dialog window: its own close box and Escape go through the framework's messages.
class AfxDialogWidget : public QDialog {
public:
    using QDialog::QDialog;

protected:
    // Ignoring the event stops Qt from closing the window itself. The cancel command is posted, so
    // its handler runs after this event has returned and can still keep the dialog open.
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (HWND h = AfxHandleOf(this))
            PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
    }
    // The base method is not called, so the dialog ends only if the IDCANCEL handler ends it.
    void reject() override {
        if (HWND h = AfxHandleOf(this))
            SendMessageA(h, WM_COMMAND, IDCANCEL, 0);
    }
    // QDialog would act on Return and Escape itself; those keys belong to
    // CDialog::PreTranslateMessage.
    void keyPressEvent(QKeyEvent* e) override { e->ignore(); }
};
// The frame the template's style asks for: a caption, a close box with the system menu, and minimise or
// maximise boxes only when named (left to the window manager, a fixed-size dialog would offer to maximise).
Qt::WindowFlags DialogFrameFlags(uint32_t style) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set: a border
    // alone gives no title.
    if ((style & WS_CAPTION) == WS_CAPTION)
        flags |= Qt::WindowTitleHint;
    if (style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}
} // namespace

ModalDialogHook AfxSetModalDialogHook(ModalDialogHook hook) {
    // The previous hook is handed back so that a caller can restore it afterwards.
    ModalDialogHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

DialogTemplateProvider AfxSetDialogTemplateProvider(DialogTemplateProvider provider) {
    DialogTemplateProvider previous = std::move(Provider());
    Provider() = std::move(provider);
    return previous;
}

BOOL AfxLoadDialogTemplate(UINT nIDTemplate, DialogTemplate& out) {
    // A provider that returns false passes the request on to the program's resources.
    if (Provider() && Provider()(nIDTemplate, out))
        return TRUE;
    return LoadDialogTemplate(AfxGetResourceHandle(), nIDTemplate, out);
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
ON_MESSAGE(WM_COMMANDHELP, &CDialog::OnCommandHelp)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}
CDialog::CDialog() = default;
CDialog::~CDialog() = default;

BOOL CDialog::LoadDialogTemplate(UINT nID, DialogTemplate& dt) const {
    return AfxLoadDialogTemplate(nID, dt);
}

BOOL CDialog::CreateDialogWindow(const DialogTemplate& dt, CWnd* pParentWnd) {
    CWnd* owner = pParentWnd ? pParentWnd->GetTopLevelParent() : AfxGetMainWnd();
    QWidget* ownerWidget = owner ? owner->GetWidget() : nullptr;
    auto* w = new AfxDialogWidget(ownerWidget);
    w->setWindowFlags(DialogFrameFlags(dt.style));
    w->setModal(true);
    QFont font = AfxTemplateFont(dt);
    w->setFont(font);
    AttachNewWidget(w, owner, 0, "#32770", dt.style);
    AfxSetTranslatesInput(m_hWnd, true);
    w->setWindowTitle(AfxPlainWindowTitle(AfxQ(dt.caption.c_str())));
    int bx = 0, by = 0;
    // Template sizes are in dialog units, which depend on the font, so the font is chosen before
    // the window is sized.
    AfxBaseUnitsOf(font, bx, by);
    w->setFixedSize(AfxDluToPixelsX(dt.cx, bx), AfxDluToPixelsY(dt.cy, by));
    CREATESTRUCT cs{};
    cs.cx = w->width();
    cs.cy = w->height();
    cs.style = LONG(dt.style);
    cs.lpszName = dt.caption.c_str();
    // WM_CREATE comes before the template's controls exist. A handler that returns -1 abandons the
    // dialog.
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    AfxCreateTemplateControls(this, dt, bx, by, font);
    if (ownerWidget)
        CenterWindow();
    return TRUE;
}

BOOL CDialog::InitModalIndirect(const DialogTemplate& dt) {
    // The dialog keeps its own copy, so the caller's template may go away before DoModal runs.
    m_indirectCopy = std::make_unique<DialogTemplate>(dt);
    m_pIndirect = m_indirectCopy.get();
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    // While the program ends unattended, a dialog ends as Cancel before anyone sees it.
    if (AfxSessionEndsUnattended())
        return IDCANCEL;
    DialogTemplate loaded;
    const DialogTemplate* dt = m_pIndirect;
    if (!dt) {
        if (!LoadDialogTemplate(m_nIDTemplate, loaded))
            return -1;
        dt = &loaded;
    }
    // Both are reset before the window exists, because a handler may call EndDialog while the
    // dialog is still being set up, and the same object may be run again.
    m_bEnded = FALSE;
    m_nModalResult = -1;
    if (!CreateDialogWindow(*dt, m_pParentWnd))
        return -1;
    // A nonzero answer asks for the focus to go to the first suitable control; zero means the
    // handler has placed it itself.
    if (SendMessage(WM_INITDIALOG))
        NextDlgCtrl();
    QDialog* w = qobject_cast<QDialog*>(GetWidget());
    if (!m_bEnded && w) {
        if (Hook()) {
            // Tests answer the dialog: shown, but nothing waits for a person.
            w->show();
            w->activateWindow();
            Hook()(*this);
            if (!m_bEnded)
                EndDialog(IDCANCEL);
        } else {
            // Tells EndDialog that a loop is running and has to be left with done(); otherwise it
            // just hides the window.
            m_bInModalLoop = true;
            w->exec();
            m_bInModalLoop = false;
            if (!m_bEnded)
                m_nModalResult = IDCANCEL;
        }
    }
    if (m_hWnd)
        DestroyWindow();
    return m_nModalResult;
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // An OnInitDialog override is reached only when no message map entry takes WM_INITDIALOG.
    if (message == WM_INITDIALOG && !FindMessageEntry(WM_INITDIALOG, 0, 0)) {
        *pResult = OnInitDialog();
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A dialog's close box means Cancel.
    if (message == WM_CLOSE)
        return SendMessage(WM_COMMAND, IDCANCEL, 0);
    return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // When the data exchange fails, the dialog stays open for the user to correct the input.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    m_bEnded = TRUE;
    if (auto* w = qobject_cast<QDialog*>(GetWidget())) {
        if (m_bInModalLoop)
            w->done(nResult);
        else
            w->hide();
    }
}

void CDialog::NextDlgCtrl() const {
    QWidget* w = GetWidget();
    if (!w)
        return;
    // The first control that takes the keyboard, in template order.
    WindowRecord* r = AfxRecord(m_hWnd);
    for (HWND c : r->children) {
        QWidget* cw = AfxWidget(c);
        // isHidden tests whether a control was hidden explicitly. isVisible would be false for
        // every control here, as DoModal calls this before the dialog is shown.
        if (cw && cw->isEnabled() && !cw->isHidden() && cw->focusPolicy() != Qt::NoFocus) {
            ::SetFocus(c);
            return;
        }
    }
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (!pWndCtrl)
        return;
    pWndCtrl->SetFocus();
    // In an edit control the range 0 to -1 selects the whole text, so typing replaces it.
    if (CWnd* p = pWndCtrl; p && AfxRecord(p->m_hWnd) && AfxRecord(p->m_hWnd)->className == "Edit")
        p->SendMessage(EM_SETSEL, 0, -1);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message != WM_KEYDOWN)
        return FALSE;
    bool plain = GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
    switch (pMsg->wParam) {
    case VK_ESCAPE:
        if (!plain)
            return FALSE;
        SendMessage(WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    case VK_RETURN: {
        if (!plain)
            return FALSE;
        // Return in a multi-line edit is a new line; elsewhere it presses the default button (or OK).
        WindowRecord* target = AfxRecord(pMsg->hwnd);
        // Both styles are needed: a multi-line edit without ES_WANTRETURN leaves Return to the
        // default button.
        if (target && target->className == "Edit" && (target->style & ES_MULTILINE) && (target->style & ES_WANTRETURN))
            return FALSE;
        // The low four bits of the style hold the button type, and 0 is a plain push button. With
        // the focus on it, Return presses that button and not the default one.
        if (target && target->className == "Button" && !(target->style & 0x0F)) {
            AfxCommandParent(pMsg->hwnd, BN_CLICKED);
            return TRUE;
        }
        int id = IDOK;
        for (HWND c : AfxRecord(m_hWnd)->children)
            if (auto* b = qobject_cast<QPushButton*>(AfxWidget(c)); b && b->isDefault())
                id = AfxRecord(c)->id;
        // A disabled default button swallows Return, so its command cannot be started from the
        // keyboard.
        if (CWnd* button = GetDlgItem(id); button && !button->IsWindowEnabled())
            return TRUE;
        SendMessage(WM_COMMAND, WPARAM(id), 0);
        return TRUE;
    }
    case VK_F1:
        if (!plain || GetKeyState(VK_SHIFT) < 0)
            return FALSE;
        // Help is asked from the focused control outwards, up to the dialog itself, and the first
        // window that answers nonzero ends the search. The key is consumed even if none answers.
        for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
            if (SendMessageA(h, WM_COMMANDHELP, 0, 0))
                return TRUE;
            if (h == m_hWnd)
                break;
        }
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CDialog::OnCommandHelp(WPARAM, LPARAM) {
    if (!m_nIDHelp)
        return FALSE;
    WinHelp(HID_BASE_RESOURCE + m_nIDHelp, HELP_CONTEXT);
    return TRUE;
}
