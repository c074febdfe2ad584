// Login, passwords and the header of the open control file, and showing the store's errors.
#include "lcfdoc.h"
#include "msgbox.h"
#include "rmadmin.h"

namespace {
// The help context of every store error message.
constexpr UINT kStoreErrorHelpId = 208;

// The store's login mode for an access level: 1 for level 1, 2 for every other level.
int StoreLoginMode(int nLevel) {
    return nLevel == 1 ? 1 : 2;
}
} // namespace

int CLCFDoc::LcfLogin(int nLevel, const char* pszPassword) {
    const int nMode = StoreLoginMode(nLevel);
    int nResult = KeptAfter(RM_LCFLoginA(m_hLCF, nMode, pszPassword));
    // The mask is the level whose password the store checked, never more: any level but 1 logs in at
    // level 2. A failed login keeps the earlier level.
    if (nResult == 0)
        m_dwAccessMask = DWORD(nMode);
    return nResult;
}

int CLCFDoc::LcfLogout() {
    int nResult = RM_LCFLogout(m_hLCF);
    if (nResult == 0)
        m_dwAccessMask = 0;
    return nResult;
}

int CLCFDoc::LcfPasswordSet(int nLevel, const char* pszCurrent, const char* pszNew) {
    CStepScope step(this);
    const int nMode = StoreLoginMode(nLevel);
    if (nMode == 2 && (m_dwAccessMask & LCFACCESS_ADMIN)) {
        // At a level-1 login the level-1 password proves the change, so that a forgotten level-2 password
        // can be replaced: checked by logging in at level 1 again (the login stays as it was either way),
        // then set anew through the store's reset.
        if (int nResult = KeptAfter(RM_LCFLoginA(m_hLCF, 1, pszCurrent)))
            return nResult;
        return KeptAfter(RMX_ResetLCFPasswordA(m_hLCF, nMode, pszNew));
    }
    return KeptAfter(RM_SetLCFPasswordA(m_hLCF, nMode, pszCurrent, pszNew));
}

int CLCFDoc::LcfHeaderRead(RMLCFHEADER* pHeader) {
    pHeader->dwSize = sizeof(RMLCFHEADER);
    return KeptAfter(RM_GetLCFHeader(m_hLCF, pHeader));
}

void CLCFDoc::DisplayLastError() {
    const char* pszError = RM_GetErrorA();
    if (pszError && *pszError)
        AfxMessageBox(pszError, MB_OK, kStoreErrorHelpId);
}
