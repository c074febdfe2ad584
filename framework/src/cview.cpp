#include "cview.h"

#include <QApplication>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <vector>

#include "afx_bridge.h"
#include "cdialog.h"
#include "cdocument.h"
#include "cframewnd.h"
#include "control_factory.h"

// The document gets a command only after the view's own handlers have passed it up, as
// CView::OnCmdMsg arranges.
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)
IMPLEMENT_DYNAMIC(CFormView, CScrollView)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_MESSAGE(WM_INITIALUPDATE, &CView::OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

int CView::OnCreate(LPCREATESTRUCT lpcs) {
    // The creation parameter arrives as an untyped pointer, so whoever creates a view must pass a
    // CCreateContext or null. Without a document the view is still created, and m_pDocument must
    // be tested before use.
    auto* pContext = static_cast<CCreateContext*>(lpcs ? lpcs->lpCreateParams : nullptr);
    if (pContext && pContext->m_pCurrentDoc)
        pContext->m_pCurrentDoc->AddView(this);
    return 0;
}

namespace {

// Whether the control of the form can hold the focus once the form shows: it takes the focus by Tab, is
// enabled and shows with the form.
bool IsTabStop(const QWidget* w, const QWidget* form) {
    return w && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(form);
}

// The form's first control in keyboard order that can hold the focus.
QWidget* FirstTabStop(QWidget* form) {
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
        if (form->isAncestorOf(w) && IsTabStop(w, form))
            return w;
    return nullptr;
}

// The control of the form that holds, or last held, the focus, when it still can; else the first one.
QWidget* FocusTarget(QWidget* form) {
    QWidget* last = form->focusWidget();
    return last && last != form && form->isAncestorOf(last) && IsTabStop(last, form) ? last : FirstTabStop(form);
}

} // namespace

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    // Every form opens with a control focused: the one its initial update chose, else its first.
    if (auto* area = qobject_cast<QScrollArea*>(GetWidget()); area && dynamic_cast<CFormView*>(this))
        if (QWidget* target = FocusTarget(area); target && target != area->focusWidget())
            target->setFocus(Qt::OtherFocusReason);
    return 0;
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
    Invalidate(TRUE);
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnDocumentClosing() {
    // The view goes with its frame; the frame's destruction takes the view out of the document.
    if (CFrameWnd* f = GetParentFrame())
        f->DestroyWindow();
    else if (m_hWnd)
        DestroyWindow();
}

void CView::OnActivateView(BOOL bActivate, CView* pActivateView, CView*) {
    if (bActivate && pActivateView == this)
        if (CFrameWnd* f = GetParentFrame())
            f->SetActiveView(this, FALSE);
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The view deletes itself once its window is gone, so it must be created with new and not be
// touched after its window is destroyed.
void CView::PostNcDestroy() {
    delete this;
}

// ---- CScrollView ----------------------------------------------------------------------------------------

// The scrolling window: its visible area (viewport) is the view's client area; the content widget holds
// the children and is at least as large as the visible area.
class AfxScrollArea : public QScrollArea {
public:
    explicit AfxScrollArea(QWidget* parent) : QScrollArea(parent) {
        // The form itself is no stop of the keyboard: it has no name and shows no focus. The focus given to it
        // goes on to its controls.
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(false);
        auto* content = new QWidget(this);
        content->setMouseTracking(true);
        setWidget(content);
        viewport()->setMouseTracking(true);
    }
    CScrollView* View() const { return dynamic_cast<CScrollView*>(CWnd::FromHandlePermanent(AfxHandleOf(this))); }

protected:
    // Tab goes round the controls of the form's frame (the form's and, above it, the notice bar's), as a form's
    // dialog manager takes it: the frame itself, which would only pass the focus on, is no stop.
    bool focusNextPrevChild(bool next) override {
        QWidget* scope = this;
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            scope = w;
            if (w->windowType() == Qt::SubWindow || w->isWindow())
                break;
        }
        QWidget* from = QApplication::focusWidget();
        if (!from || !isAncestorOf(from))
            return QScrollArea::focusNextPrevChild(next);
        for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
             w = next ? w->nextInFocusChain() : w->previousInFocusChain())
            if (w != scope && scope->isAncestorOf(w) && !w->focusProxy() && IsTabStop(w, scope)) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        return true; // the focused control is the only stop
    }
    void focusInEvent(QFocusEvent* e) override {
        QScrollArea::focusInEvent(e);
        if (QWidget* target = FocusTarget(this))
            target->setFocus(e->reason());
    }
    bool viewportEvent(QEvent* e) override {
        bool r = QScrollArea::viewportEvent(e);
        if (e->type() == QEvent::Resize)
            if (CScrollView* v = View()) {
                v->UpdateContentSize();
                QSize s = viewport()->size();
                v->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(s.width()), WORD(s.height())));
            }
        return r;
    }
};

