// What the store's commit wait and password hashes cost. A build made with the tests on lets a test lower both
// through its environment (TOLVANE_TEST_COMMIT_WAIT_MS=milliseconds, TOLVANE_TEST_HASH_COST=minimal); any other
// build knows neither, and so refuses a verifier made at the lowered cost like every cost but its own.
#pragma once

#include <cstddef>

namespace rightsstore {

// How long a commit keeps retrying readers that hold the file.
int commitRetryMs();

// The passes and memory of a password verifier (libsodium's crypto_pwhash_str).
struct HashCost {
    unsigned long long passes;
    size_t memory;
};

// The cost new verifiers are made with.
HashCost hashCost();

// The cost of every build without the tests. Verifiers at this cost are verified also in a test run that
// lowered the cost of new ones (files made before it, such as the sample).
HashCost fullHashCost();

} // namespace rightsstore
