// Initialisation, termination and the error text of the store.
#include "store_test_support.h"

using namespace storetest;

// Uses TEST without the fixture, because the store must not be initialised yet.
TEST(StoreLifecycle, CallsBeforeInitialisationFailWithAText) {
    // Starts at 77, so that the 0 below shows that the failed call wrote it.
    HLCF handle = 77;
    EXPECT_EQ(RM_OpenLCFA("/tmp/none.lcf", &handle), RM_E_NOTINIT);
    EXPECT_EQ(handle, 0u);
    EXPECT_NE(errorText().find("not initialised"), std::string::npos) << errorText();
    EXPECT_EQ(RMX_CreateLCFA("/tmp/none.lcf", "a", "b"), RM_E_NOTINIT);
    EXPECT_EQ(RM_CloseLCF(1), RM_E_NOTINIT);
}

TEST(StoreLifecycle, OnlyInterfaceVersion9IsAccepted) {
    EXPECT_EQ(RM_Initialize(8), RM_E_VERSION);
    EXPECT_NE(errorText().find("version 9"), std::string::npos) << errorText();
    // The refused version left the store uninitialised. That is reported even with a null handle
    // pointer, so the state is checked before the argument.
    EXPECT_EQ(RM_OpenLCFA("/tmp/none.lcf", nullptr), RM_E_NOTINIT);
    ASSERT_EQ(RM_Initialize(9), 0);
    EXPECT_EQ(RM_GetErrorA(), nullptr);
    // Leaves the store uninitialised again for tests that expect it so.
    RM_Terminate();
}

// A suite of its own, because GoogleTest does not allow TEST and TEST_F to share a suite name. Its
// tests start with the store already initialised.
class StoreLifecycleTest : public StoreTest {};

TEST_F(StoreLifecycleTest, TerminateDiscardsUncommittedWorkAndTheStoreStartsAgain) {
    const std::string path = newControlFile();
    HLCF handle = openAsAdmin(path);
    ASSERT_EQ(createLicence(handle, "Committed"), 0) << errorText();
    ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
    ASSERT_EQ(createLicence(handle, "Pending"), 0) << errorText();

    ASSERT_EQ(RM_Terminate(), 0);
    // The same stale handle gives two codes: RM_E_NOTINIT while the store is down and
    // RM_E_NOTFOUND once it runs again.
    EXPECT_EQ(RM_CommitLCF(handle), RM_E_NOTINIT);
    ASSERT_EQ(RM_Initialize(9), 0);
    EXPECT_EQ(RM_CommitLCF(handle), RM_E_NOTFOUND) << "the old handle is gone";

    handle = open(path);
    // "Pending" was never committed, so the file opened anew knows only "Committed".
    EXPECT_EQ(licences(handle), std::vector<std::string>{"Committed"});
    EXPECT_EQ(RMX_CheckLCFA(path.c_str()), 0) << errorText();
}

TEST_F(StoreLifecycleTest, ErrorTextNamesTheEntryAndIsClearedBySuccess) {
    const std::string path = newControlFile();
    const HLCF handle = openAsAdmin(path);
    ASSERT_EQ(createLicence(handle, "Sales"), 0);
    // A null text means that the last call succeeded. The test sees this after a plain success and
    // again after a success that follows an error.
    EXPECT_EQ(RM_GetErrorA(), nullptr);

    EXPECT_EQ(createLicence(handle, "Sales"), RM_E_EXISTS);
    EXPECT_EQ(errorText(), "Licence \"Sales\" already exists in " + path + ".");
    std::vector<std::string> names;
    EXPECT_EQ(RM_IterateLicensesA(handle, "*", "", 0, 1, collectName, reinterpret_cast<long>(&names)), 0);
    EXPECT_EQ(RM_GetErrorA(), nullptr);
}

TEST_F(StoreLifecycleTest, UnknownHandlesAreRefused) {
    const std::string path = newControlFile();
    const HLCF handle = open(path);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(RM_LCFLogout(handle + 100), RM_E_NOTFOUND);
    EXPECT_NE(errorText().find("not open"), std::string::npos);
    EXPECT_EQ(RM_CloseLCF(handle), 0);
    // A closed handle is unknown from then on, so closing twice is an error and not a silent
    // success.
    EXPECT_EQ(RM_CloseLCF(handle), RM_E_NOTFOUND);
    EXPECT_EQ(RM_CloseLCF(0), RM_E_NOTFOUND);
}
