// The file's changes as steps until the commit at close: one step per user command, named from the rows it
// changed; undo and redo through the store, told to every view with the hints the commands themselves send;
// discarding them all.
#include <algorithm>
#include <set>
#include <string>

#include "cdialog.h"
#include "cframewnd.h"
#include "cview.h"
#include "lcfdoc.h"
#include "lcfdoc_ui.h"
#include "msgbox.h"
#include "resource.h"

namespace {

int FindAny(long lContext, const char*) {
    *reinterpret_cast<BOOL*>(lContext) = TRUE;
    return 0;
}

CString Formatted1(UINT nIDS, const char* psz1) {
    CString text;
    AfxFormatString1(text, nIDS, psz1);
    return text;
}

CString Formatted2(UINT nIDS, const char* psz1, const char* psz2) {
    CString text;
    AfxFormatString2(text, nIDS, psz1, psz2);
    return text;
}

CString Number(size_t n) {
    return CString(std::to_string(n).c_str());
}

// What CollectStepRow fills, with the licence of the last row (a step's rows mostly name one licence) and
// whether a member that joined a licence, and one that left or changed, has its name in the list already.
struct CStepCollect {
    CStepCollect(CLCFDoc* pDocument, void* pList) : pDoc(pDocument), pRows(pList) {}
    CLCFDoc* pDoc;
    void* pRows;
    std::string strLicense;
    unsigned long dwLicense = 0;
    bool bNamed[2] = {false, false};
};

// The distinct values of a list, in order.
template <class T> size_t SortDistinct(std::vector<T>& values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values.size();
}

} // namespace

void CLCFDoc::BeginStep() {
    if (m_nStepDepth++ == 0 && m_hLCF)
        RMX_BeginStepLCF(m_hLCF);
}

void CLCFDoc::EndStep() {
    if (--m_nStepDepth != 0 || !m_hLCF)
        return;
    int bKept = 0;
    RMX_EndStepLCF(m_hLCF, &bKept);
    if (bKept) {
        // A new change drops the steps that could be redone.
        m_stepNames.resize(size_t(m_nStepsDone));
        m_stepNames.push_back(NameStep(StepRows(m_nStepsDone)));
        ++m_nStepsDone;
    }
    SyncSteps();
}

void CLCFDoc::SyncSteps() {
    RMXSTEPS steps{};
    steps.dwSize = sizeof steps;
    if (!m_hLCF || RMX_GetLCFSteps(m_hLCF, &steps) != 0)
        return;
    m_dwUndoLevel = steps.dwUndoLevel;
    m_dwRedoLevel = steps.dwRedoLevel;
    m_dwPasswordSteps = steps.dwPasswords;
    m_dwAllLevel = steps.dwAllLevel;
    if (steps.dwLost != m_dwStepsLost) {
        // SQLite gave up the session's transaction: no step is held, and the views show the file as it is,
        // read again once the command that met the failure has ended.
        m_dwStepsLost = steps.dwLost;
        m_stepNames.clear();
        m_nStepsDone = 0;
        ForgetKeptMembers();
        for (POSITION pos = GetFirstViewPosition(); pos;)
            if (CView* pView = GetNextView(pos)) {
                pView->PostMessage(WM_COMMAND, ID_EDIT_RELOAD);
                break;
            }
        return;
    }
    // The store is the record: what it no longer holds goes from the lists (a commit, a dropped redo).
    const size_t nHeld = size_t(steps.dwUndo) + steps.dwRedo;
    m_nStepsDone = int(steps.dwUndo);
    if (m_stepNames.size() > nHeld)
        m_stepNames.resize(nHeld);
    while (m_stepNames.size() < nHeld)
        m_stepNames.push_back(NameStep(StepRows(int(m_stepNames.size()))));
}

