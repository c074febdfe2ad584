// A view: one window onto a document, told of its changes through OnUpdate.
#pragma once

#include "ccmdtarget.h"

class CDocument;

class CView : public CCmdTarget {
    DECLARE_DYNAMIC(CView)
public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    // Default: nothing to redraw in this layer.
    virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
    virtual void OnInitialUpdate();
    // The document is closing: the view goes (its frame is destroyed with it).
    virtual void OnDocumentClosing();

protected:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};
