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
    std::vector<const char*> shown;   // users: the name handed on (a guest's display name)
    CString strGuest;
    // An entry's identifier once it was handed on (0 before): it is allocated when first met, as a walk of the
    // store would allocate it, and found without a look-up from then on.
    std::vector<DWORD> entryIDs;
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
    members.entryIDs.assign(pTable->nEntries, 0);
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
            slot->shown.reserve(slot->entries.size());
            for (const std::string& name : slot->entries) {
                const CString strShown = UserShownName(name.c_str());
                if (strShown.str() == name) {
                    slot->shown.push_back(name.c_str());
                } else {
                    slot->strGuest = strShown;
                    slot->shown.push_back(nullptr); // the guest's name, below
                }
            }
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
        DWORD& dwID = members->entryIDs[e];
        const char* pszName = members->entries[e].c_str();
        if (bUsers) {
            if (!dwID)
                dwID = DWORD(GetUserID(pszName));
            if (!pfnEnum(members->shown[e] ? members->shown[e] : members->strGuest.GetString(), LCFITEM_USER, dwID,
                         lContext))
                break;
        } else {
            if (!dwID)
                dwID = DWORD(GetNfoID(&members->ids[e], pszName));
            if (!pfnEnum(pszName, LCFITEM_NFO, dwID, lContext))
                break;
        }
    }
    return true;
}
