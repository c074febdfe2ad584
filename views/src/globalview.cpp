#include "globalview.h"

#include "lcfdoc.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CLCFGlobalView, CBaseFormView)

CLCFGlobalView::CLCFGlobalView() : CBaseFormView(IDD_GLOBALVIEW) {}

CLCFDoc* CLCFGlobalView::GetDocument() const {
    return static_cast<CLCFDoc*>(m_pDocument);
}
