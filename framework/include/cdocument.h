// A document: the data behind one or more views, with its title and path name.
#pragma once

#include <vector>

#include "carchive.h"
#include "ccmdtarget.h"
#include "cstring.h"

class CView;
class CDocTemplate;

typedef struct POSITION__* POSITION;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const char* pszTitle);
    const CString& GetPathName() const { return m_strPathName; }
    // Sets the path and the title from the file's name, and lists the file as recently used.
    virtual void SetPathName(const char* pszPathName);

    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    void SetDocTemplate(CDocTemplate* pTemplate) { m_pDocTemplate = pTemplate; }

    // Views: the document does not own them (their frames do).
    virtual void AddView(CView* pView);
    virtual void RemoveView(CView* pView);
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& rPosition) const;
    int GetViewCount() const { return int(m_viewList.size()); }
    // Calls OnUpdate of every view but the sender.
    void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);
    // Commands the document has no handler for go on to its template.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const char* pszPathName);
    // Destroys every view of the document, then the document itself when it deletes itself.
    virtual void OnCloseDocument();
    // The display went away and the program is about to end: the document saves what it holds and lets go
    // of its file, touching none of its windows (they went with the display). Nothing by default.
    virtual void OnDisplayLost() {}
    virtual void DeleteContents() {}
    virtual void Serialize(CArchive&) {}
    // Called when a view is gone and was the last: the framework closes the document.
    virtual void OnChangedViewList();

    BOOL m_bAutoDelete = TRUE;

protected:
    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_viewList;
    BOOL m_bClosing = FALSE;
};