QWidget* CScrollView::CreateNativeWindow(const CREATESTRUCT&, QWidget* pParentWidget) {
    return new AfxScrollArea(pParentWidget);
}

void CScrollView::UpdateContentSize() {
    auto* area = qobject_cast<QScrollArea*>(GetWidget());
    if (!area || !area->widget())
        return;
    // Each direction is decided separately: a 400 x 300 viewport with a 600 x 200 total gives 600
    // x 300, which scrolls sideways and has no blank strip below.
    QSize vp = area->viewport()->size();
    area->widget()->resize(std::max<int>(vp.width(), m_totalSize.cx), std::max<int>(vp.height(), m_totalSize.cy));
}

void CScrollView::SetScrollSizes(int, SIZE sizeTotal) {
    m_totalSize = CSize(sizeTotal.cx, sizeTotal.cy);
    UpdateContentSize();
}

CPoint CScrollView::GetScrollPosition() const {
    auto* area = qobject_cast<QScrollArea*>(GetWidget());
    if (!area)
        return CPoint();
    return CPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
}

void CScrollView::ScrollToPosition(POINT pt) {
    auto* area = qobject_cast<QScrollArea*>(GetWidget());
    if (!area)
        return;
    // The content must have its size first, because the scroll bars take their ranges from it.
    UpdateContentSize();
    // The scroll bars clamp the position to the range that can be scrolled.
    area->horizontalScrollBar()->setValue(pt.x);
    area->verticalScrollBar()->setValue(pt.y);
}

void CScrollView::ResizeParentToFit(BOOL bShrinkOnly) {
    CFrameWnd* frame = GetParentFrame();
    QWidget* fw = frame ? frame->GetWidget() : nullptr;
    auto* area = qobject_cast<QScrollArea*>(GetWidget());
    if (!fw || !area)
        return;
    // Before the frame is first shown its layout has not placed the view yet: the sizes below must be the
    // laid-out ones.
    std::vector<QWidget*> chain;
    for (QWidget* w = area->parentWidget(); w; w = w->parentWidget()) {
        chain.push_back(w);
        if (w == fw)
            break;
    }
    // The layouts are activated from the outermost widget inwards, as each one divides the space
    // its parent has just given it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (QLayout* layout = (*it)->layout()) {
            layout->invalidate(); // a hidden frame that was resized has not told its layout
            layout->activate();
        }
    // The visible area as it will be once the scroll bars are no longer needed.
    QSize client = area->maximumViewportSize();
    // The differences are what the frame must gain or lose: a 300 x 200 total in a 400 x 150 area
    // gives -100 and 50. A frame of 500 x 400 becomes 400 x 450, or 400 x 400 when it may only
    // shrink.
    int dx = m_totalSize.cx - client.width();
    int dy = m_totalSize.cy - client.height();
    if (bShrinkOnly) {
        dx = std::min(dx, 0);
        dy = std::min(dy, 0);
    }
    fw->resize(std::max(1, fw->width() + dx), std::max(1, fw->height() + dy));
}

// ---- CFormView ----------------------------------------------------------------------------------------

BOOL CFormView::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    // The template is loaded before the window is created, so a missing template leaves no window
    // behind.
    DialogTemplate dt;
    if (!AfxLoadDialogTemplate(m_nIDTemplate, dt))
        return FALSE;
    if (!CScrollView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext))
        return FALSE;
    QFont font = AfxTemplateFont(dt);
    int bx = 0, by = 0;
    // The same base units must serve the controls and the total size, or the scroll range would
    // not fit the controls. With units of 6 and 13, a template of 200 x 100 becomes 300 x 162
    // pixels, fractions dropped.
    AfxBaseUnitsOf(font, bx, by);
    AfxCreateTemplateControls(this, dt, bx, by, font);
    SetScrollSizes(MM_TEXT, CSize(AfxDluToPixelsX(dt.cx, bx), AfxDluToPixelsY(dt.cy, by)));
    return TRUE;
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message != WM_KEYDOWN || pMsg->wParam != VK_RETURN || GetKeyState(VK_CONTROL) < 0 ||
        GetKeyState(VK_MENU) < 0 || ::GetParent(pMsg->hwnd) != m_hWnd)
        return CScrollView::PreTranslateMessage(pMsg);
    const WindowRecord* target = AfxRecord(pMsg->hwnd);
    if (!target || target->className != "Button" || (target->style & 0x0F) > BS_DEFPUSHBUTTON)
        return CScrollView::PreTranslateMessage(pMsg);
    AfxCommandParent(pMsg->hwnd, BN_CLICKED);
    return TRUE;
}

void CFormView::OnInitialUpdate() {
    // The controls are filled from the view's members before the first update runs.
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}
