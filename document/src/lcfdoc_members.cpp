// A whole tree's walks of the licences' members: every licence's infobases or users read from the store in one
// walk, and handed on licence by licence as the store's walk of each licence would report them.
#include <string>
#include <unordered_map>
#include <vector>

#include "lcfdoc.h"
#include "rmadmin.h"

struct CLCFDoc::CWholeMembers {
    std::unordered_map<std::string, uint32_t> licenceOf; // a licence's name -> its place
    std::vector<uint32_t> first;                         // as RMXLICENSEMEMBERSA's pFirst and pMembers
    std::vector<uint32_t> members;
    std::vector<std::string> entries; // users: the stored names; infobases: the titles
    std::vector<NFOID> ids;           // infobases: the identities
    // What a walk hands on for an entry, side by side: the name (a guest's display name for a guest) and the
    // identifier once it was handed on (0 before), allocated when first met, as a walk of the store would
    // allocate it, and found without a look-up from then on.
    struct CShown {
        const char* pszName;
        DWORD dwID;
    };
    std::vector<CShown> shown;
    CString strGuest;
    unsigned nDrops = 0; // the document's count of changes when read
    bool bRead = false;
};

namespace {
void CopyMembers(long lContext, const RMXLICENSEMEMBERSA* pTable) {
    CLCFDoc::CWholeMembers& members = *reinterpret_cast<CLCFDoc::CWholeMembers*>(lContext);
    members.licenceOf.reserve(pTable->nLicenses);
    for (uint32_t k = 0; k < pTable->nLicenses; ++k)
        members.licenceOf.emplace(pTable->ppszLicenses[k], k);
    members.first.assign(pTable->pFirst, pTable->pFirst + pTable->nLicenses + 1);
    members.members.assign(pTable->pMembers, pTable->pMembers + members.first.back());
    members.entries.assign(pTable->ppszEntries, pTable->ppszEntries + pTable->nEntries);
    if (pTable->pIds)
        members.ids.assign(pTable->pIds, pTable->pIds + pTable->nEntries);
    members.shown.reserve(pTable->nEntries);
    for (const std::string& entry : members.entries)
        members.shown.push_back({entry.c_str(), 0});
    members.bRead = true;
}
} // namespace

bool CLCFDoc::EnumWholeFileMembers(unsigned long dwLicense, int nChildKind, LCFENUMPROC pfnEnum, long lContext) {
    const bool bUsers = nChildKind == LCFITEM_USER;
    std::shared_ptr<CWholeMembers>& slot = m_wholeMembers[bUsers ? 1 : 0];
    // A change of the document's own makes the reading old: it is read again.
    if (slot && slot->nDrops != m_nKeptDrops)
        slot.reset();
    if (!slot) {
        slot = std::make_shared<CWholeMembers>();
        slot->nDrops = m_nKeptDrops;
        const int nResult = RMX_IterateLicenseMembersA(m_hLCF, bUsers ? RMX_MEMBERS_USERS : RMX_MEMBERS_INFOBASES,
                                                       CopyMembers, reinterpret_cast<long>(slot.get()));
        if (nResult == 0 && bUsers) {
            // What the walk hands on for each stored name, as LCFDoc_CBUserEnum hands it on.
            for (size_t e = 0; e < slot->entries.size(); ++e) {
                const CString strShown = UserShownName(slot->shown[e].pszName);
                if (strShown.str() != slot->entries[e]) {
                    slot->strGuest = strShown;
                    slot->shown[e].pszName = nullptr; // the guest's name, below
                }
            }
            for (CWholeMembers::CShown& shown : slot->shown)
                if (!shown.pszName)
                    shown.pszName = slot->strGuest.GetString();
        }
        // A failed reading answers nothing: each licence's own walk tells its failure.
        if (nResult != 0)
            slot->bRead = false;
    }
    // The callbacks may change the file, which drops the reading from the document: the walk holds it.
    const std::shared_ptr<CWholeMembers> members = slot;
    if (!members->bRead)
        return false;
    const auto it = members->licenceOf.find(LicenseName(dwLicense).str());
    if (it == members->licenceOf.end())
        return false;
    for (uint32_t i = members->first[it->second], n = members->first[it->second + 1]; i < n; ++i) {
        const uint32_t e = members->members[i];
        CWholeMembers::CShown& shown = members->shown[e];
        if (!shown.dwID)
            shown.dwID = DWORD(bUsers ? GetUserID(members->entries[e].c_str())
                                      : GetNfoID(&members->ids[e], members->entries[e].c_str()));
        if (!pfnEnum(shown.pszName, nChildKind, shown.dwID, lContext))
            break;
    }
    return true;
}
