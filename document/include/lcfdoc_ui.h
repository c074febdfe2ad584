// CLCFDocUI: what the document's commands need from the layers above it, the program's own form views, its
// further templates and its dialogs. The application implements it and hands it to CLCFDoc::SetUI at
// start-up; without one, the commands that need it do nothing and no licence is ever active.
#pragma once

#include <vector>

#include "cstring.h"
#include "wintypes.h"

class CDocTemplate;
class CLCFDoc;
class CView;
class CWnd;

class CLCFDocUI {
public:
    virtual ~CLCFDocUI() = default;

    // The view's own answer when it is one of the program's form views (or derived from one); 0 otherwise.
    virtual unsigned long ViewActiveID(CView* pView, int nKind) = 0;

    // The templates of the licence editor and of the settings view; null when there is none.
    virtual CDocTemplate* LicenseTemplate() = 0;
    virtual CDocTemplate* GlobalTemplate() = 0;

    // Runs the login dialog modally on the document; the dialog logs in or out and announces it itself.
    virtual void RunLogin(CWnd* pParent, CLCFDoc* pDoc) = 0;
    // Asks for the name of a user to attach to the licence named in the prompt, starting from rUserName and
    // offering the names as completions. IDOK or IDCANCEL; rUserName is assigned only on IDOK.
    virtual int AskUserName(CWnd* pParent, CString& rUserName, const char* pszLicense,
                            const std::vector<CString>& names) = 0;
    // Runs the add-infobase dialog modally for the licence; the dialog attaches the files and sends the hints.
    virtual void RunAddInfobase(CWnd* pParent, CLCFDoc* pDoc, unsigned long dwLicense) = 0;
    // Before an undo or redo changes a licence: FALSE when an editor of it holds unsaved typing and the
    // user, asked, keeps it.
    virtual BOOL ConfirmLicenseOverTyping(CLCFDoc*, unsigned long) { return TRUE; }
    // Whether any licence editor of the document holds unsaved typing (so that asking may be needed at all).
    virtual BOOL HoldsTyping(CLCFDoc*) { return FALSE; }
    // Runs the list of the document's changes (Edit > Changes) modally.
    virtual void RunChanges(CWnd*, CLCFDoc*) {}
};
