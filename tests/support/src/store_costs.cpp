// Every test program, and every program it starts, makes password verifiers at the store's least cost and waits
// a short while in a commit for readers that hold the file: a test then spends its time on what it checks, not
// on Argon2 and on waiting. A value already in the environment is kept, so a test run may ask for the full costs.
#include <stdlib.h>

namespace {

const bool s_lowered = [] {
    setenv("TOLVANE_TEST_HASH_COST", "minimal", 0);
    setenv("TOLVANE_TEST_COMMIT_WAIT_MS", "300", 0);
    return true;
}();

} // namespace
