// Real control files for the tests, made through the store in a directory of the test's own.
#pragma once

#include <string>
#include <vector>

constexpr const char* kAdminPassword = "admin-test";
constexpr const char* kUsersPassword = "users-test";
constexpr const char* kInfobasePassword = "nfo-test";

struct LicenceSpec {
    std::string name;
    std::vector<std::string> infobases; // titles; each title is one infobase file of the directory
    std::vector<std::string> users;
};

// Makes dir/name with the licences in this order. Infobase files are made once per title and attached
// through the first licence that names them, then copied to the others. Returns the path, "" on failure
// (with a test failure recorded). The store is initialised only for the making.
std::string MakeControlFile(const std::string& dir, const std::string& name, const std::vector<LicenceSpec>& licences);

// The file most tests use, "acme.lcf":
//   Sales      Ledger         alice carol
//   Accounting Ledger Stock   alice bob
//   Warehouse  Stock          bob
std::string MakeAcmeControlFile(const std::string& dir);
std::vector<LicenceSpec> AcmeLicences();
