// CLCFDoc: the document of one open licence control file. It owns the store handle of the file, the access
// level of the current login and the three catalogues that give licences, infobases and users their small
// identifiers. Changes go to the store as they are made; the document commits them once, when it closes.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bimap.h"
#include "cdocument.h"
#include "cstring.h"
#include "lcfenum.h"
#include "lcfhint.h"
#include "lcfitem.h"
#include "rmapi.h"
#include "rmsteps.h"

class CCmdUI;
class CDocTemplate;
class CLCFDocUI;

// Access levels, tested as a bit set: users may change with (mask & 3), licences, infobases and the
// level-1 password only with (mask & 1), the password of level L with (mask & (L | 1)).
constexpr DWORD LCFACCESS_ADMIN = 1;
constexpr DWORD LCFACCESS_USERS = 2;

class CLCFDoc : public CDocument {
    DECLARE_DYNCREATE(CLCFDoc)
    // The document's commands (login, licence editor, settings, adding users and infobases).
    DECLARE_MESSAGE_MAP()
public:
    // An infobase as the catalogue knows it: its identity (the key) and the title it was first met with.
    class CNfoRef {
    public:
        CNfoRef() : m_id{} {}
        CNfoRef(const NFOID& id, const char* pszTitle) : m_id(id), m_strName(pszTitle) {}

        NFOID m_id;
        CString m_strName;
    };

    using CNameMap = CBiMap<DWORD, DWORD, CString, CString>;
    using CNfoMap = CBiMap<DWORD, DWORD, CNfoRef, CNfoRef&>;

    CLCFDoc();
    ~CLCFDoc() override;

    // The control file is never read or written through serialisation.
    void Serialize(CArchive& ar) override;
    // Control files are never created here: always FALSE, without a message.
    BOOL OnNewDocument() override;
    // Opens the file in the store; on failure shows the store's error and returns FALSE.
    BOOL OnOpenDocument(const char* pszPathName) override;
    // Commits and closes the store handle, then closes the document.
    void OnCloseDocument() override;
    // The display is gone: commits and closes the store handle; failures go where boxes go without a display.
    void OnDisplayLost() override;

    // Login and the file's settings. Each returns the store's result, 0 for success.
    int LcfLogin(int nLevel, const char* pszPassword);
    int LcfLogout();
    int LcfPasswordSet(int nLevel, const char* pszCurrent, const char* pszNew);
    int LcfHeaderRead(RMLCFHEADER* pHeader);
    unsigned long GetAccessMask() const { return m_dwAccessMask; }
    // Shows the store's last error text (OK only, help context 208); nothing when the store has none.
    static void DisplayLastError();
    // True when a file closed with its changes lost (a commit that failed for good) since the last call: the
    // program then ends with a status that says so. Each run of the program takes it once, at its end.
    static bool TakeChangesLost();

    // The identifier of a licence, user or infobase, allocated the first time the document meets it.
    unsigned long GetLicenseID(const char* pszName);
    unsigned long GetUserID(const char* pszName);
    unsigned long GetNfoID(const NFOID* pId, const char* pszTitle);

