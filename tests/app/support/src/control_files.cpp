/*
 * Builds a licence control file on disk for a test, from a list of licence specs, through the RM_
 * and RMX_ calls. MakeControlFile initialises the library, creates the file and, when there are
 * licences, opens it, logs in and passes the handle to Fill, which adds the records and commits
 * them last. The first call that fails is recorded as a test failure and stops the filling, and
 * the caller then gets an empty path instead of the file's.
 */
#include "control_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "rmadmin.h"
#include "rmapi.h"

namespace {
// Records a store failure with its text; true when the call succeeded.
bool Check(int nResult, const char* pszWhat) {
    if (nResult == 0)
        return true;
    const char* pszError = RM_GetErrorA();
    ADD_FAILURE() << pszWhat << " failed (" << nResult << "): " << (pszError ? pszError : "");
    return false;
}

// The first licence that names a title creates its infobase file and adds it; later ones copy the
// attachment from that first licence. With AcmeLicences, Sales creates Ledger.nfo, Accounting
// copies Ledger from Sales and creates Stock.nfo, and Warehouse copies Stock from Accounting.
bool Fill(HLCF hLCF, const std::string& dir, const std::vector<LicenceSpec>& licences) {
    std::map<std::string, std::pair<std::string, NFOID>> attached; // title -> (licence, identity)
    for (const LicenceSpec& licence : licences) {
        RMLICENSEA record{};
        record.dwSize = sizeof record;
        // The record starts zeroed and the last byte is never written, so the name stays
        // terminated even when it is cut.
        std::strncpy(record.szName, licence.name.c_str(), sizeof record.szName - 1);
        if (!Check(RM_CreateLicenseA(hLCF, &record), "RM_CreateLicenseA"))
            return false;
        for (const std::string& title : licence.infobases) {
            auto it = attached.find(title);
            if (it != attached.end()) {
                if (!Check(RM_CopyLicenseInfobasesA(hLCF, licence.name.c_str(), it->second.first.c_str(),
                                                    &it->second.second),
                           "RM_CopyLicenseInfobasesA"))
                    return false;
                continue;
            }
            const std::string path = dir + "/" + title + ".nfo";
            if (!Check(RMX_CreateInfobaseFileA(path.c_str(), title.c_str(), kInfobasePassword),
                       "RMX_CreateInfobaseFileA"))
                return false;
            NFOID id{};
            if (!Check(RM_AddInfobaseA(hLCF, licence.name.c_str(), path.c_str(), kInfobasePassword, &id),
                       "RM_AddInfobaseA"))
                return false;
            attached[title] = {licence.name, id};
        }
        for (const std::string& user : licence.users)
            if (!Check(RM_AddUserA(hLCF, licence.name.c_str(), user.c_str()), "RM_AddUserA"))
                return false;
    }
    return Check(RM_CommitLCF(hLCF), "RM_CommitLCF");
}
} // namespace

std::string MakeControlFile(const std::string& dir, const std::string& name, const std::vector<LicenceSpec>& licences) {
    const std::string path = dir + "/" + name;
    if (!Check(RM_Initialize(RM_INTERFACE_VERSION), "RM_Initialize"))
        return "";
    bool bMade = Check(RMX_CreateLCFA(path.c_str(), kAdminPassword, kUsersPassword), "RMX_CreateLCFA");
    // Without licences the file stays as created, and no login is needed.
    if (bMade && !licences.empty()) {
        HLCF hLCF = 0;
        bMade = Check(RM_OpenLCFA(path.c_str(), &hLCF), "RM_OpenLCFA") &&
                Check(RM_LCFLoginA(hLCF, 1, kAdminPassword), "RM_LCFLoginA") && Fill(hLCF, dir, licences);
        if (hLCF)
            RM_CloseLCF(hLCF);
    }
    // Pairs with the successful RM_Initialize, whether or not the file was made.
    RM_Terminate();
    return bMade ? path : "";
}

std::vector<LicenceSpec> AcmeLicences() {
    return {
        {"Sales", {"Ledger"}, {"carol", "alice"}},
        {"Accounting", {"Ledger", "Stock"}, {"alice", "bob"}},
        {"Warehouse", {"Stock"}, {"bob"}},
    };
}

std::string MakeAcmeControlFile(const std::string& dir) {
    return MakeControlFile(dir, "acme.lcf", AcmeLicences());
}
