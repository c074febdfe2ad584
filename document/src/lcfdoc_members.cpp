// A whole tree's walks of the licences' members: every licence's infobases or users read from the store in one
// walk, and handed on licence by licence as the store's walk of each licence would report them.
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lcfdoc.h"
#include "rmadmin.h"

namespace {
constexpr uint32_t kNoPlace = std::numeric_limits<uint32_t>::max();
}

struct CLCFDoc::CWholeMembers {
    // The licences' names one after the other, each with its NUL (licence k at licenceAt[k]), and their
    // identifiers as far as known: from the reading before (the same name, so the same identifier: a catalogue
    // never takes one back) or found when a walk first asked for the licence.
    std::string licenceTexts;
    std::vector<uint32_t> licenceAt;
    std::vector<DWORD> licenceIDs;                            // by place; 0 while not known
    std::vector<uint32_t> placeOf;                            // by licence identifier; kNoPlace while not known
    std::unordered_map<std::string_view, uint32_t> licenceOf; // a name -> its place, made at the first need
    std::vector<uint32_t> first;                              // as RMXLICENSEMEMBERSA's pFirst and pMembers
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

    std::string_view LicenceName(uint32_t k) const {
        const uint32_t nEnd = k + 1 < licenceAt.size() ? licenceAt[k + 1] : uint32_t(licenceTexts.size());
        return std::string_view(licenceTexts).substr(licenceAt[k], nEnd - 1 - licenceAt[k]);
    }
    void SetLicenceID(uint32_t k, DWORD dwID) {
        licenceIDs[k] = dwID;
        if (dwID >= placeOf.size())
            placeOf.resize(size_t(dwID) + 1, kNoPlace);
        placeOf[dwID] = k;
    }
    // Empties the reading and keeps its memory for the next.
    void Clear() {
        licenceTexts.clear();
        licenceAt.clear();
        licenceIDs.clear();
        placeOf.clear();
        licenceOf.clear();
        first.clear();
        members.clear();
        texts.clear();
        ids.clear();
        entries.clear();
        bRead = false;
    }
};

namespace {
struct CReadingContext {
    CLCFDoc::CWholeMembers* pMembers;
    const CLCFDoc::CWholeMembers* pBefore; // the reading before of the same kind, or null
    bool bUsers;
    DWORD dwLicenceIDs; // one more than the licence identifiers handed out so far
};

// The identifiers the reading before found, taken over where it held the same licence or entry: licences and
// infobases come in the same order from reading to reading, users in the order of their names' bytes.
void TakeOverIdentifiers(CLCFDoc::CWholeMembers& members, const CLCFDoc::CWholeMembers& before, bool bUsers) {
    for (uint32_t k = 0, j = 0, nBefore = uint32_t(before.licenceAt.size()); k < members.licenceAt.size(); ++k) {
        const std::string_view name = members.LicenceName(k);
        // A licence added or deleted between the readings moves the others by one.
        for (uint32_t jTry = j; jTry < nBefore && jTry <= j + 1; ++jTry)
            if (before.LicenceName(jTry) == name) {
                if (before.licenceIDs[jTry])
                    members.SetLicenceID(k, before.licenceIDs[jTry]);
                j = jTry + 1;
                break;
            }
    }
    const size_t nBefore = before.entries.size();
    size_t j = 0;
    for (size_t e = 0; e < members.entries.size() && j < nBefore; ++e) {
        CLCFDoc::CWholeMembers::CEntry& entry = members.entries[e];
        if (bUsers) {
            const char* pszName = members.texts.data() + entry.nStored;
            int nOrder = -1;
            while (j < nBefore && (nOrder = std::strcmp(before.texts.data() + before.entries[j].nStored, pszName)) < 0)
                ++j;
            if (j < nBefore && nOrder == 0)
                entry.dwID = before.entries[j++].dwID;
        } else if (std::memcmp(&before.ids[j], &members.ids[e], sizeof(NFOID)) == 0) {
            // The catalogue finds an infobase by its identity alone.
            entry.dwID = before.entries[j++].dwID;
        } else if (j + 1 < nBefore && std::memcmp(&before.ids[j + 1], &members.ids[e], sizeof(NFOID)) == 0) {
            entry.dwID = before.entries[j + 1].dwID;
            j += 2;
        }
    }
}

void CopyMembers(long lContext, const RMXLICENSEMEMBERSA* pTable) {
    const CReadingContext& context = *reinterpret_cast<const CReadingContext*>(lContext);
    CLCFDoc::CWholeMembers& members = *context.pMembers;
    members.licenceAt.reserve(pTable->nLicenses);
    for (uint32_t k = 0; k < pTable->nLicenses; ++k) {
        members.licenceAt.push_back(uint32_t(members.licenceTexts.size()));
        members.licenceTexts.append(pTable->ppszLicenses[k]);
        members.licenceTexts.push_back('\0');
    }
    members.licenceIDs.assign(pTable->nLicenses, 0);
    members.placeOf.assign(context.dwLicenceIDs, kNoPlace);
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
    if (context.pBefore && context.pBefore->bRead)
        TakeOverIdentifiers(members, *context.pBefore, context.bUsers);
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
        // The reading before this one, if no walk still holds it, lends its memory; the last one its identifiers.
        std::shared_ptr<CWholeMembers>& spare = m_spareMembers[bUsers ? 1 : 0];
        std::shared_ptr<CWholeMembers> before = m_lastMembers[bUsers ? 1 : 0];
        if (spare && spare.use_count() == 1 && spare != before) {
            slot = std::move(spare);
            slot->Clear();
        } else {
            slot = std::make_shared<CWholeMembers>();
        }
        slot->nDrops = m_nKeptDrops;
        CReadingContext context{slot.get(), before.get(), bUsers, m_dwNextLicenseID};
        const int nResult = RMX_IterateLicenseMembersA(m_hLCF, bUsers ? RMX_MEMBERS_USERS : RMX_MEMBERS_INFOBASES,
                                                       CopyMembers, reinterpret_cast<long>(&context));
        if (nResult == 0 && bUsers) {
            // What the walk hands on for each stored name, as LCFDoc_CBUserEnum hands it on: the guests' display
            // name follows the entries' texts, once.
            uint32_t nGuest = 0;
            for (CWholeMembers::CEntry& entry : slot->entries) {
                const char* pszStored = slot->texts.data() + entry.nStored;
                if (!IsGuestUserName(pszStored))
                    continue;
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
        else {
            spare = std::move(before);
            m_lastMembers[bUsers ? 1 : 0] = slot;
        }
    }
    // The callbacks may change the file, which drops the reading from the document: the walk holds it.
    const std::shared_ptr<CWholeMembers> members = slot;
    if (!members->bRead)
        return false;
    uint32_t k = dwLicense < members->placeOf.size() ? members->placeOf[dwLicense] : kNoPlace;
    if (k == kNoPlace) {
        if (members->licenceOf.empty())
            for (uint32_t n = 0; n < members->licenceAt.size(); ++n)
                members->licenceOf.emplace(members->LicenceName(n), n);
        const auto it = members->licenceOf.find(std::string_view(LicenseName(dwLicense).str()));
        if (it == members->licenceOf.end())
            return false;
        k = it->second;
        if (dwLicense < m_dwNextLicenseID) // a name found is the catalogue's, so this always holds
            members->SetLicenceID(k, DWORD(dwLicense));
    }
    const char* pszTexts = members->texts.data();
    for (uint32_t i = members->first[k], n = members->first[k + 1]; i < n; ++i) {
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
