/*
 * Supplies the commit wait and the password hash cost. Both are fixed unless
 * RIGHTSSTORE_TEST_SEAMS is defined; then commitRetryMs and hashCost read the environment at each
 * call, while fullHashCost ignores it.
 */
#include "store_costs.h"

#include <cstdlib>
#include <cstring>
#include <sodium.h>

namespace rightsstore {
namespace {

constexpr int kCommitRetryMs = 5000;
constexpr HashCost kFullCost{crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};

#ifdef RIGHTSSTORE_TEST_SEAMS
// Argon2's least passes and memory: a verifier in well under a millisecond.
constexpr HashCost kMinimalCost{crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};

bool minimalHashAsked() {
    const char* value = std::getenv("TOLVANE_TEST_HASH_COST");
    return value && std::strcmp(value, "minimal") == 0;
}
#endif

} // namespace

int commitRetryMs() {
#ifdef RIGHTSSTORE_TEST_SEAMS
    if (const char* value = std::getenv("TOLVANE_TEST_COMMIT_WAIT_MS"); value && *value) {
        char* end = nullptr;
        const long ms = std::strtol(value, &end, 10);
        // The whole value must be a number from 0 to 5000: "250" gives 250, while "250ms" and
        // "6000" leave the full wait. The variable can therefore shorten the wait but not lengthen
        // it.
        if (*end == '\0' && ms >= 0 && ms <= kCommitRetryMs)
            return static_cast<int>(ms);
    }
#endif
    return kCommitRetryMs;
}

HashCost hashCost() {
#ifdef RIGHTSSTORE_TEST_SEAMS
    if (minimalHashAsked())
        return kMinimalCost;
#endif
    return kFullCost;
}

HashCost fullHashCost() {
    return kFullCost;
}

} // namespace rightsstore
