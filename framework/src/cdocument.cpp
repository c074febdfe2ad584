/*
 * Holds the document side of the link between data and views. Views are added and removed through
 * the document, which sets their back pointers and sends them updates; when the last view leaves,
 * an auto-delete document closes itself. OnCloseDocument works the other way round, making each
 * view go first, with m_bClosing keeping the two paths from calling each other.
 */
#include "cdocument.h"

#include <algorithm>

#include "cdoctemplate.h"
#include "cview.h"
#include "cwinapp.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::~CDocument() {
    // Views that are still there may outlive the document, so they lose their pointer to it.
    for (CView* pView : m_viewList)
        pView->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::SetTitle(const char* pszTitle) {
    m_strTitle = pszTitle;
}

void CDocument::SetPathName(const char* pszPathName) {
    m_strPathName = pszPathName;
    if (CWinApp* app = AfxGetApp())
        app->AddToRecentFileList(pszPathName);
    std::string path = m_strPathName.str();
    size_t slash = path.find_last_of('/');
    // For "/work/a.txt" the title becomes "a.txt"; a path without a slash is used whole.
    SetTitle(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
}

void CDocument::AddView(CView* pView) {
    if (!pView || std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end())
        return;
    m_viewList.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView) {
    auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
    if (it == m_viewList.end())
        return;
    m_viewList.erase(it);
    pView->m_pDocument = nullptr;
    // This can delete the document, so nothing may use it after this call.
    OnChangedViewList();
}

void CDocument::OnChangedViewList() {
    if (m_viewList.empty() && m_bAutoDelete && !m_bClosing)
        OnCloseDocument();
}

POSITION CDocument::GetFirstViewPosition() const {
    return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

CView* CDocument::GetNextView(POSITION& rPosition) const {
    size_t i = size_t(reinterpret_cast<uintptr_t>(rPosition)) - 1;
    if (i >= m_viewList.size()) {
        rPosition = nullptr;
        return nullptr;
    }
    rPosition = i + 1 < m_viewList.size() ? reinterpret_cast<POSITION>(uintptr_t(i + 2)) : nullptr;
    return m_viewList[i];
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
    // A copy: a view may close itself (and leave the list) in answer to a hint.
    std::vector<CView*> views = m_viewList;
    for (CView* pView : views) {
        if (pView == pSender)
            continue;
        // Compares pointers only, so a view deleted by an earlier update is not touched.
        if (std::find(m_viewList.begin(), m_viewList.end(), pView) == m_viewList.end())
            continue;
        pView->OnUpdate(pSender, lHint, pHint);
    }
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char*) {
    DeleteContents();
    return TRUE;
}

void CDocument::OnCloseDocument() {
    m_bClosing = TRUE;
    // Each view goes with its frame; a view removes itself from the list as it goes.
    while (!m_viewList.empty()) {
        CView* pView = m_viewList.front();
        pView->OnDocumentClosing();
        // A view that did not leave the list by itself is taken off here; otherwise the loop would
        // not end.
        if (!m_viewList.empty() && m_viewList.front() == pView) {
            m_viewList.erase(m_viewList.begin());
            pView->m_pDocument = nullptr;
        }
    }
    m_bClosing = FALSE;
    DeleteContents();
    // Comes last, since no member may be used afterwards; callers must not use an auto-delete
    // document after closing it either.
    if (m_bAutoDelete)
        delete this;
}
