// Making the benchmark's control files through the store.
#pragma once

#include <string>
#include <vector>

#include "bench_plan.h"
#include "rmapi.h"

constexpr const char* kBenchAdminPassword = "bench-admin";
constexpr const char* kBenchUsersPassword = "bench-users";
constexpr const char* kBenchInfobasePassword = "bench-infobase";
// The licence of the seed file that includes every infobase.
constexpr const char* kSeedLicence = "Seed";

// Makes n infobase files in dir, several processes at a time (each file's password hash is slow).
// Returns their paths, or an empty list after printing what failed.
std::vector<std::string> MakeInfobaseFiles(const std::string& dir, int n);

// The seed control file: one licence that includes every infobase file. Attaching an infobase file checks
// its password (a slow hash by design), so this is done once and every benchmark file starts as a copy.
// Returns the identities in file order, or an empty list after printing what failed.
std::vector<NFOID> MakeSeedFile(const std::string& path, const std::vector<std::string>& infobaseFiles);

// Builds the plan into a copy of the seed file and commits: the licences with their users, the infobases
// copied from the seed licence, the seed licence removed. false after printing what failed.
bool BuildPlan(const std::string& path, const BenchPlan& plan, const std::vector<NFOID>& identities);
