// Operations on the entries of the control file: licences, and the users and infobases attached to them.
#include "lcfdoc.h"

int CBRemove(long lContext, const char* pszName) {
    *reinterpret_cast<CString*>(lContext) = pszName;
    return 0;
}

int CLCFDoc::LcfLicenseNew(RMLICENSEA* pLicense, unsigned long* pdwNewID) {
    CStepScope step(this);
    int nResult = KeptAfter(RM_CreateLicenseA(m_hLCF, pLicense));
    if (nResult == 0) {
        *pdwNewID = GetLicenseID(pLicense->szName);
        // A licence made again under an earlier name has that name's identifier, and no members yet.
        DropKeptMembers(*pdwNewID, LCFITEM_NFO);
        DropKeptMembers(*pdwNewID, LCFITEM_USER);
    }
    return nResult;
}

int CLCFDoc::LcfLicenseRead(unsigned long dwLicense, RMLICENSEA* pLicense) {
    pLicense->dwSize = sizeof(RMLICENSEA);
    return KeptAfter(RM_ReadLicenseA(m_hLCF, LicenseName(dwLicense), pLicense));
}

int CLCFDoc::LcfLicenseWrite(unsigned long, RMLICENSEA* pLicense) {
    CStepScope step(this);
    // The name inside the record says which licence is rewritten; its members stay as they are.
    return KeptAfter(RM_WriteLicenseA(m_hLCF, pLicense));
}

int CLCFDoc::LcfLicenseNFOAdd(unsigned long dwLicense, const char* pszPath, const char* pszPassword,
                              unsigned long* pdwNewID) {
    CStepScope step(this);
    CString strLicense = LicenseName(dwLicense);
    NFOID id{};
    DropKeptMembers(dwLicense, LCFITEM_NFO);
    int nResult = KeptAfter(RM_AddInfobaseA(m_hLCF, strLicense, pszPath, pszPassword, &id));
    if (nResult != 0)
        return nResult;
    // The title comes from the store's own record of the infobase in this licence.
    RMINFOBASEA infobase{};
    nResult = KeptAfter(RM_ReadInfobaseA(m_hLCF, strLicense, &id, &infobase));
    if (nResult != 0)
        return nResult;
    infobase.szTitle[sizeof infobase.szTitle - 1] = '\0';
    *pdwNewID = GetNfoID(&id, infobase.szTitle);
    return 0;
}

int CLCFDoc::LcfLicenseUserAdd(unsigned long dwLicense, const char* pszUser, unsigned long* pdwNewID) {
    CStepScope step(this);
    DropKeptMembers(dwLicense, LCFITEM_USER);
    int nResult = KeptAfter(RM_AddUserA(m_hLCF, LicenseName(dwLicense), pszUser));
    if (nResult == 0)
        *pdwNewID = GetUserID(pszUser);
    return nResult;
}

int CLCFDoc::LcfLicenseItemAdd(unsigned long dwLicense, int nKind, unsigned long dwEntry,
                               unsigned long dwSourceLicense) {
    CStepScope step(this);
    DropKeptMembers(dwLicense, nKind == LCFITEM_NFO ? LCFITEM_NFO : LCFITEM_USER);
    if (nKind == LCFITEM_NFO) {
        // The source licence includes the infobase: its entry (path and title) is copied to the target.
        CNfoRef ref = NfoRef(dwEntry);
        return KeptAfter(
            RM_CopyLicenseInfobasesA(m_hLCF, LicenseName(dwLicense), LicenseName(dwSourceLicense), &ref.m_id));
    }
    return KeptAfter(RM_AddUserA(m_hLCF, LicenseName(dwLicense), UserName(dwEntry)));
}

int CLCFDoc::LcfLicenseItemRemove(unsigned long dwLicense, int nKind, unsigned long dwEntry) {
    CStepScope step(this);
    DropKeptMembers(dwLicense, nKind == LCFITEM_NFO ? LCFITEM_NFO : LCFITEM_USER);
    if (nKind == LCFITEM_NFO) {
        CNfoRef ref = NfoRef(dwEntry);
        return KeptAfter(RM_RemoveInfobaseA(m_hLCF, LicenseName(dwLicense), &ref.m_id));
    }
    return KeptAfter(RM_RemoveUserA(m_hLCF, LicenseName(dwLicense), UserName(dwEntry)));
}

int CLCFDoc::LcfItemDelete(int nKind, unsigned long dwEntry) {
    CStepScope step(this);
    // The licence's members, or the members of that kind of every licence.
    if (nKind == LCFITEM_LICENSE) {
        DropKeptMembers(dwEntry, LCFITEM_NFO);
        DropKeptMembers(dwEntry, LCFITEM_USER);
    } else if (nKind == LCFITEM_NFO || nKind == LCFITEM_USER) {
        DropKeptMembers(0, nKind);
    }
    return KeptAfter(DeleteEntry(nKind, dwEntry));
}

int CLCFDoc::DeleteEntry(int nKind, unsigned long dwEntry) {
    // An infobase or user leaves the file by being detached from every licence, one per pass: the first
    // licence the store reports, until it reports none. The catalogue keeps the entry's binding.
    switch (nKind) {
    case LCFITEM_LICENSE:
        return RM_RemoveLicenseA(m_hLCF, LicenseName(dwEntry));
    case LCFITEM_NFO: {
        CNfoRef ref = NfoRef(dwEntry);
        for (;;) {
            CString strLicense;
            int nWalk = RM_IterateInfobaseLicensesA(m_hLCF, &ref.m_id, CBRemove, reinterpret_cast<long>(&strLicense));
            if (nWalk == RM_NONE)
                return 0;
            if (nWalk != 0)
                return nWalk;
            if (int nResult = RM_RemoveInfobaseA(m_hLCF, strLicense, &ref.m_id); nResult != 0)
                return nResult;
        }
    }
    case LCFITEM_USER: {
        CString strUser = UserName(dwEntry);
        for (;;) {
            CString strLicense;
            int nWalk = RM_IterateUserLicensesA(m_hLCF, strUser, CBRemove, reinterpret_cast<long>(&strLicense));
            if (nWalk == RM_NONE)
                return 0;
            if (nWalk != 0)
                return nWalk;
            if (int nResult = RM_RemoveUserA(m_hLCF, strLicense, strUser); nResult != 0)
                return nResult;
        }
    }
    default:
        return 0;
    }
}