int CLCFDoc::CollectStepRow(long lContext, const RMXSTEPCHANGEA* pChange) {
    auto* pCollect = reinterpret_cast<CStepCollect*>(lContext);
    CLCFDoc* pDoc = pCollect->pDoc;
    CStepRow row{pChange->nChange, pChange->nRow, 0, 0, CString(), pChange->nLevel};
    if (pChange->nRow != RMXROW_PASSWORD) {
        if (pCollect->dwLicense == 0 || pCollect->strLicense != pChange->pszLicense) {
            pCollect->strLicense = pChange->pszLicense;
            pCollect->dwLicense = pDoc->GetLicenseID(pChange->pszLicense);
        }
        row.dwLicense = pCollect->dwLicense;
    }
    // A step is named after its first member of each kind of change at most: only those rows keep the name.
    bool& bNamed = pCollect->bNamed[pChange->nChange == RMXCHANGE_INSERT ? 0 : 1];
    if (pChange->nRow == RMXROW_USER) {
        row.dwMember = pDoc->GetUserID(pChange->pszUser);
        if (!bNamed)
            row.strMember = UserShownName(pChange->pszUser);
        bNamed = true;
    } else if (pChange->nRow == RMXROW_INFOBASE) {
        row.dwMember = pDoc->GetNfoID(&pChange->id, pChange->pszTitle);
        if (!bNamed)
            row.strMember = pChange->pszTitle;
        bNamed = true;
    } else if (pChange->nRow == RMXROW_LICENSE) {
        row.strMember = pChange->pszLicense;
    }
    static_cast<std::vector<CStepRow>*>(pCollect->pRows)->push_back(std::move(row));
    return 1;
}

std::vector<CLCFDoc::CStepRow> CLCFDoc::StepRows(int nStep) {
    std::vector<CStepRow> rows;
    CStepCollect collect(this, &rows);
    RMX_IterateStepChangesA(m_hLCF, uint32_t(nStep), CollectStepRow, reinterpret_cast<long>(&collect));
    return rows;
}

CString CLCFDoc::NameStep(const std::vector<CStepRow>& rows) {
    std::vector<const CStepRow*> licencesNew, licencesGone, licencesChanged, attached, detached, passwords;
    for (const CStepRow& row : rows) {
        const bool bMember = row.nRow == RMXROW_USER || row.nRow == RMXROW_INFOBASE;
        if (row.nRow == RMXROW_PASSWORD)
            passwords.push_back(&row);
        else if (row.nRow == RMXROW_LICENSE)
            (row.nChange == RMXCHANGE_INSERT   ? licencesNew
             : row.nChange == RMXCHANGE_DELETE ? licencesGone
                                               : licencesChanged)
                .push_back(&row);
        else if (bMember)
            (row.nChange == RMXCHANGE_INSERT ? attached : detached).push_back(&row);
    }
    // What a list of members is called: its one entry's name, else how many users, infobases or both.
    auto what = [](const std::vector<const CStepRow*>& members) {
        std::vector<std::pair<int, unsigned long>> distinct;
        distinct.reserve(members.size());
        for (const CStepRow* p : members)
            distinct.emplace_back(p->nRow, p->dwMember);
        if (SortDistinct(distinct) == 1)
            return members.front()->strMember;
        bool bUsers = false, bNfos = false;
        for (const auto& [nRow, dw] : distinct)
            (nRow == RMXROW_USER ? bUsers : bNfos) = true;
        return Formatted1(bUsers && bNfos ? IDS_STEP_ENTRIES
                          : bUsers        ? IDS_STEP_USERS
                                          : IDS_STEP_INFOBASES,
                          Number(distinct.size()));
    };
    auto where = [this](const std::vector<const CStepRow*>& members) {
        std::vector<unsigned long> licences;
        licences.reserve(members.size());
        for (const CStepRow* p : members)
            licences.push_back(p->dwLicense);
        return SortDistinct(licences) == 1 ? LicenseName(licences.front())
                                           : Formatted1(IDS_STEP_LICENSES, Number(licences.size()));
    };
    if (!licencesGone.empty())
        return licencesGone.size() == 1
                   ? Formatted1(IDS_STEP_DELETE_LICENSE, licencesGone.front()->strMember)
                   : Formatted1(IDS_STEP_DELETE, Formatted1(IDS_STEP_LICENSES, Number(licencesGone.size())));
    if (!licencesNew.empty())
        return Formatted1(IDS_STEP_CREATE_LICENSE, licencesNew.front()->strMember);
    if (!licencesChanged.empty())
        return Formatted1(IDS_STEP_CHANGE_LICENSE, LicenseName(licencesChanged.front()->dwLicense));
    if (!passwords.empty())
        return Formatted1(IDS_STEP_PASSWORD, Number(size_t(passwords.front()->nLevel)));
    if (!attached.empty() && !detached.empty())
        return Formatted2(IDS_STEP_MOVE, what(attached), where(attached));
    if (!attached.empty())
        return Formatted2(IDS_STEP_ATTACH, what(attached), where(attached));
    if (!detached.empty()) {
        // From one licence it is a detach; from several, when the entries left the file, a delete (one walk
        // per entry).
        std::vector<unsigned long> licences;
        std::vector<std::pair<int, unsigned long>> members;
        licences.reserve(detached.size());
        members.reserve(detached.size());
        for (const CStepRow* p : detached) {
            licences.push_back(p->dwLicense);
            members.emplace_back(p->nRow == RMXROW_USER ? LCFITEM_USER : LCFITEM_NFO, p->dwMember);
        }
        SortDistinct(members);
        bool bAllGone = SortDistinct(licences) > 1;
        for (auto it = members.begin(); bAllGone && it != members.end(); ++it)
            bAllGone = !EntryInFile(it->first, it->second);
        return bAllGone ? Formatted1(IDS_STEP_DELETE, what(detached))
                        : Formatted2(IDS_STEP_DETACH, what(detached), where(detached));
    }
    CString text;
    text.LoadString(IDS_STEP_OTHER);
    return text;
}

