/*
 * Builds benchmark control files in stages that hand their results on. MakeInfobaseFiles returns
 * paths for MakeSeedFile to attach, and the identities MakeSeedFile returns are indexed in
 * BuildPlan by the plan's infobase numbers, so the file order must survive from one stage to the
 * next. BuildPlan opens a file that already exists, so copying the seed file to that path is the
 * caller's job. In the seed and plan stages a running bOk makes the first failure skip the store
 * work that follows, up to the close of the handle.
 */
#include "bench_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "rmadmin.h"

namespace {
bool Check(int nResult, const char* pszWhat) {
    if (nResult == 0)
        return true;
    const char* pszError = RM_GetErrorA();
    std::fprintf(stderr, "bench_store: %s failed (%d): %s\n", pszWhat, nResult, pszError ? pszError : "");
    return false;
}

RMLICENSEA LicenceRecord(const std::string& name) {
    // Zeroed first, so fields not set below are empty; snprintf cuts a long name to fit and still
    // terminates it.
    RMLICENSEA record{};
    record.dwSize = sizeof record;
    std::snprintf(record.szName, sizeof record.szName, "%s", name.c_str());
    std::snprintf(record.szText1, sizeof record.szText1, "Licence holder of %s", name.c_str());
    std::snprintf(record.szText3, sizeof record.szText3, "Site licence, renewed yearly");
    return record;
}
} // namespace

std::vector<std::string> MakeInfobaseFiles(const std::string& dir, int n) {
    std::vector<std::string> paths;
    for (int i = 0; i < n; ++i)
        paths.push_back(dir + "/infobase" + std::to_string(i) + ".nfo");
    // hardware_concurrency may return 0 when the count is unknown, so at least one worker is
    // forced; 16 is the upper limit.
    const int nWorkers = std::max(1, std::min(int(std::thread::hardware_concurrency()), 16));
    std::vector<pid_t> workers;
    for (int w = 0; w < nWorkers; ++w) {
        pid_t pid = fork();
        if (pid < 0) {
            std::perror("bench_store: fork");
            return {};
        }
        if (pid == 0) {
            // Each child initialises the library for itself, and a failure here skips its loop and
            // becomes its exit status.
            int nFailed = RM_Initialize(RM_INTERFACE_VERSION) != 0;
            // Workers take every nWorkers-th file, so no two write the same one: with 4 workers
            // and 10 files, worker 1 makes files 1, 5 and 9.
            for (int i = w; i < n && !nFailed; i += nWorkers) {
                // Titles in mixed case and beyond ASCII, so that the store's order of them differs from the tree's.
                static const char* const stems[] = {"Infobase", "infobase", "Übersicht", "årsbok"};
                char title[64];
                std::snprintf(title, sizeof title, "%s %03d", stems[i % 4], i + 1);
                nFailed = !Check(RMX_CreateInfobaseFileA(paths[size_t(i)].c_str(), title, kBenchInfobasePassword),
                                 "making an infobase file");
            }
            RM_Terminate();
            // _exit ends the child without running exit handlers or flushing stdio buffers
            // inherited from the parent, which would otherwise write pending output twice.
            _exit(nFailed);
        }
        workers.push_back(pid);
    }
    bool bOk = true;
    for (pid_t pid : workers) {
        int status = 0;
        // bOk stands last so that waitpid still runs for each remaining child after one has
        // failed.
        bOk = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && bOk;
    }
    if (!bOk)
        return {};
    return paths;
}

std::vector<NFOID> MakeSeedFile(const std::string& path, const std::vector<std::string>& infobaseFiles) {
    std::vector<NFOID> identities;
    if (!Check(RMX_CreateLCFA(path.c_str(), kBenchAdminPassword, kBenchUsersPassword), "making the seed file"))
        return {};
    HLCF h = 0;
    if (!Check(RM_OpenLCFA(path.c_str(), &h), "opening the seed file"))
        return {};
    bool bOk = Check(RM_LCFLoginA(h, 1, kBenchAdminPassword), "logging in to the seed file");
    RMLICENSEA seed = LicenceRecord(kSeedLicence);
    bOk = bOk && Check(RM_CreateLicenseA(h, &seed), "creating the seed licence");
    for (size_t i = 0; bOk && i < infobaseFiles.size(); ++i) {
        NFOID id{};
        bOk = Check(RM_AddInfobaseA(h, kSeedLicence, infobaseFiles[i].c_str(), kBenchInfobasePassword, &id),
                    "attaching an infobase file");
        // Pushed even when attaching failed, which is harmless because the return below drops the
        // whole list unless bOk held to the end.
        identities.push_back(id);
    }
    bOk = bOk && Check(RM_CommitLCF(h), "committing the seed file");
    RM_CloseLCF(h);
    return bOk ? identities : std::vector<NFOID>{};
}

// Each infobase number in the plan must be a valid index into identities, as it is used without a
// range check.
bool BuildPlan(const std::string& path, const BenchPlan& plan, const std::vector<NFOID>& identities) {
    HLCF h = 0;
    if (!Check(RM_OpenLCFA(path.c_str(), &h), "opening the benchmark file"))
        return false;
    bool bOk = Check(RM_LCFLoginA(h, 1, kBenchAdminPassword), "logging in");
    for (const LicencePlan& licence : plan.licences) {
        if (!bOk)
            break;
        RMLICENSEA record = LicenceRecord(licence.name);
        bOk = Check(RM_CreateLicenseA(h, &record), "creating a licence");
        for (size_t i = 0; bOk && i < licence.users.size(); ++i)
            bOk = Check(RM_AddUserA(h, licence.name.c_str(), licence.users[i].c_str()), "attaching a user");
        // Copying from the seed licence takes no infobase password, which avoids the slow check
        // for each membership.
        for (size_t i = 0; bOk && i < licence.infobases.size(); ++i)
            bOk = Check(RM_CopyLicenseInfobasesA(h, licence.name.c_str(), kSeedLicence,
                                                 &identities[size_t(licence.infobases[i])]),
                        "attaching an infobase");
    }
    // Must follow the loop, since the seed licence is the source of each copy; removing it before
    // the commit leaves only the plan's licences.
    bOk = bOk && Check(RM_RemoveLicenseA(h, kSeedLicence), "removing the seed licence");
    bOk = bOk && Check(RM_CommitLCF(h), "committing");
    RM_CloseLCF(h);
    return bOk;
}
