// What a benchmark control file holds: licences with their users and infobases, drawn from a fixed seed
// so that every run builds the same file. Infobases are indexes into the shared set of infobase files.
#pragma once

#include <string>
#include <vector>

struct LicencePlan {
    std::string name;
    std::vector<std::string> users;
    std::vector<int> infobases;
};

struct BenchPlan {
    std::vector<LicencePlan> licences;
    int nUsers = 0;
    int nInfobases = 0;
    long Memberships() const;
};

// nLicences licences with 90 users and 10 infobases each on average (licence sizes vary), over nUsers users
// and nInfobases infobases; every user and every infobase is in at least one licence.
BenchPlan MakePlan(int nLicences, int nUsers, int nInfobases, unsigned seed);

// The user name of user number i.
std::string BenchUserName(int i);
