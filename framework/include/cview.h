// Views: a window onto a document, told of its changes through OnUpdate; scrolling views; form views laid
// out from dialog templates.
#pragma once

#include "cwnd.h"

class CDocument;
class CFrameWnd;
class CDataExchange;
struct CCreateContext;
struct DialogTemplate;

#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)
#define MM_TEXT 1

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    // Default: the view is repainted.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnInitialUpdate();
    // The document is closing: the view goes with its frame.
    virtual void OnDocumentClosing();
    virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void PostNcDestroy() override;

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);
    friend class CDocument;
    CDocument* m_pDocument = nullptr;

    DECLARE_MESSAGE_MAP()
};

// A view whose content may be larger than its window: scroll bars appear as needed. Client coordinates are
// those of the visible area; children sit on the scrolled content.
class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    CPoint GetScrollPosition() const;
    // Scrolls so that the point of the content is at the top left; clamped to the scrollable range.
    void ScrollToPosition(POINT pt);
    CSize GetTotalSize() const { return m_totalSize; }
    // Fits the parent frame around the content (bShrinkOnly: only where the frame is larger).
    void ResizeParentToFit(BOOL bShrinkOnly = TRUE);

protected:
    void SetScrollSizes(int nMapMode, SIZE sizeTotal);
    QWidget* CreateNativeWindow(const CREATESTRUCT& cs, QWidget* pParentWidget) override;
    void UpdateContentSize();
    CSize m_totalSize;
    friend class AfxScrollArea;
};

// A view laid out from a dialog template, with data exchange like a dialog.
class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)
public:
    void OnInitialUpdate() override;
    BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr) override;
    // Return on a focused push button of the form presses it, as in a dialog.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    explicit CFormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate) {}
    UINT m_nIDTemplate;
};
