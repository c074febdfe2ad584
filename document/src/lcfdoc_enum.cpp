// Walking the entries related to an entry: the walk is chosen by (kind * 256) + child kind.
#include "lcfdoc.h"
#include "rmadmin.h"

namespace {
// The kinds run from 0 to 3, so no two pairs share a key: licence to user gives 0 * 256 + 2 = 2,
// file to licence 3 * 256 + 0 = 768.
constexpr int WalkKey(int nKind, int nChildKind) {
    return nKind * 256 + nChildKind;
}
} // namespace

// The store callbacks look up or allocate each entry's identifier before pfnEnum sees it, so a
// walk also fills the catalogues.
int CLCFDoc::LcfItemEnum(int nKind, unsigned long dwEntry, int nChildKind, LCFENUMPROC pfnEnum, long lContext) {
    // A whole tree's walks of the licences' members are answered from one reading of them all.
    if (m_nWholeFileScopes > 0 && nKind == LCFITEM_LICENSE &&
        (nChildKind == LCFITEM_NFO || nChildKind == LCFITEM_USER) &&
        EnumWholeFileMembers(dwEntry, nChildKind, pfnEnum, lContext))
        return 0;
    // Lives on this stack frame: the address given to the store is valid only until this call
    // returns.
    LCFENUMCONTEXT context{this, pfnEnum, lContext};
    const long lStoreContext = reinterpret_cast<long>(&context);
    int nResult = 0;
    switch (WalkKey(nKind, nChildKind)) {
    case WalkKey(LCFITEM_LICENSE, LCFITEM_NFO):
        nResult = RM_IterateLicenseInfobasesA(m_hLCF, LicenseName(dwEntry), 0, 1, LCFDoc_CBNfoEnum, lStoreContext);
        break;
    case WalkKey(LCFITEM_LICENSE, LCFITEM_USER):
        nResult =
            RM_IterateLicenseUsersA(m_hLCF, LicenseName(dwEntry), "*", "", 0, 1, LCFDoc_CBUserEnum, lStoreContext);
        break;
    case WalkKey(LCFITEM_NFO, LCFITEM_LICENSE): {
        CNfoRef ref = NfoRef(dwEntry);
        nResult = RM_IterateInfobaseLicensesA(m_hLCF, &ref.m_id, LCFDoc_CBLicenseEnum, lStoreContext);
        break;
    }
    // The catalogue keeps the stored name, so this works even for a user listed under the guest's
    // display name.
    case WalkKey(LCFITEM_USER, LCFITEM_LICENSE):
        nResult = RM_IterateUserLicensesA(m_hLCF, UserName(dwEntry), LCFDoc_CBLicenseEnum, lStoreContext);
        break;
    case WalkKey(LCFITEM_FILE, LCFITEM_LICENSE):
        nResult = RM_IterateLicensesA(m_hLCF, "*", "", 0, 1, LCFDoc_CBLicenseEnum, lStoreContext);
        break;
    case WalkKey(LCFITEM_FILE, LCFITEM_NFO):
        nResult = RM_IterateInfobasesA(m_hLCF, 0, 1, LCFDoc_CBNfoEnum, lStoreContext);
        break;
    case WalkKey(LCFITEM_FILE, LCFITEM_USER):
        nResult = RM_IterateUsersA(m_hLCF, "*", "", 0, 1, LCFDoc_CBUserEnum, lStoreContext);
        break;
    // A pair without a walk, such as user to infobase (513), returns success and never calls
    // pfnEnum.
    default:
        return 0;
    }
    // Nothing to list is not a failure.
    return KeptAfter(nResult == RM_NONE ? 0 : nResult);
}

// A zero m_hLCF afterwards means that no transaction was begun, so the destructor has none to end.
CLCFDoc::CReadScope::CReadScope(CLCFDoc* pDoc, BOOL bWholeFile)
    : m_pDoc(pDoc), m_hLCF(pDoc->m_hLCF), m_bWholeFile(bWholeFile) {
    // Without the transaction every walk simply takes the lock itself.
    if (m_hLCF != 0 && RMX_BeginReadLCF(m_hLCF) != 0)
        m_hLCF = 0;
    if (m_bWholeFile)
        ++m_pDoc->m_nWholeFileScopes;
}

CLCFDoc::CReadScope::~CReadScope() {
    // Scopes may nest: with two whole-file scopes open, the first to end leaves the count at 1 and
    // the members stay; the second reaches 0 and drops them.
    if (m_bWholeFile && --m_pDoc->m_nWholeFileScopes == 0)
        for (auto& members : m_pDoc->m_wholeMembers)
            members.reset();
    if (m_hLCF != 0)
        RMX_EndReadLCF(m_hLCF);
}