    // Operations on entries, named by identifier. Each returns the store's result, 0 for success; none
    // shows a message, none commits, and a catalogue changes only after the store call succeeded.
    int LcfLicenseNew(RMLICENSEA* pLicense, unsigned long* pdwNewID);
    int LcfLicenseRead(unsigned long dwLicense, RMLICENSEA* pLicense);
    int LcfLicenseWrite(unsigned long dwLicense, RMLICENSEA* pLicense);
    int LcfLicenseNFOAdd(unsigned long dwLicense, const char* pszPath, const char* pszPassword,
                         unsigned long* pdwNewID);
    int LcfLicenseUserAdd(unsigned long dwLicense, const char* pszUser, unsigned long* pdwNewID);
    int LcfLicenseItemAdd(unsigned long dwLicense, int nKind, unsigned long dwEntry, unsigned long dwSourceLicense);
    int LcfLicenseItemRemove(unsigned long dwLicense, int nKind, unsigned long dwEntry);
    int LcfItemDelete(int nKind, unsigned long dwEntry);
    // The stored name of an entry (never the guest display text); always 0.
    int LcfItemReadName(int nKind, unsigned long dwEntry, CString* pName);
    // The name the enumerations hand on for a stored user name: the guest's display name for a guest, else
    // the name itself.
    static CString UserShownName(const char* pszStored);
    // True for a stored user name that may be shown under the guest's display name.
    static bool IsGuestUserName(const char* pszStored);
    // Calls pfnEnum for every entry of nChildKind related to the entry (nKind, dwEntry).
    int LcfItemEnum(int nKind, unsigned long dwEntry, int nChildKind, LCFENUMPROC pfnEnum, long lContext);
    // As LcfItemEnum, but a licence's infobases or users are handed on from the rows an earlier walk of them
    // reported, kept while they cannot have changed: every change the document makes drops the rows it may
    // touch, a failed store call drops them all, and so do a reload and another program's commit (the store's
    // data version). Every other walk goes to the store.
    int LcfItemEnumKept(int nKind, unsigned long dwEntry, int nChildKind, LCFENUMPROC pfnEnum, long lContext);
    // Drops every kept row.
    void ForgetKeptMembers();
    // Every licence's members of a kind, as a whole-file read scope (below) reads them.
    struct CWholeMembers;
    // A kept row: the name the walk handed on and the identifier.
    struct CKeptMember {
        std::string name;
        unsigned long dwID;
    };

    // Many walks in one read transaction of the store (a whole tree build), for the scope's life; scopes may
    // nest. The store renews the transaction now and then and ends it when a walk fails, so the error of a
    // failed walk is shown without the file held. With bWholeFile the walks go through every licence's
    // members (a whole tree): while such a scope lasts, a licence's infobases or users are handed on from one
    // reading of every licence's members of that kind, made at the first such walk, as the store's own walk
    // of the licence would report them (and read again after any change the document makes).
    class CReadScope {
    public:
        explicit CReadScope(CLCFDoc* pDoc, BOOL bWholeFile = FALSE);
        ~CReadScope();
        CReadScope(const CReadScope&) = delete;
        CReadScope& operator=(const CReadScope&) = delete;

    private:
        CLCFDoc* m_pDoc;
        HLCF m_hLCF;
        BOOL m_bWholeFile;
    };

    // Another program's commits, seen through the store's data version of this handle.
    int LcfDataVersionRead(DWORD* pdwVersion);
    // When another program has committed since the open or the last reload, every frame of the document
    // shows a notice with the Reload command; nothing is rebuilt until the user reloads.
    void CheckChangedElsewhere();
    BOOL IsChangedElsewhere() const { return m_bChangedElsewhere; }
    // Whether a reload is announcing the licences it read again (hints 6 and 3), before its hint
    // LCFHINT_RELOAD: a view that rebuilds itself on that hint may let these pass.
    BOOL IsReloading() const { return m_bReloading; }

    // One user command is one step of the file's changes, however many store calls it makes: a command
    // brackets its calls with a scope (scopes nest; a change outside every scope is a step of its own).
    class CStepScope {
    public:
        explicit CStepScope(CLCFDoc* pDoc) : m_pDoc(pDoc) { m_pDoc->BeginStep(); }
        ~CStepScope() { m_pDoc->EndStep(); }
        CStepScope(const CStepScope&) = delete;
        CStepScope& operator=(const CStepScope&) = delete;

    private:
        CLCFDoc* m_pDoc;
    };
    void BeginStep();
    void EndStep();
    // The steps held, oldest first: the first GetStepsDone() can be undone, the rest redone (next first).
    const std::vector<CString>& GetStepNames() const { return m_stepNames; }
    int GetStepsDone() const { return m_nStepsDone; }
    // Undoes steps until nDone are left; FALSE when one was refused (its error was shown).
    BOOL UndoSteps(int nDone);
    // While an undo or a redo tells the views what it changed: each licence's place in the store's order
    // (read once for the whole step); null at every other time.
    const std::unordered_map<unsigned long, size_t>* LicenceOrderOfStep();
    // The status bar's text: how many changes are held, saved when the file closes; empty when none.
    CString GetChangesText() const;

