#include "cview.h"

#include "cdocument.h"

IMPLEMENT_DYNAMIC(CView, CCmdTarget)

CView::~CView() {
    if (m_pDocument) m_pDocument->RemoveView(this);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnDocumentClosing() {}
