/*
 * Ties document, frame and view classes together and keeps track of open documents. CDocManager
 * picks the template that best matches a file name; CMultiDocTemplate then creates the document,
 * its frame and view, loads the contents and only then has the views updated. A template lists its
 * documents but leaves them alive when it is destroyed, while the manager deletes its templates
 * and clears the shared menus. Lists are walked with positions that hold an index plus one, so
 * null can mean the end.
 */
#include "cdoctemplate.h"

#include <algorithm>

#include "afx_bridge.h"
#include "cdialog.h"
#include "cframewnd.h"
#include "cursors.h"
#include "cview.h"
#include "cwinapp.h"
#include "menu_model.h"
#include "resource_templates.h"
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

namespace {
// Joins a relative path to the current directory without tidying it: from /work, "a/../b.txt"
// becomes "/work/a/../b.txt". Null or empty gives an empty string, and if the directory cannot be
// read the path comes back as it was.
std::string AbsolutePath(const char* path) {
    if (!path || !*path)
        return {};
    std::string p(path);
    if (p[0] == '/')
        return p;
    char buf[MAX_PATH];
    if (!getcwd(buf, sizeof buf))
        return p;
    return std::string(buf) + "/" + p;
}

// Two names of one file: the same device and inode (two spellings, a symbolic link, a hard link); the same
// absolute path when either cannot be looked at.
bool SameFile(const char* a, const char* b) {
    struct stat sa, sb;
    if (stat(a, &sa) == 0 && stat(b, &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return AbsolutePath(a) == AbsolutePath(b);
}
// Menus kept by templates outlive no Qt objects of theirs: the pop-ups belong to the main window.
std::vector<std::unique_ptr<AfxMenu>>& TemplateMenus() {
    static std::vector<std::unique_ptr<AfxMenu>> s_menus;
    return s_menus;
}
} // namespace

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                           const CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() {
    // Documents may outlive the template. Clearing their pointer keeps a later ~CDocument from
    // calling RemoveDocument on it.
    for (CDocument* d : m_docList)
        d->SetDocTemplate(nullptr);
}

void CDocTemplate::LoadTemplate() {
    if (m_bLoaded)
        return;
    // Set before anything is read, so a missing resource is not looked up again for each new
    // frame.
    m_bLoaded = true;
    if (std::unique_ptr<AfxMenu> menu = AfxLoadMenu(m_nIDResource)) {
        m_hMenuShared = menu.get();
        TemplateMenus().push_back(std::move(menu));
    }
    auto accel = std::make_unique<std::vector<AcceleratorEntry>>();
    if (LoadAcceleratorTable(AfxGetResourceHandle(), m_nIDResource, *accel)) {
        m_ownAccelerators = std::move(accel);
        m_pAccelerators = m_ownAccelerators.get();
    }
}

BOOL CDocTemplate::GetDocString(CString& rString, enum DocStringIndex index) const {
    std::string part;
    BOOL ok = LoadDocStringPart(AfxGetResourceHandle(), m_nIDResource, int(index), part);
    rString = CString(part);
    return ok;
}

CDocument* CDocTemplate::CreateNewDocument() {
    auto* pDoc = m_pDocClass ? dynamic_cast<CDocument*>(m_pDocClass->CreateObject()) : nullptr;
    // Listed before it has a frame or contents. The result is null without a document class or
    // when the created object is not a CDocument.
    if (pDoc)
        AddDocument(pDoc);
    return pDoc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd*) {
    LoadTemplate();
    // The context travels through LoadFrame to the frame's OnCreate, where the view class is used
    // to create the view.
    CCreateContext context;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    auto* pFrame = m_pFrameClass ? dynamic_cast<CFrameWnd*>(m_pFrameClass->CreateObject()) : nullptr;
    if (!pFrame)
        return nullptr;
    if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        // A frame whose window exists goes with it; one that never got a window is deleted here.
        if (pFrame->m_hWnd)
            pFrame->DestroyWindow();
        else
            delete pFrame;
        return nullptr;
    }
    return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::AddDocument(CDocument* pDoc) {
    if (std::find(m_docList.begin(), m_docList.end(), pDoc) == m_docList.end())
        m_docList.push_back(pDoc);
    pDoc->SetDocTemplate(this);
}

void CDocTemplate::RemoveDocument(CDocument* pDoc) {
    m_docList.erase(std::remove(m_docList.begin(), m_docList.end(), pDoc), m_docList.end());
}

POSITION CDocTemplate::GetFirstDocPosition() const {
    return m_docList.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

CDocument* CDocTemplate::GetNextDoc(POSITION& rPos) const {
    // A null position wraps round to the largest size_t and so fails the range test. With two
    // documents, position 1 gives the first and moves to 2, which gives the second and moves to
    // null.
    size_t i = size_t(reinterpret_cast<uintptr_t>(rPos)) - 1;
    if (i >= m_docList.size()) {
        rPos = nullptr;
        return nullptr;
    }
    rPos = i + 1 < m_docList.size() ? reinterpret_cast<POSITION>(uintptr_t(i + 2)) : nullptr;
    return m_docList[i];
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(const char* lpszPathName, CDocument*& rpDocMatch) {
    rpDocMatch = nullptr;
    // Untitled documents have no path and are passed over.
    for (CDocument* d : m_docList)
        if (!d->GetPathName().IsEmpty() && lpszPathName && *lpszPathName && SameFile(d->GetPathName(), lpszPathName)) {
            rpDocMatch = d;
            return yesAlreadyOpen;
        }
    CString ext;
    if (GetDocString(ext, filterExt) && !ext.IsEmpty()) {
        std::string p(lpszPathName ? lpszPathName : "");
        std::string e = ext.str();
        // Compares the end of the name without regard to case: for ".txt", the last four
        // characters of "NOTES.TXT" match. The size test comes first, as a shorter name would make
        // the start of substr wrap.
        if (p.size() >= e.size() && CString(p.substr(p.size() - e.size())).CompareNoCase(e.c_str()) == 0)
            return yesAttemptNative;
    }
    return yesAttemptForeign;
}

void CDocTemplate::SetDefaultTitle(CDocument* pDocument) {
    CString name;
    if (!GetDocString(name, docName) || name.IsEmpty())
        name = AfxLoadFrameworkString(AFX_IDS_UNTITLED);
    CString title;
    // The counter rises with each call, also when the new document then fails. With a count of 1
    // and the base name "Sheet" the title is "Sheet2".
    title.Format("%s%u", name.GetString(), ++m_nUntitledCount);
    pDocument->SetTitle(title);
}

void CDocTemplate::CloseAllDocuments(BOOL) {
    // Closing can delete a document and change the list, hence the copy. The lookup compares
    // pointers only, so a document already gone is skipped without being touched.
    std::vector<CDocument*> docs = m_docList;
    for (CDocument* d : docs)
        if (std::find(m_docList.begin(), m_docList.end(), d) != m_docList.end())
            d->OnCloseDocument();
}

// ---- CMultiDocTemplate ---------------------------------------------------------------------------------

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                                     const CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

CDocument* CMultiDocTemplate::OpenDocumentFile(const char* lpszPathName) {
    CDocument* pDoc = CreateNewDocument();
    if (!pDoc)
        return nullptr;
    // The document lives until its frame is set up; a frame or open that fails takes it away again.
    BOOL bAutoDelete = pDoc->m_bAutoDelete;
    // Destroying a half-made frame also removes its view, and losing the last view would make the
    // document close and delete itself. With the flag off it survives for the single delete below.
    pDoc->m_bAutoDelete = FALSE;
    CFrameWnd* pFrame = CreateNewFrame(pDoc, nullptr);
    pDoc->m_bAutoDelete = bAutoDelete;
    if (!pFrame) {
        RemoveDocument(pDoc);
        delete pDoc;
        return nullptr;
    }
    // The wait cursor shows from the open until the views have filled themselves.
    CWaitCursor wait;
    BOOL ok;
    if (!lpszPathName) {
        SetDefaultTitle(pDoc);
        ok = pDoc->OnNewDocument();
    } else {
        ok = pDoc->OnOpenDocument(lpszPathName);
    }
    if (!ok) {
        // The frame goes, and with its view the document.
        pDoc->m_bAutoDelete = FALSE;
        // With auto-delete off, the view leaving does not delete the document, so the delete below
        // happens once. The destructor calls RemoveDocument again, which finds nothing.
        pFrame->DestroyWindow();
        RemoveDocument(pDoc);
        delete pDoc;
        return nullptr;
    }
    // Set after a successful open, so a file that failed does not reach the recent file list
    // through here. SetPathName also takes the title from the file name.
    if (lpszPathName)
        pDoc->SetPathName(AbsolutePath(lpszPathName).c_str());
    // Views are updated last, when contents and path are in place.
    InitialUpdateFrame(pFrame, pDoc, TRUE);
    return pDoc;
}

// ---- CDocManager ---------------------------------------------------------------------------------------

CDocManager::~CDocManager() {
    // The templates are deleted first and the menus after them, because templates hold pointers to
    // menus owned by TemplateMenus.
    for (CDocTemplate* t : m_templateList)
        delete t;
    TemplateMenus().clear();
}

void CDocManager::AddDocTemplate(CDocTemplate* pTemplate) {
    if (pTemplate)
        m_templateList.push_back(pTemplate);
}

POSITION CDocManager::GetFirstDocTemplatePosition() const {
    return m_templateList.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

CDocTemplate* CDocManager::GetNextDocTemplate(POSITION& pos) const {
    size_t i = size_t(reinterpret_cast<uintptr_t>(pos)) - 1;
    if (i >= m_templateList.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = i + 1 < m_templateList.size() ? reinterpret_cast<POSITION>(uintptr_t(i + 2)) : nullptr;
    return m_templateList[i];
}

int CDocManager::GetDocumentCount() const {
    int n = 0;
    for (CDocTemplate* t : m_templateList)
        for (POSITION p = t->GetFirstDocPosition(); p;) {
            t->GetNextDoc(p);
            ++n;
        }
    return n;
}

CDocument* CDocManager::OpenDocumentFile(const char* lpszFileName) {
    if (!lpszFileName || !*lpszFileName)
        return nullptr;
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    CDocument* open = nullptr;
    for (CDocTemplate* t : m_templateList) {
        CDocument* match = nullptr;
        CDocTemplate::Confidence c = t->MatchDocType(lpszFileName, match);
        // Strictly greater, so of equal matches the earliest template wins: foreign, native,
        // native picks the second. This relies on the enum rising from noAttempt to
        // yesAlreadyOpen. An open document ends the search.
        if (c > bestMatch) {
            bestMatch = c;
            best = t;
            open = match;
        }
        if (c == CDocTemplate::yesAlreadyOpen)
            break;
    }
    if (open) {
        // Already open: its first frame comes to the front.
        POSITION pos = open->GetFirstViewPosition();
        if (CView* v = pos ? open->GetNextView(pos) : nullptr)
            if (CFrameWnd* f = v->GetParentFrame())
                f->ActivateFrame();
        return open;
    }
    return best ? best->OpenDocumentFile(lpszFileName) : nullptr;
}

void CDocManager::OnFileNew() {
    // Only templates with a file-new name take part; with one of them there is no choice to ask.
    for (CDocTemplate* t : m_templateList) {
        CString name;
        if (t->GetDocString(name, CDocTemplate::fileNewName) && !name.IsEmpty()) {
            t->OpenDocumentFile(nullptr);
            return;
        }
    }
}

void CDocManager::OnFileOpen() {
    CString fileName;
    if (!DoPromptFileName(fileName, 0, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr))
        return;
    if (CWinApp* app = AfxGetApp())
        app->OpenDocumentFile(fileName);
}

BOOL CDocManager::DoPromptFileName(CString& fileName, UINT, DWORD lFlags, BOOL bOpenFileDialog, CDocTemplate*) {
    // Filter: each template's file type, then all files.
    CString filter;
    CString defExt;
    for (CDocTemplate* t : m_templateList) {
        CString name, ext;
        if (t->GetDocString(name, CDocTemplate::filterName) && t->GetDocString(ext, CDocTemplate::filterExt) &&
            !ext.IsEmpty()) {
            // With name "Notes" and extension ".txt" this adds "Notes|*.txt|", a label and a
            // pattern.
            filter += name + "|*" + ext + "|";
            // The first extension found becomes the default, without its dot: ".txt" gives "txt".
            if (defExt.IsEmpty())
                defExt = ext.Mid(ext[0] == '.' ? 1 : 0);
        }
    }
    filter += AfxLoadFrameworkString(AFX_IDS_ALLFILTER) + "|*|";
    CFileDialog dlg(bOpenFileDialog, defExt.IsEmpty() ? nullptr : defExt.GetString(), nullptr,
                    lFlags | OFN_PATHMUSTEXIST, filter, AfxGetMainWnd());
    dlg.m_nIDHelp = AFX_IDD_FILEOPEN;
    // fileName is written only after OK, so cancelling leaves the caller's value.
    if (dlg.DoModal() != IDOK)
        return FALSE;
    fileName = dlg.GetPathName();
    return TRUE;
}

void CDocManager::CloseAllDocuments(BOOL bEndSession) {
    for (CDocTemplate* t : m_templateList)
        t->CloseAllDocuments(bEndSession);
}

BOOL CDocManager::SaveAllModified() {
    return TRUE;
}
