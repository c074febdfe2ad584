// (b): every licence's users and infobases through the document, as the tree view fills itself.
#include <cstdio>
#include <vector>

#include "lcfdoc.h"
#include "stopwatch.h"
#include "walks.h"

namespace {
struct WalkState {
    long nRows = 0;
    size_t nNameBytes = 0; // something the callbacks really produce
    std::vector<unsigned long> licences;
};

// Receives the WalkState address back through lContext and returns 1 for every entry. One licence
// with 90 users and 10 infobases adds 101 to nRows, as KeepLicence counts the licence row here
// too.
int CountEntry(const char* pszName, int, unsigned long, long lContext) {
    auto* state = reinterpret_cast<WalkState*>(lContext);
    ++state->nRows;
    while (*pszName++)
        ++state->nNameBytes;
    return 1;
}

// Saves the ID before counting, so the user and infobase enumerations can run after the licence
// enumeration has returned. CountEntry never appends to licences, which keeps the loop over that
// vector valid.
int KeepLicence(const char* pszName, int nKind, unsigned long dwID, long lContext) {
    reinterpret_cast<WalkState*>(lContext)->licences.push_back(dwID);
    return CountEntry(pszName, nKind, dwID, lContext);
}
} // namespace

double WalkThroughDocument(const std::string& path, long& nRows) {
    CLCFDoc* pDoc = new CLCFDoc;
    if (!pDoc->OnOpenDocument(path.c_str())) {
        pDoc->OnCloseDocument();
        return -1;
    }
    WalkState state;
    // The callback context is a long, so a long must be wide enough to hold a pointer here.
    const long lState = reinterpret_cast<long>(&state);
    bool bOk = true;
    // Started after the open, so the result excludes opening and closing the document.
    Stopwatch watch;
    bOk = pDoc->LcfItemEnum(LCFITEM_FILE, 0, LCFITEM_LICENSE, KeepLicence, lState) == 0;
    for (unsigned long dwLicense : state.licences) {
        // After a failure the short circuit skips the remaining enumerations, and the result
        // becomes -1.
        bOk = bOk && pDoc->LcfItemEnum(LCFITEM_LICENSE, dwLicense, LCFITEM_USER, CountEntry, lState) == 0;
        bOk = bOk && pDoc->LcfItemEnum(LCFITEM_LICENSE, dwLicense, LCFITEM_NFO, CountEntry, lState) == 0;
    }
    const double ms = watch.Milliseconds();
    if (!bOk)
        std::fprintf(stderr, "bench_store: a walk through the document failed: %s\n", RM_GetErrorA());
    pDoc->OnCloseDocument();
    nRows = state.nRows;
    return bOk && state.nNameBytes > 0 ? ms : -1;
}

// Expects titles to run parallel to identities in each row. Empty rows give -1, because nCheck
// stays zero.
double CatalogueLookupsOnly(const std::vector<LicenceRows>& rows) {
    CLCFDoc* pDoc = new CLCFDoc; // never opened: the catalogues need no store
    size_t nCheck = 0;
    CString strName;
    Stopwatch watch;
    std::vector<unsigned long> licences;
    // All licences are looked up before any user, matching the order in which the full walk meets
    // them.
    for (const LicenceRows& licence : rows)
        licences.push_back(pDoc->GetLicenseID(licence.name.c_str()));
    for (size_t l = 0; l < rows.size(); ++l) {
        // Each of the licence's two walks starts by finding the licence's name.
        pDoc->LcfItemReadName(LCFITEM_LICENSE, licences[l], &strName);
        for (const std::string& user : rows[l].users)
            nCheck += pDoc->GetUserID(user.c_str());
        pDoc->LcfItemReadName(LCFITEM_LICENSE, licences[l], &strName);
        for (size_t i = 0; i < rows[l].identities.size(); ++i)
            nCheck += pDoc->GetNfoID(&rows[l].identities[i], rows[l].titles[i].c_str());
    }
    const double ms = watch.Milliseconds();
    pDoc->OnCloseDocument();
    return nCheck > 0 ? ms : -1;
}