BOOL CLCFDoc::EntryInFile(int nKind, unsigned long dwEntry) {
    BOOL bFound = FALSE;
    if (nKind == LCFITEM_USER)
        RM_IterateUserLicensesA(m_hLCF, UserName(dwEntry), FindAny, reinterpret_cast<long>(&bFound));
    else if (nKind == LCFITEM_NFO) {
        const CNfoRef ref = NfoRef(dwEntry);
        RM_IterateInfobaseLicensesA(m_hLCF, &ref.m_id, FindAny, reinterpret_cast<long>(&bFound));
    }
    return bFound;
}

static int CollectLicenceOrder(const char*, int, unsigned long dwID, long lContext) {
    auto* pOrder = reinterpret_cast<std::unordered_map<unsigned long, size_t>*>(lContext);
    pOrder->emplace(dwID, pOrder->size());
    return 1;
}

const std::unordered_map<unsigned long, size_t>* CLCFDoc::LicenceOrderOfStep() {
    if (!m_bSendingStepHints)
        return nullptr;
    if (!m_bLicenceOrderRead) {
        m_bLicenceOrderRead = TRUE;
        LcfItemEnum(LCFITEM_FILE, 0, LCFITEM_LICENSE, CollectLicenceOrder, reinterpret_cast<long>(&m_licenceOrder));
    }
    return &m_licenceOrder;
}

