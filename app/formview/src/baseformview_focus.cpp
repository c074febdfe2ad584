// Keeping the focused control of a form visible.
#include "baseformview.h"

namespace {
// How far to scroll along one axis so that the span [nLow, nHigh) shows in [0, nExtent): the near edge
// when it is hidden before the start, else just enough to show the far edge, or the near edge at the start
// when the span is as long as the visible part or longer.
int ScrollOffset(int nLow, int nHigh, int nExtent) {
    if (nLow < 0)
        return nLow;
    if (nHigh > nExtent)
        return (nHigh - nLow < nExtent) ? nHigh - nExtent : nLow;
    return 0;
}
} // namespace

void CBaseFormView::ShowFocusCtrl(HWND hWndCtrl) {
    CWnd* pCtrl = CWnd::FromHandle(hWndCtrl);
    if (!pCtrl)
        return;
    CRect rectCtrl;
    pCtrl->GetWindowRect(&rectCtrl);
    ScreenToClient(&rectCtrl);
    CRect rectClient;
    GetClientRect(&rectClient);

    const int dx = ScrollOffset(rectCtrl.left, rectCtrl.right, rectClient.right);
    const int dy = ScrollOffset(rectCtrl.top, rectCtrl.bottom, rectClient.bottom);
    if (dx == 0 && dy == 0)
        return;
    CPoint position = GetScrollPosition();
    ScrollToPosition(CPoint(position.x + dx, position.y + dy)); // clamped to the scrollable range
}
