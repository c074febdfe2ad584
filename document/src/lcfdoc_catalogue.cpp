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

// Finds the name in the index, else binds it to the next identifier of the counter, in the map and the
// index together. The index holds every binding of the map, so a name it lacks is new to the map as well.
DWORD GetOrAllocate(CLCFDoc::CNameMap& map, CCatalogueNameIndex& index, DWORD& dwNextID, const char* pszName) {
    const std::string_view name(pszName ? pszName : "");
    if (DWORD dwID = index.Find(name))
        return dwID;
    const DWORD dwID = dwNextID++;
    CString strName(name);
    map.Set(dwID, strName, TRUE);
    index.Add(dwID, strName.str());
    return dwID;
}

// The name of an identifier; null when the catalogue does not hold it.
const std::string* NameOf(const CCatalogueNameIndex& index, unsigned long dwEntry) {
    DWORD dwID;
    return ToCatalogueID(dwEntry, dwID) ? index.Key(dwID) : nullptr;
}
} // namespace

unsigned long CLCFDoc::GetLicenseID(const char* pszName) {
    return GetOrAllocate(m_mapLicenses, m_indexLicenses, m_dwNextLicenseID, pszName);
}

unsigned long CLCFDoc::GetUserID(const char* pszName) {
    return GetOrAllocate(m_mapUsers, m_indexUsers, m_dwNextUserID, pszName);
}

unsigned long CLCFDoc::GetNfoID(const NFOID* pId, const char* pszTitle) {
    CNfoRef ref(pId ? *pId : NFOID{}, pszTitle);
    if (DWORD dwID = m_indexNfos.Find(ref))
        return dwID;
    const DWORD dwID = m_dwNextNfoID++;
    m_mapNfos.Set(dwID, ref, TRUE);
    m_indexNfos.Add(dwID, ref);
    return dwID;
}

unsigned long CLCFDoc::GetCatalogueSize(int nKind) const {
    switch (nKind) {
    case LCFITEM_LICENSE:
        return m_dwNextLicenseID - 1;
    case LCFITEM_NFO:
        return m_dwNextNfoID - 1;
    case LCFITEM_USER:
        return m_dwNextUserID - 1;
    default:
        return 0;
    }
}

CString CLCFDoc::LicenseName(unsigned long dwLicense) const {
    const std::string* pName = NameOf(m_indexLicenses, dwLicense);
    return pName ? CString(*pName) : CString();
}

CString CLCFDoc::UserName(unsigned long dwUser) const {
    const std::string* pName = NameOf(m_indexUsers, dwUser);
    return pName ? CString(*pName) : CString();
}

CLCFDoc::CNfoRef CLCFDoc::NfoRef(unsigned long dwNfo) const {
    DWORD dwID;
    const CNfoRef* pRef = ToCatalogueID(dwNfo, dwID) ? m_indexNfos.Key(dwID) : nullptr;
    return pRef ? *pRef : CNfoRef();
}

int CLCFDoc::LcfItemReadName(int nKind, unsigned long dwEntry, CString* pName) {
    switch (nKind) {
    case LCFITEM_LICENSE:
    case LCFITEM_USER:
        // An identifier not in the catalogue leaves the caller's text as it was.
        if (const std::string* pStored = NameOf(nKind == LCFITEM_LICENSE ? m_indexLicenses : m_indexUsers, dwEntry))
            *pName = CString(*pStored);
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