    // The identifier of the active entry of a kind in the active view of the main frame's active child
    // frame; 0 when there is none or that view is not one of the program's form views.
    unsigned long GetActiveID(int nKind);
    // What the commands reach above the document (views, templates, dialogs); not owned, may be null.
    static void SetUI(CLCFDocUI* pUI);

    // How many identifiers of a kind (licence, infobase or user) the document has handed out; an identifier
    // is never taken back, so this grows only when the document meets an entry for the first time.
    unsigned long GetCatalogueSize(int nKind) const;
    // The number of buckets of a catalogue's tables for a file that holds this many of its entries: the prime
    // above 1.3 times the count, at least a new map's 17.
    static UINT CatalogueTableSize(DWORD dwCount);

    HLCF m_hLCF = 0;
    DWORD m_dwEditLicenseID = 0; // the licence the next licence editor opens; 0 = a new licence

protected:
    DWORD m_dwAccessMask = 0;
    CNameMap m_mapLicenses;
    CNfoMap m_mapNfos;
    CNameMap m_mapUsers;
    DWORD m_dwNextLicenseID = 1;
    DWORD m_dwNextNfoID = 1;
    DWORD m_dwNextUserID = 1;
    DWORD m_dwDataVersion = 0; // the store's data version at the open or the last reload
    BOOL m_bChangedElsewhere = FALSE;
    BOOL m_bReloading = FALSE;
    // The rows of LcfItemEnumKept by (licence, child kind), as the store's data version m_dwKeptVersion found
    // the file. Shared, so that a walk handing them on keeps them while its callback drops them.
    std::map<std::pair<unsigned long, int>, std::shared_ptr<const std::vector<CKeptMember>>> m_keptMembers;
    DWORD m_dwKeptVersion = 0;
    unsigned m_nKeptDrops = 0; // counts the drops, so that a walk knows whether a change came in meanwhile
    // Every licence's infobases [0] and users [1] as one reading of a whole-file read scope gave them; read at
    // the first walk that needs them, dropped with the last such scope.
    std::shared_ptr<CWholeMembers> m_wholeMembers[2];
    // The last such reading of each kind, kept for the identifiers it found (the next reading takes them over
    // where it holds the same entries), and the one before it, whose memory the next reading fills again.
    std::shared_ptr<CWholeMembers> m_lastMembers[2], m_spareMembers[2];
    int m_nWholeFileScopes = 0;

