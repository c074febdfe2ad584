// Another program's commits to the open file: noticed through the store's data version, announced on every
// frame of the document, and taken in when the user reloads.
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cframewnd.h"
#include "cview.h"
#include "lcfdoc.h"
#include "resource.h"
#include "rmadmin.h"

namespace {
int CollectLicenceName(long lContext, const char* pszName) {
    reinterpret_cast<std::unordered_set<std::string>*>(lContext)->emplace(pszName ? pszName : "");
    return 1;
}
} // namespace

int CLCFDoc::LcfDataVersionRead(DWORD* pdwVersion) {
    uint32_t dwVersion = 0;
    const int nResult = RMX_GetLCFDataVersion(m_hLCF, &dwVersion);
    if (nResult == 0)
        *pdwVersion = dwVersion;
    return nResult;
}

void CLCFDoc::CheckChangedElsewhere() {
    if (!m_hLCF)
        return;
    if (!m_bChangedElsewhere) {
        // A failed read is no news; the next check tries again.
        DWORD dwVersion = 0;
        if (LcfDataVersionRead(&dwVersion) != 0 || dwVersion == m_dwDataVersion)
            return;
        m_bChangedElsewhere = TRUE;
        ForgetKeptMembers();
    }
    // Also the frames opened since the change was noticed.
    ShowChangedNotice(TRUE);
}

void CLCFDoc::ShowChangedNotice(BOOL bShow) {
    CString strText, strButton;
    if (bShow) {
        strText.LoadString(IDS_CHANGED_ELSEWHERE);
        strButton.LoadString(IDS_RELOAD_BUTTON);
    }
    for (POSITION pos = GetFirstViewPosition(); pos;) {
        CView* pView = GetNextView(pos);
        auto* pFrame = pView ? DYNAMIC_DOWNCAST(CMDIChildWnd, pView->GetParentFrame()) : nullptr;
        if (!pFrame)
            continue;
        if (bShow && !pFrame->IsNoticeBarShown())
            pFrame->ShowNoticeBar(strText, ID_EDIT_RELOAD, strButton);
        else if (!bShow)
            pFrame->HideNoticeBar();
    }
}

void CLCFDoc::OnEditReload() {
    // Nothing read before the reload is used after it: nor can an undone change be redone over the file
    // as read again.
    if (m_hLCF)
        RMX_DropRedoLCF(m_hLCF);
    SyncSteps();
    ReloadViews();
}

void CLCFDoc::ReloadViews() {
    ForgetKeptMembers();
    DWORD dwVersion = 0;
    if (LcfDataVersionRead(&dwVersion) == 0)
        m_dwDataVersion = dwVersion;
    m_bChangedElsewhere = FALSE;
    ShowChangedNotice(FALSE);

    // Licence editors: each known licence is re-read as after hint 6, or gone as after hint 3. Which of them
    // the file still holds is read first, in one read transaction, by one walk of the licences' names.
    std::vector<std::pair<DWORD, BOOL>> licences;
    {
        CReadScope reading(this);
        std::unordered_set<std::string> names;
        const int nWalk =
            RM_IterateLicensesA(m_hLCF, "*", "", 0, 1, CollectLicenceName, reinterpret_cast<long>(&names));
        for (DWORD dwLicense = 1; dwLicense < m_dwNextLicenseID; ++dwLicense) {
            const CString strName = LicenseName(dwLicense);
            if (strName.IsEmpty())
                continue;
            BOOL bExists;
            if (nWalk == 0 || nWalk == RM_NONE) {
                bExists = names.count(strName.str()) > 0;
            } else {
                // The walk failed: each licence is asked after on its own.
                RMLICENSEA record{};
                record.dwSize = sizeof record;
                bExists = LcfLicenseRead(dwLicense, &record) == 0;
            }
            licences.emplace_back(dwLicense, bExists);
        }
    }
    m_bReloading = TRUE;
    for (const auto& [dwLicense, bExists] : licences) {
        CLCFDocUpdate update(LCFITEM_LICENSE, dwLicense);
        UpdateAllViews(nullptr, bExists ? LCFHINT_LICENSE_CHANGE : LCFHINT_ITEM_DELETE, &update);
    }
    m_bReloading = FALSE;
    // The tree views rebuild themselves from the store.
    UpdateAllViews(nullptr, LCFHINT_RELOAD, nullptr);
}