void CLCFDoc::SendStepHints(const std::vector<CStepRow>& rows) {
    // Nothing read before the undo or redo is used after it.
    ForgetKeptMembers();
    struct Sending {
        CLCFDoc* pDoc;
        explicit Sending(CLCFDoc* p) : pDoc(p) { pDoc->m_bSendingStepHints = TRUE; }
        ~Sending() {
            pDoc->m_bSendingStepHints = FALSE;
            pDoc->m_bLicenceOrderRead = FALSE;
            pDoc->m_licenceOrder.clear();
        }
    } sending(this);
    std::set<unsigned long> licencesGone;
    for (const CStepRow& row : rows)
        if (row.nRow == RMXROW_LICENSE && row.nChange == RMXCHANGE_DELETE)
            licencesGone.insert(row.dwLicense);
    // New licences first, then what joined a licence, what left one, licences gone, entries gone, rewrites.
    for (const CStepRow& row : rows)
        if (row.nRow == RMXROW_LICENSE && row.nChange == RMXCHANGE_INSERT) {
            CLCFDocUpdate update(LCFITEM_LICENSE, row.dwLicense);
            UpdateAllViews(nullptr, LCFHINT_LICENSE_NEW, &update);
        }
    auto kindOf = [](const CStepRow& row) { return row.nRow == RMXROW_USER ? LCFITEM_USER : LCFITEM_NFO; };
    auto isMember = [](const CStepRow& row) { return row.nRow == RMXROW_USER || row.nRow == RMXROW_INFOBASE; };
    for (const CStepRow& row : rows)
        if (isMember(row) && row.nChange == RMXCHANGE_INSERT) {
            CLCFDocUpdate update(LCFITEM_LICENSE, row.dwLicense, kindOf(row), row.dwMember);
            UpdateAllViews(nullptr, LCFHINT_ITEM_ADD, &update);
        }
    std::set<std::pair<int, unsigned long>> entriesGone;
    for (const CStepRow& row : rows) {
        // The members of a deleted licence go with its hint, as the delete command itself sends it.
        if (!isMember(row) || row.nChange != RMXCHANGE_DELETE || licencesGone.count(row.dwLicense))
            continue;
        if (!EntryInFile(kindOf(row), row.dwMember))
            entriesGone.insert({kindOf(row), row.dwMember});
        else {
            CLCFDocUpdate update(LCFITEM_LICENSE, row.dwLicense, kindOf(row), row.dwMember);
            UpdateAllViews(nullptr, LCFHINT_ITEM_REMOVE, &update);
        }
    }
    for (unsigned long dwLicense : licencesGone) {
        CLCFDocUpdate update(LCFITEM_LICENSE, dwLicense);
        UpdateAllViews(nullptr, LCFHINT_ITEM_DELETE, &update);
    }
    for (const auto& [nKind, dwEntry] : entriesGone) {
        CLCFDocUpdate update(nKind, dwEntry);
        UpdateAllViews(nullptr, LCFHINT_ITEM_DELETE, &update);
    }
    for (const CStepRow& row : rows)
        if (row.nRow == RMXROW_LICENSE && row.nChange == RMXCHANGE_UPDATE) {
            CLCFDocUpdate update(LCFITEM_LICENSE, row.dwLicense);
            UpdateAllViews(nullptr, LCFHINT_LICENSE_CHANGE, &update);
        }
}

void CLCFDoc::OnEditUndoStep() {
    if (m_nStepsDone == 0 || m_nStepDepth != 0)
        return;
    // A licence editor holding unsaved typing over a licence the undo changes asks first.
    if (s_pUI && s_pUI->HoldsTyping(this))
        for (const CStepRow& row : StepRows(m_nStepsDone - 1))
            if (row.nRow == RMXROW_LICENSE && !s_pUI->ConfirmLicenseOverTyping(this, row.dwLicense))
                return;
    std::vector<CStepRow> rows;
    CStepCollect collect(this, &rows);
    if (RMX_UndoLCF(m_hLCF, CollectStepRow, reinterpret_cast<long>(&collect)) != 0) {
        DisplayLastError();
        SyncSteps();
        return;
    }
    SyncSteps();
    SendStepHints(rows);
}

void CLCFDoc::OnEditRedoStep() {
    if (m_nStepsDone >= int(m_stepNames.size()) || m_nStepDepth != 0)
        return;
    if (s_pUI && s_pUI->HoldsTyping(this))
        for (const CStepRow& row : StepRows(m_nStepsDone))
            if (row.nRow == RMXROW_LICENSE && !s_pUI->ConfirmLicenseOverTyping(this, row.dwLicense))
                return;
    std::vector<CStepRow> rows;
    CStepCollect collect(this, &rows);
    if (RMX_RedoLCF(m_hLCF, CollectStepRow, reinterpret_cast<long>(&collect)) != 0) {
        DisplayLastError();
        SyncSteps();
        return;
    }
    SyncSteps();
    SendStepHints(rows);
}

BOOL CLCFDoc::UndoSteps(int nDone) {
    while (m_nStepsDone > nDone) {
        const int nBefore = m_nStepsDone;
        OnEditUndoStep();
        if (m_nStepsDone == nBefore)
            return FALSE;
    }
    return TRUE;
}