    // The document's commands and their enabling.
    void OnFileLogin();
    void OnLicenseNew();
    void OnUpdateGlobalModify(CCmdUI* pCmdUI);
    void OnLicenseEdit();
    void OnUpdateLicenseBrowse(CCmdUI* pCmdUI);
    void OnGlobalEdit();
    void OnLicenseAddNfo();
    void OnUpdateLicenseModify(CCmdUI* pCmdUI);
    void OnLicenseAddUser();
    void OnUpdateLicenseAdmin(CCmdUI* pCmdUI);
    // Edit > Reload: every view rebuilt from the store (hint LCFHINT_RELOAD), licence editors re-read or
    // closed as after hints 6 and 3.
    void OnEditReload();
    // Edit > Undo and Redo of the file's steps, Edit > Changes, File > Discard Changes.
    void OnEditUndoStep();
    void OnUpdateEditUndoStep(CCmdUI* pCmdUI);
    void OnEditRedoStep();
    void OnUpdateEditRedoStep(CCmdUI* pCmdUI);
    void OnEditChanges();
    void OnUpdateEditChanges(CCmdUI* pCmdUI);
    void OnFileDiscard();
    void OnUpdateFileDiscard(CCmdUI* pCmdUI);

private:
    // A row of a step as the store reported it, with the identifiers of its entries.
    struct CStepRow {
        int nChange;
        int nRow;
        unsigned long dwLicense;
        unsigned long dwMember; // a user or infobase
        CString strMember;      // a licence's; a member's only in the first member row joining (leaving) a licence
        int nLevel;
    };
    static int CollectStepRow(long lContext, const RMXSTEPCHANGEA* pChange);
    std::vector<CStepRow> StepRows(int nStep);
    CString NameStep(const std::vector<CStepRow>& rows);
    // Tells every view what the undo or redo changed, with the hints its command would have sent.
    void SendStepHints(const std::vector<CStepRow>& rows);
    BOOL EntryInFile(int nKind, unsigned long dwEntry);
    // Takes in what the store holds; when it lost the session's transaction the lists empty and the views
    // are read again.
    void SyncSteps();
    // Every view read again from the store, licence editors re-read or closed (Reload, a lost session).
    void ReloadViews();
    int m_nStepDepth = 0;
    BOOL m_bSendingStepHints = FALSE;
    std::unordered_map<unsigned long, size_t> m_licenceOrder; // read by LicenceOrderOfStep, emptied after
    BOOL m_bLicenceOrderRead = FALSE;
    std::vector<CString> m_stepNames;
    int m_nStepsDone = 0;
    DWORD m_dwStepsLost = 0;
    DWORD m_dwUndoLevel = 0; // the login the last step needs (1 or 2), 0 when none
    DWORD m_dwRedoLevel = 0;
    DWORD m_dwPasswordSteps = 0;
    DWORD m_dwAllLevel = 0; // the login that undoing every step needs

    // The close's step on the store: the one commit, asking to retry while the store still holds the changes,
    // then the handle's close.
    void CloseControlFile();
    // A further child frame with the template's view on this document, made visible.
    void OpenFurtherView(CDocTemplate* pTemplate);
    // The stored names of the file's users, in the store's order.
    std::vector<CString> FileUserNames();

    static CLCFDocUI* s_pUI;
    static bool s_bChangesLost;

    // Shows or hides the changed-elsewhere notice on every frame of the document.
    void ShowChangedNotice(BOOL bShow);

    // A change is about to touch the members of one kind of a licence (0: of every licence): their kept rows
    // go. KeptAfter passes a store result on, and drops every kept row when it is a failure: a failed call
    // inside the write transaction may have cost the whole transaction.
    void DropKeptMembers(unsigned long dwLicense, int nChildKind);
    int KeptAfter(int nResult);
    // Before the first walk of a newly opened file: each catalogue's tables sized for the entries of its kind
    // that the file's header counts. A reload never does this: the catalogues are not empty then, and the
    // identifiers they hold live on in views, the clipboard and editors.
    void SizeCatalogues();
    // A licence's members of a kind handed on from the whole-file reading (made now if there is none yet);
    // false when it cannot answer (the reading failed, or the file held no such licence): the store's own walk
    // of the licence then tells.
    bool EnumWholeFileMembers(unsigned long dwLicense, int nChildKind, LCFENUMPROC pfnEnum, long lContext);
    // The store calls of LcfItemDelete.
    int DeleteEntry(int nKind, unsigned long dwEntry);

    // The store's names for identifiers: empty (an empty reference) for an identifier not in the catalogue.
    CString LicenseName(unsigned long dwLicense) const;
    CString UserName(unsigned long dwUser) const;
    CNfoRef NfoRef(unsigned long dwNfo) const;
};

// An infobase reference is found by its identity alone; the title plays no part.
inline UINT HashKey(const CLCFDoc::CNfoRef& key) {
    return UINT(key.m_id.dw[0]);
}
inline BOOL CompareElements(const CLCFDoc::CNfoRef& key1, const CLCFDoc::CNfoRef& key2) {
    return key1.m_id.dw[0] == key2.m_id.dw[0] && key1.m_id.dw[1] == key2.m_id.dw[1] &&
           key1.m_id.dw[2] == key2.m_id.dw[2] && key1.m_id.dw[3] == key2.m_id.dw[3];
}
