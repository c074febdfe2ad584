// The store callbacks of the document's walks: each reported entry gets its identifier and goes on to the
// caller's callback as (name, kind, identifier).
#include <strings.h>

#include "lcfdoc.h"
#include "resource.h"

namespace {
// Stored user names that begin with this (in any case) are shown under the guest's display name.
const char szStrGuest[] = "Guest";

LCFENUMCONTEXT& ContextOf(long lContext) {
    return *reinterpret_cast<LCFENUMCONTEXT*>(lContext);
}

bool IsGuestName(const char* pszName) {
    // A shorter name differs at its terminating zero, so it never matches.
    return pszName && strncasecmp(pszName, szStrGuest, sizeof szStrGuest - 1) == 0;
}
} // namespace

int LCFDoc_CBLicenseEnum(long lContext, const char* pszName) {
    LCFENUMCONTEXT& context = ContextOf(lContext);
    unsigned long dwID = context.pDoc->GetLicenseID(pszName);
    return context.pfnEnum(pszName, LCFITEM_LICENSE, dwID, context.lContext);
}

int LCFDoc_CBNfoEnum(long lContext, const NFOID* pId, const char* pszTitle) {
    LCFENUMCONTEXT& context = ContextOf(lContext);
    unsigned long dwID = context.pDoc->GetNfoID(pId, pszTitle);
    return context.pfnEnum(pszTitle, LCFITEM_NFO, dwID, context.lContext);
}

bool CLCFDoc::IsGuestUserName(const char* pszStored) {
    return IsGuestName(pszStored);
}

CString CLCFDoc::UserShownName(const char* pszStored) {
    CString strGuest;
    if (IsGuestName(pszStored) && strGuest.LoadString(IDS_GUEST_NAME))
        return strGuest;
    return CString(pszStored);
}

int LCFDoc_CBUserEnum(long lContext, const char* pszName) {
    LCFENUMCONTEXT& context = ContextOf(lContext);
    // The identifier always belongs to the stored name; only what is handed on may differ.
    unsigned long dwID = context.pDoc->GetUserID(pszName);
    CString strGuest;
    if (IsGuestName(pszName) && strGuest.LoadString(IDS_GUEST_NAME))
        return context.pfnEnum(strGuest, LCFITEM_USER, dwID, context.lContext);
    return context.pfnEnum(pszName, LCFITEM_USER, dwID, context.lContext);
}
