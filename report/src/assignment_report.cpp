// Reading the assignments through the store, and regrouping them by user and by infobase.
#include "assignment_report.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "rmadmin.h"
#include "store_walks.h"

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
            ReportMember& member = byIdentity[infobase.identity];
            // One infobase may carry different titles in different licences; the smallest is shown.
            if (member.identity.empty() || infobase.title < member.name)
                member.name = infobase.title;
            member.identity = infobase.identity;
            member.licences.push_back(licence.name);
            member.paths.push_back(infobase.path);
        }
    std::vector<ReportMember> out;
    for (auto& [identity, member] : byIdentity)
        out.push_back(std::move(member));
    std::sort(out.begin(), out.end(), [](const ReportMember& a, const ReportMember& b) {
        return std::tie(a.name, a.identity) < std::tie(b.name, b.identity);
    });
    return out;
}

} // namespace report
