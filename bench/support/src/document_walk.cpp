// (b): every licence's users and infobases through the document, as the tree view fills itself.
#include <array>
#include <cstdio>
#include <set>
#include <unordered_set>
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

int CountEntry(const char* pszName, int, unsigned long, long lContext) {
    auto* state = reinterpret_cast<WalkState*>(lContext);
    ++state->nRows;
    while (*pszName++)
        ++state->nNameBytes;
    return 1;
}

int KeepLicence(const char* pszName, int nKind, unsigned long dwID, long lContext) {
    reinterpret_cast<WalkState*>(lContext)->licences.push_back(dwID);
    return CountEntry(pszName, nKind, dwID, lContext);
}
} // namespace

namespace {
// Every licence's users and infobases, as the tree view reads them, in one read transaction. Milliseconds.
double WalkOnce(CLCFDoc* pDoc, long& nRows) {
    WalkState state;
    const long lState = reinterpret_cast<long>(&state);
    Stopwatch watch;
    CLCFDoc::CReadScope reading(pDoc, TRUE); // the whole file, as the tree view builds its tree
    bool bOk = pDoc->LcfItemEnum(LCFITEM_FILE, 0, LCFITEM_LICENSE, KeepLicence, lState) == 0;
    for (unsigned long dwLicense : state.licences) {
        bOk = bOk && pDoc->LcfItemEnum(LCFITEM_LICENSE, dwLicense, LCFITEM_USER, CountEntry, lState) == 0;
        bOk = bOk && pDoc->LcfItemEnum(LCFITEM_LICENSE, dwLicense, LCFITEM_NFO, CountEntry, lState) == 0;
    }
    const double ms = watch.Milliseconds();
    if (!bOk)
        std::fprintf(stderr, "bench_store: a walk through the document failed: %s\n", RM_GetErrorA());
    nRows = state.nRows;
    return bOk && state.nNameBytes > 0 ? ms : -1;
}
} // namespace

DocumentWalk WalkThroughDocument(const std::string& path) {
    DocumentWalk walk;
    CLCFDoc* pDoc = new CLCFDoc;
    if (pDoc->OnOpenDocument(path.c_str())) {
        walk.firstMs = WalkOnce(pDoc, walk.nRows);
        long nAgain = 0;
        walk.againMs = walk.firstMs < 0 ? -1 : WalkOnce(pDoc, nAgain);
        if (nAgain != walk.nRows)
            walk.againMs = -1;
    }
    pDoc->OnCloseDocument();
    return walk;
}

double MapBindingsOnly(const std::vector<LicenceRows>& rows) {
    // The bindings a fresh document makes in its maps, in the order the walk meets the entries; each name
    // is bound once, on first meeting, as the document binds it after a look-up that did not find it.
    CLCFDoc::CNameMap licences(10), users(10);
    CLCFDoc::CNfoMap nfos(10);
    std::unordered_set<std::string> seenUsers;
    std::set<std::array<DWORD, 4>> seenNfos;
    std::vector<std::pair<const std::string*, int>> order; // 0 licence, 1 user, 2 infobase (index)
    std::vector<CLCFDoc::CNfoRef> nfoRefs;
    for (const LicenceRows& licence : rows)
        order.emplace_back(&licence.name, 0);
    for (const LicenceRows& licence : rows) {
        for (const std::string& user : licence.users)
            if (seenUsers.insert(user).second)
                order.emplace_back(&user, 1);
        for (size_t i = 0; i < licence.identities.size(); ++i) {
            const NFOID& id = licence.identities[i];
            if (seenNfos.insert({id.dw[0], id.dw[1], id.dw[2], id.dw[3]}).second) {
                nfoRefs.emplace_back(id, licence.titles[i].c_str());
                order.emplace_back(nullptr, 2);
            }
        }
    }
    DWORD dwNext[3] = {1, 1, 1};
    size_t nNfo = 0;
    Stopwatch watch;
    // Sized as the document sizes them when it opens the file, from the counts of its header.
    licences.InitHashTable(CLCFDoc::CatalogueTableSize(DWORD(rows.size())), FALSE);
    users.InitHashTable(CLCFDoc::CatalogueTableSize(DWORD(seenUsers.size())), FALSE);
    nfos.InitHashTable(CLCFDoc::CatalogueTableSize(DWORD(nfoRefs.size())), FALSE);
    for (const auto& [pName, nKind] : order) {
        if (nKind == 2)
            nfos.Set(dwNext[2]++, nfoRefs[nNfo++], TRUE);
        else
            (nKind == 0 ? licences : users).Set(dwNext[nKind]++, CString(*pName), TRUE);
    }
    const double ms = watch.Milliseconds();
    DWORD dwCheck = 0;
    return users.Lookup2(CString(rows.back().users.back()), dwCheck) && dwCheck > 0 ? ms : -1;
}
