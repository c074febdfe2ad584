// The catalogues: identifiers handed out the first time the document meets a licence, user or infobase,
// and the store's names and identities behind them. Each catalogue is one map, sized when the file opens.
#include <algorithm>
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

bool IsPrime(UINT n) {
    if (n < 2)
        return false;
    for (UINT d = 2; d <= n / d; ++d)
        if (n % d == 0)
            return false;
    return true;
}

// Finds the name in the catalogue, else binds it to the next identifier of the counter.
DWORD GetOrAllocate(CLCFDoc::CNameMap& map, DWORD& dwNextID, const char* pszName) {
    // The map takes its keys by value: each call makes its own, without a copy of a copy.
    const char* psz = pszName ? pszName : "";
    DWORD dwID = 0;
    if (map.Lookup2(CString(psz), dwID))
        return dwID;
    dwID = dwNextID++;
    map.Set(dwID, CString(psz), TRUE);
    return dwID;
}
} // namespace

UINT CLCFDoc::CatalogueTableSize(DWORD dwCount) {
    // A catalogue keeps its size for the document's life (a resize would move every association), so the
    // table is made for the entries the file holds and a third more; never smaller than a new map's, never
    // larger than memory for some sixteen million entries.
    constexpr UINT kSmallest = 17, kLargest = 1u << 24;
    const UINT nWanted = UINT(std::min<uint64_t>(uint64_t(dwCount) * 13 / 10, kLargest));
    if (nWanted < kSmallest)
        return kSmallest;
    UINT n = nWanted + 1;
    while (!IsPrime(n))
        ++n;
    return n;
}

void CLCFDoc::SizeCatalogues() {
    RMLCFHEADER header{};
    if (LcfHeaderRead(&header) != 0)
        return; // the maps keep their first size; the open goes on
    m_mapLicenses.InitHashTable(CatalogueTableSize(header.dwLicenses), FALSE);
    m_mapNfos.InitHashTable(CatalogueTableSize(header.dwInfobases), FALSE);
    m_mapUsers.InitHashTable(CatalogueTableSize(header.dwUsers), FALSE);
}

unsigned long CLCFDoc::GetLicenseID(const char* pszName) {
    return GetOrAllocate(m_mapLicenses, m_dwNextLicenseID, pszName);
}

unsigned long CLCFDoc::GetUserID(const char* pszName) {
    return GetOrAllocate(m_mapUsers, m_dwNextUserID, pszName);
}

unsigned long CLCFDoc::GetNfoID(const NFOID* pId, const char* pszTitle) {
    // The identity alone finds a reference: the title is copied only into a new one.
    CNfoRef ref;
    ref.m_id = pId ? *pId : NFOID{};
    DWORD dwID = 0;
    if (m_mapNfos.Lookup2(ref, dwID))
        return dwID;
    ref.m_strName = pszTitle;
    dwID = m_dwNextNfoID++;
    m_mapNfos.Set(dwID, ref, TRUE);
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
    case LCFITEM_USER:
        // An identifier not in the catalogue leaves the caller's text as it was.
        if (ToCatalogueID(dwEntry, dwID))
            (nKind == LCFITEM_LICENSE ? m_mapLicenses : m_mapUsers).Lookup1(dwID, *pName);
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
