// A licence's members kept from an earlier walk: a view that inserts the same licence again and again (under
// each user pasted onto it, in a tree by user) reads the licence's infobases from the store once.
#include "lcfdoc.h"

namespace {
// Hands each row on to the caller's callback and keeps a copy; the rows are complete only when the caller
// did not stop the walk.
struct KeepingContext {
    LCFENUMPROC pfnEnum;
    long lContext;
    std::vector<CLCFDoc::CKeptMember> rows;
    bool bStopped;
};
static_assert(sizeof(long) >= sizeof(KeepingContext*));

int KeepingCallback(const char* pszName, int nKind, unsigned long dwID, long lContext) {
    auto& keeping = *reinterpret_cast<KeepingContext*>(lContext);
    keeping.rows.push_back({pszName ? pszName : "", dwID});
    if (keeping.pfnEnum(pszName, nKind, dwID, keeping.lContext))
        return 1;
    keeping.bStopped = true;
    return 0;
}
} // namespace

int CLCFDoc::LcfItemEnumKept(int nKind, unsigned long dwEntry, int nChildKind, LCFENUMPROC pfnEnum, long lContext) {
    if (nKind != LCFITEM_LICENSE || (nChildKind != LCFITEM_NFO && nChildKind != LCFITEM_USER))
        return LcfItemEnum(nKind, dwEntry, nChildKind, pfnEnum, lContext);
    // Another program's commit makes everything kept before it old.
    DWORD dwVersion = 0;
    if (LcfDataVersionRead(&dwVersion) != 0) {
        ForgetKeptMembers();
        return LcfItemEnum(nKind, dwEntry, nChildKind, pfnEnum, lContext);
    }
    if (dwVersion != m_dwKeptVersion) {
        ForgetKeptMembers();
        m_dwKeptVersion = dwVersion;
    }

    const std::pair<unsigned long, int> key(dwEntry, nChildKind);
    if (auto it = m_keptMembers.find(key); it != m_keptMembers.end()) {
        // A callback may change the licence, which drops these rows from the map: the walk holds them itself.
        const std::shared_ptr<const std::vector<CKeptMember>> rows = it->second;
        for (const CKeptMember& row : *rows)
            if (!pfnEnum(row.name.c_str(), nChildKind, row.dwID, lContext))
                break;
        return 0;
    }
    KeepingContext keeping{pfnEnum, lContext, {}, false};
    const unsigned nDropsBefore = m_nKeptDrops;
    const int nResult = LcfItemEnum(nKind, dwEntry, nChildKind, KeepingCallback, reinterpret_cast<long>(&keeping));
    // Rows are kept only when nothing was changed meanwhile (by the caller's callback).
    if (nResult == 0 && !keeping.bStopped && m_nKeptDrops == nDropsBefore)
        m_keptMembers.emplace(key, std::make_shared<const std::vector<CKeptMember>>(std::move(keeping.rows)));
    return nResult;
}

void CLCFDoc::ForgetKeptMembers() {
    ++m_nKeptDrops;
    m_keptMembers.clear();
}

void CLCFDoc::DropKeptMembers(unsigned long dwLicense, int nChildKind) {
    ++m_nKeptDrops;
    if (dwLicense != 0) {
        m_keptMembers.erase({dwLicense, nChildKind});
        return;
    }
    for (auto it = m_keptMembers.begin(); it != m_keptMembers.end();)
        it = it->first.second == nChildKind ? m_keptMembers.erase(it) : std::next(it);
}

int CLCFDoc::KeptAfter(int nResult) {
    if (nResult != 0)
        ForgetKeptMembers();
    return nResult;
}
