#include "bench_plan.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

long BenchPlan::Memberships() const {
    long n = 0;
    for (const LicencePlan& licence : licences)
        n += long(licence.users.size() + licence.infobases.size());
    return n;
}

std::string BenchUserName(int i) {
    // Names of the lengths people have, with a shared stem as a directory would give them, in mixed case and
    // with letters beyond ASCII: the store lists them by their bytes, the tree by their case-folded letters,
    // so the two orders differ as they do in a real directory.
    static const char* const stems[] = {"anna.berg", "Jonas.Lind", "MARIA",      "ops-service",
                                        "k.Holm",    "Åsa.Ström",  "émile.roux", "Support.Desk"};
    constexpr int kStems = int(sizeof stems / sizeof stems[0]);
    char name[64];
    std::snprintf(name, sizeof name, "%s%d", stems[i % kStems], i);
    return name;
}

BenchPlan MakePlan(int nLicences, int nUsers, int nInfobases, unsigned seed) {
    constexpr int kUsersPerLicence = 90, kInfobasesPerLicence = 10;
    std::mt19937 random(seed);
    BenchPlan plan;
    plan.nUsers = nUsers;
    plan.nInfobases = nInfobases;
    plan.licences.resize(size_t(nLicences));
    for (int l = 0; l < nLicences; ++l) {
        char name[64];
        std::snprintf(name, sizeof name, "Licence %04d", l + 1);
        plan.licences[size_t(l)].name = name;
    }

    // Licences differ in size (a few large departments, many small teams): weights from 0.1 to 1.9.
    std::vector<double> weights;
    std::uniform_real_distribution<double> weight(0.1, 1.9);
    for (int l = 0; l < nLicences; ++l)
        weights.push_back(weight(random));
    std::discrete_distribution<int> pickLicence(weights.begin(), weights.end());

    // Sets reject a user already in the licence.
    std::vector<std::set<int>> users(static_cast<size_t>(nLicences));
    // Every user belongs somewhere; then the rest of the memberships fall where the weights say.
    for (int u = 0; u < nUsers; ++u)
        users[size_t(pickLicence(random))].insert(u);
    // With 100 licences and 5000 users the target is 9000, so 4000 memberships remain after the
    // first pass. nUsers must be at least 90, or there are too few distinct pairs to reach the
    // target.
    const long nUserMemberships = long(nLicences) * kUsersPerLicence;
    std::uniform_int_distribution<int> pickUser(0, nUsers - 1);
    for (long n = nUsers; n < nUserMemberships;)
        if (users[size_t(pickLicence(random))].insert(pickUser(random)).second)
            ++n;

    std::uniform_int_distribution<int> pickInfobase(0, nInfobases - 1);
    for (int l = 0; l < nLicences; ++l) {
        LicencePlan& licence = plan.licences[size_t(l)];
        for (int u : users[size_t(l)])
            licence.users.push_back(BenchUserName(u));
        // The set yields users in number order; shuffling removes that order from the plan.
        std::shuffle(licence.users.begin(), licence.users.end(), random);
        // Starting from l modulo nInfobases covers every infobase once there are at least as many
        // licences as infobases.
        std::set<int> infobases = {l % nInfobases};
        // The minimum lets the loop end when fewer than ten infobases exist.
        while (int(infobases.size()) < std::min(kInfobasesPerLicence, nInfobases))
            infobases.insert(pickInfobase(random));
        licence.infobases.assign(infobases.begin(), infobases.end());
    }
    return plan;
}
