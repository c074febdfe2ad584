// The catalogues: identifiers handed out the first time the document meets a licence, user or infobase,
// and the store's names and identities behind them.
#include <limits>

#include "lcfdoc.h"

namespace {
// Identifiers are 32-bit; a wider value names no entry.
bool ToCatalogueID(unsigned long dwID, DWORD& dwCatalogueID) {
    if (dwID > std::numeric_limits<DWORD>::max())
        return false;
    dwCatalogueID = DWORD(dwID);
    return true;
}

// Looks the name up, else binds it to the next identifier of the counter.
DWORD GetOrAllocate(CLCFDoc::CNameMap& map, DWORD& dwNextID, const char* pszName) {
    CString strName(pszName);
    DWORD dwID;
    if (map.Lookup2(strName, dwID))
        return dwID;
    dwID = dwNextID++;
    map.Set(dwID, strName, TRUE);
    return dwID;
}
} // namespace

unsigned long CLCFDoc::GetLicenseID(const char* pszName) {
    return GetOrAllocate(m_mapLicenses, m_dwNextLicenseID, pszName);
}

unsigned long CLCFDoc::GetUserID(const char* pszName) {
    return GetOrAllocate(m_mapUsers, m_dwNextUserID, pszName);
}

unsigned long CLCFDoc::GetNfoID(const NFOID* pId, const char* pszTitle) {
    CNfoRef ref(pId ? *pId : NFOID{}, pszTitle);
    DWORD dwID;
    if (m_mapNfos.Lookup2(ref, dwID))
        return dwID;
    dwID = m_dwNextNfoID++;
    m_mapNfos.Set(dwID, ref, TRUE);
    return dwID;
}

CString CLCFDoc::LicenseName(unsigned long dwLicense) const {
    CString strName;
    DWORD dwID;
    if (ToCatalogueID(dwLicense, dwID))
        m_mapLicenses.Lookup1(dwID, strName);
    return strName;
}

CString CLCFDoc::UserName(unsigned long dwUser) const {
    CString strName;
    DWORD dwID;
    if (ToCatalogueID(dwUser, dwID))
        m_mapUsers.Lookup1(dwID, strName);
    return strName;
}

CLCFDoc::CNfoRef CLCFDoc::NfoRef(unsigned long dwNfo) const {
    CNfoRef ref;
    DWORD dwID;
    if (ToCatalogueID(dwNfo, dwID))
        m_mapNfos.Lookup1(dwID, ref);
    return ref;
}

int CLCFDoc::LcfItemReadName(int nKind, unsigned long dwEntry, CString* pName) {
    DWORD dwID;
    switch (nKind) {
    case LCFITEM_LICENSE:
        // An identifier not in the catalogue leaves the caller's text as it was.
        if (ToCatalogueID(dwEntry, dwID))
            m_mapLicenses.Lookup1(dwID, *pName);
        break;
    case LCFITEM_USER:
        if (ToCatalogueID(dwEntry, dwID))
            m_mapUsers.Lookup1(dwID, *pName);
        break;
    case LCFITEM_NFO:
        *pName = NfoRef(dwEntry).m_strName;
        break;
    case LCFITEM_FILE:
        *pName = GetTitle();
        break;
    default:
        break;
    }
    return 0;
}
