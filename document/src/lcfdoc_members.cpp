// A whole tree's walks of the licences' members: every licence's infobases or users read from the store in one
// walk, and handed on licence by licence as the store's walk of each licence would report them.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "lcfdoc.h"
#include "rmadmin.h"

struct CLCFDoc::CWholeMembers {
    std::unordered_map<std::string, uint32_t> licenceOf; // a licence's name -> its place
    std::vector<uint32_t> first;                         // as RMXLICENSEMEMBERSA's pFirst and pMembers
    std::vector<uint32_t> members;
    // The entries' texts one after the other, each with its NUL, in the store's order of the entries: a
    // licence's members, listed in that order too, are read from it front to back.
    std::string texts;
    std::vector<NFOID> ids; // infobases: the identities
    // An entry: where its stored text (users: the name; infobases: the title) and the text a walk hands on (a
    // guest's display name for a guest) begin in texts, and its identifier once it was handed on (0 before),
    // allocated when first met, as a walk of the store would allocate it, and found without a look-up after.
    struct CEntry {
        uint32_t nStored;
        uint32_t nShown;
        DWORD dwID;
    };
    std::vector<CEntry> entries;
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
    members.entries.reserve(pTable->nEntries);
    for (uint32_t e = 0; e < pTable->nEntries; ++e) {
        const uint32_t nAt = uint32_t(members.texts.size());
        members.texts.append(pTable->ppszEntries[e]);
        members.texts.push_back('\0');
        members.entries.push_back({nAt, nAt, 0});
    }
    if (pTable->pIds)
        members.ids.assign(pTable->pIds, pTable->pIds + pTable->nEntries);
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
            // What the walk hands on for each stored name, as LCFDoc_CBUserEnum hands it on: the guests' display
            // name follows the entries' texts, once.
            uint32_t nGuest = 0;
            for (CWholeMembers::CEntry& entry : slot->entries) {
                const char* pszStored = slot->texts.data() + entry.nStored;
                const CString strShown = UserShownName(pszStored);
                if (std::strcmp(strShown, pszStored) == 0)
                    continue;
                if (!nGuest) {
                    nGuest = uint32_t(slot->texts.size());
                    slot->texts.append(strShown.str());
                    slot->texts.push_back('\0');
                }
                entry.nShown = nGuest;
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
    const char* pszTexts = members->texts.data();
    for (uint32_t i = members->first[it->second], n = members->first[it->second + 1]; i < n; ++i) {
        const uint32_t e = members->members[i];
        CWholeMembers::CEntry& entry = members->entries[e];
        if (!entry.dwID)
            entry.dwID = DWORD(bUsers ? GetUserID(pszTexts + entry.nStored)
                                      : GetNfoID(&members->ids[e], pszTexts + entry.nStored));
        if (!pfnEnum(pszTexts + entry.nShown, nChildKind, entry.dwID, lContext))
            break;
    }
    return true;
}
