// Document templates tie a document class to its frame and view classes and to one resource number (menu,
// accelerators, icon and the document string); the document manager keeps every template.
#pragma once

#include <memory>
#include <vector>

#include "ccmdtarget.h"
#include "cdocument.h"
#include "cstring.h"

class CDocument;
class CFrameWnd;
class CView;
struct AfxMenu;
struct AcceleratorEntry;

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    enum Confidence {
        noAttempt,
        maybeAttemptForeign,
        maybeAttemptNative,
        yesAttemptForeign,
        yesAttemptNative,
        yesAlreadyOpen
    };

    ~CDocTemplate() override;

    virtual BOOL GetDocString(CString& rString, enum DocStringIndex index) const;
    // A new frame with a new view of the document (pOther: the frame it is opened from, if any; the new
    // frame is made the same way without it).
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
    // Opens the file in a new document and frame (null: a new document); null on failure.
    virtual CDocument* OpenDocumentFile(const char* lpszPathName) = 0;
    virtual void RemoveDocument(CDocument* pDoc);
    virtual POSITION GetFirstDocPosition() const;
    virtual CDocument* GetNextDoc(POSITION& rPos) const;
    virtual Confidence MatchDocType(const char* lpszPathName, CDocument*& rpDocMatch);
    virtual void CloseAllDocuments(BOOL bEndSession);

    UINT GetResourceID() const { return m_nIDResource; }
    AfxMenu* m_hMenuShared = nullptr;
    std::vector<AcceleratorEntry>* m_pAccelerators = nullptr;

protected:
    CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                 const CRuntimeClass* pViewClass);
    // A new document of the template's class, listed with the template.
    CDocument* CreateNewDocument();
    void AddDocument(CDocument* pDoc);
    void SetDefaultTitle(CDocument* pDocument);

    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
    std::vector<CDocument*> m_docList;
    UINT m_nUntitledCount = 0;
    std::unique_ptr<std::vector<AcceleratorEntry>> m_ownAccelerators;
    bool m_bLoaded = false;

private:
    void LoadTemplate();
};

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    CMultiDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                      const CRuntimeClass* pViewClass);
    CDocument* OpenDocumentFile(const char* lpszPathName) override;
};

// Owns the templates; opens files through the template whose file type fits.
class CDocManager {
public:
    CDocManager() = default;
    virtual ~CDocManager();
    CDocManager(const CDocManager&) = delete;
    CDocManager& operator=(const CDocManager&) = delete;

    virtual void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    int GetDocumentCount() const;
    // An already open document of the path is activated instead of opened again.
    virtual CDocument* OpenDocumentFile(const char* lpszFileName);
    virtual void OnFileNew();
    virtual void OnFileOpen();
    // The file dialog of file open: its filter from the templates' document strings.
    virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate* pTemplate);
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual BOOL SaveAllModified();

protected:
    std::vector<CDocTemplate*> m_templateList;
};
