// Reading the assignments through the store, and regrouping them by user and by infobase.
#include "assignment_report.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "rmadmin.h"
#include "store_walks.h"
#include "utf8_text.h"

namespace report {
namespace {

std::string StoreText(int rc) {
    const char* text = RM_GetErrorA();
    return text && *text ? text : "The rights store failed with error code " + std::to_string(rc) + ".";
}

} // namespace

int ReadAssignmentReport(HLCF handle, const std::string& file, AssignmentReport& out, std::string& error) {
    auto failed = [&](int rc, const std::string& what) {
        error = "Could not read " + what + " of " + file + ": " + StoreText(rc);
        return rc;
    };
    out = AssignmentReport{};
    out.file = file;
    std::vector<std::string> names;
    if (int rc = RM_IterateLicensesA(handle, "*", "", 0, 1, CollectName, WalkContext(names)); !WalkSucceeded(rc))
        return failed(rc, "the licences");
    for (const std::string& name : names) {
        ReportLicence licence;
        licence.name = name;
        RMLICENSEA record;
        std::memset(&record, 0, sizeof record);
        record.dwSize = sizeof record;
        if (int rc = RM_ReadLicenseA(handle, name.c_str(), &record); rc != RM_OK)
            return failed(rc, "licence \"" + name + "\"");
        licence.texts = {
            FieldText(record.szText1, sizeof record.szText1), FieldText(record.szText2, sizeof record.szText2),
            FieldText(record.szText3, sizeof record.szText3), FieldText(record.szText4, sizeof record.szText4)};
        int rc = RM_IterateLicenseUsersA(handle, name.c_str(), "*", "", 0, 1, CollectName, WalkContext(licence.users));
        if (!WalkSucceeded(rc))
            return failed(rc, "the users of licence \"" + name + "\"");
        std::vector<WalkedInfobase> infobases;
        rc = RM_IterateLicenseInfobasesA(handle, name.c_str(), 0, 1, CollectInfobase, WalkContext(infobases));
        if (!WalkSucceeded(rc))
            return failed(rc, "the infobases of licence \"" + name + "\"");
        for (const WalkedInfobase& seen : infobases) {
            std::vector<char> path(RMX_INFOBASE_PATH_MAX + 1);
            if (rc = RMX_GetInfobasePathA(handle, name.c_str(), &seen.id, path.data(), path.size()); rc != RM_OK)
                return failed(rc, "the path of infobase \"" + seen.title + "\" in licence \"" + name + "\"");
            licence.infobases.push_back({seen.title, IdentityHex(seen.id), FieldText(path.data(), path.size())});
        }
        out.licences.push_back(std::move(licence));
    }
    return RM_OK;
}

std::string ShownText(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    const auto escaped = [&](unsigned code) {
        out += "\\u00";
        out += kHex[(code >> 4) & 0xF];
        out += kHex[code & 0xF];
    };
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            if ((lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r') || lead == 0x7F)
                escaped(lead);
            else
                out += static_cast<char>(lead);
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        const size_t length = Utf8SequenceAt(text.substr(i), codePoint);
        const bool valid = length > 0;
        if (!valid) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else if (lead == 0xC2 && byte(i + 1) < 0xA0) { // U+0080 to U+009F, the C1 controls
            escaped(byte(i + 1));
            i += 2;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

// Walking the licences in order keeps each user's list in creation order. With L1 holding ann and
// bob and L2 holding ann, the result is ann with L1 and L2, then bob with L1. A user in no licence
// does not appear.
std::vector<ReportMember> AssignmentReport::ByUser() const {
    std::map<std::string, ReportMember> users; // the store's order: by the bytes of the names
    for (const ReportLicence& licence : licences)
        for (const std::string& user : licence.users) {
            ReportMember& member = users[user];
            member.name = user;
            member.licences.push_back(licence.name);
        }
    std::vector<ReportMember> out;
    for (auto& [name, member] : users)
        out.push_back(std::move(member));
    return out;
}

std::vector<ReportMember> AssignmentReport::ByInfobase() const {
    std::map<std::string, ReportMember> byIdentity;
    for (const ReportLicence& licence : licences)
        for (const ReportInfobase& infobase : licence.infobases) {
            // Grouped by identity, not title, so two infobases with the same title stay apart.
            ReportMember& member = byIdentity[infobase.identity];
            // One infobase may carry different titles in different licences; the smallest is shown.
            if (member.identity.empty() || infobase.title < member.name)
                member.name = infobase.title;
            // Set after the title test, which takes an empty identity as the sign of a new entry;
            // the other way round the first title would be compared with an empty name and lost.
            member.identity = infobase.identity;
            // The two lists grow together, so paths[i] belongs to licences[i]; ReportCsv relies on
            // it.
            member.licences.push_back(licence.name);
            member.paths.push_back(infobase.path);
        }
    std::vector<ReportMember> out;
    for (auto& [identity, member] : byIdentity)
        out.push_back(std::move(member));
    // The map is ordered by identity, so the result is sorted by title here; the identity settles
    // equal titles and makes the order repeatable.
    std::sort(out.begin(), out.end(), [](const ReportMember& a, const ReportMember& b) {
        return std::tie(a.name, a.identity) < std::tie(b.name, b.identity);
    });
    return out;
}

} // namespace report