// The menu item names the step; when the login does not allow it, it says what is needed.
static void UpdateStepItem(CCmdUI* pCmdUI, const CString& strStep, DWORD dwNeeds, DWORD dwAccess, UINT nIDS,
                           UINT nIDSNone, UINT nIDSLevel1, UINT nIDSLogin) {
    if (strStep.IsEmpty()) {
        CString text;
        text.LoadString(nIDSNone);
        pCmdUI->SetText(text);
        pCmdUI->Enable(FALSE);
        return;
    }
    const BOOL bAllowed = dwNeeds == 1 ? (dwAccess & LCFACCESS_ADMIN) != 0 : (dwAccess & 3) != 0;
    // A "&" of a name is shown, not taken as the item's mnemonic.
    std::string escaped;
    for (const char* p = strStep; *p; ++p)
        escaped += *p == '&' ? std::string("&&") : std::string(1, *p);
    pCmdUI->SetText(Formatted1(bAllowed ? nIDS : dwNeeds == 1 ? nIDSLevel1 : nIDSLogin, escaped.c_str()));
    pCmdUI->Enable(bAllowed);
}

void CLCFDoc::OnUpdateEditUndoStep(CCmdUI* pCmdUI) {
    const CString strStep = m_nStepsDone > 0 ? m_stepNames[size_t(m_nStepsDone - 1)] : CString();
    UpdateStepItem(pCmdUI, strStep, m_dwUndoLevel, m_dwAccessMask, IDS_UNDO_STEP, IDS_UNDO_NONE, IDS_UNDO_NEEDS_LEVEL1,
                   IDS_UNDO_NEEDS_LOGIN);
}

void CLCFDoc::OnUpdateEditRedoStep(CCmdUI* pCmdUI) {
    const CString strStep = m_nStepsDone < int(m_stepNames.size()) ? m_stepNames[size_t(m_nStepsDone)] : CString();
    UpdateStepItem(pCmdUI, strStep, m_dwRedoLevel, m_dwAccessMask, IDS_REDO_STEP, IDS_REDO_NONE, IDS_REDO_NEEDS_LEVEL1,
                   IDS_REDO_NEEDS_LOGIN);
}

void CLCFDoc::OnEditChanges() {
    if (s_pUI)
        s_pUI->RunChanges(CWnd::GetActiveWindow(), this);
}

void CLCFDoc::OnUpdateEditChanges(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!m_stepNames.empty());
}

CString CLCFDoc::GetChangesText() const {
    if (m_nStepsDone == 0)
        return CString();
    if (m_nStepsDone == 1) {
        CString text;
        text.LoadString(IDS_CHANGES_ONE);
        return text;
    }
    return Formatted1(IDS_CHANGES_MANY, Number(size_t(m_nStepsDone)));
}

void CLCFDoc::OnFileDiscard() {
    if (m_nStepsDone == 0 || m_nStepDepth != 0)
        return;
    CString strQuestion = m_nStepsDone == 1
                              ? Formatted1(IDS_DISCARD_QUESTION_ONE, GetPathName())
                              : Formatted2(IDS_DISCARD_QUESTION, Number(size_t(m_nStepsDone)), GetPathName());
    if (m_dwPasswordSteps > 0) {
        CString strPassword;
        strPassword.LoadString(IDS_DISCARD_PASSWORD);
        strQuestion += " ";
        strQuestion += strPassword;
    }
    if (AfxMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION, IDS_DISCARD_QUESTION) != IDYES)
        return;
    if (RMX_DiscardLCF(m_hLCF) != 0) {
        DisplayLastError();
        SyncSteps();
        return;
    }
    SyncSteps();
    ReloadViews();
}

void CLCFDoc::OnUpdateFileDiscard(CCmdUI* pCmdUI) {
    // Discarding undoes every step: it needs the login each of them needs.
    const BOOL bAllowed = m_dwAllLevel == 1 ? (m_dwAccessMask & LCFACCESS_ADMIN) != 0 : (m_dwAccessMask & 3) != 0;
    pCmdUI->Enable(m_nStepsDone > 0 && bAllowed);
}
