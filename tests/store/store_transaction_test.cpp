// One write transaction per open file: changes are seen at once by their own handle, reach the file only
// through the commit, and a commit that meets a reader keeps them for another try.
#include "store_test_support.h"

#include <sqlite3.h>

using namespace storetest;

class StoreTransactionTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        m_path = newControlFile();
    }
    std::string m_path;
};

TEST_F(StoreTransactionTest, CommittedChangesStayAndUncommittedOnesAreDiscarded) {
    HLCF handle = openAsAdmin(m_path);
    ASSERT_EQ(createLicence(handle, "Kept"), 0) << errorText();
    ASSERT_EQ(RM_AddUserA(handle, "Kept", "alice"), 0) << errorText();
    EXPECT_EQ(licenceUsers(handle, "Kept"), std::vector<std::string>{"alice"}) << "own changes are seen at once";
    ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
    ASSERT_EQ(RM_CommitLCF(handle), 0) << "nothing left to commit";

    ASSERT_EQ(createLicence(handle, "Dropped"), 0) << errorText();
    ASSERT_EQ(RM_RemoveUserA(handle, "Kept", "alice"), 0) << errorText();
    EXPECT_EQ(licences(handle), (std::vector<std::string>{"Kept", "Dropped"}));
    ASSERT_EQ(RM_CloseLCF(handle), 0);

    handle = open(m_path);
    EXPECT_EQ(licences(handle), std::vector<std::string>{"Kept"});
    EXPECT_EQ(licenceUsers(handle, "Kept"), std::vector<std::string>{"alice"});
}

TEST_F(StoreTransactionTest, ACommitBlockedByAReaderFailsAndKeepsTheChanges) {
    const HLCF handle = openAsAdmin(m_path);
    ASSERT_EQ(createLicence(handle, "Waiting"), 0) << errorText();

    // Another connection in the middle of a read holds the file against the commit.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM licence;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(RM_CommitLCF(handle), RM_E_BUSY);
    EXPECT_NE(errorText().find("could not be saved"), std::string::npos) << errorText();
    EXPECT_NE(errorText().find(m_path), std::string::npos) << errorText();
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);

    EXPECT_EQ(licences(handle), std::vector<std::string>{"Waiting"});
    ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
    RM_CloseLCF(handle);
    EXPECT_EQ(licences(open(m_path)), std::vector<std::string>{"Waiting"});
}

TEST_F(StoreTransactionTest, TheDataVersionMovesOnlyForOtherConnectionsCommits) {
    const HLCF watcher = openAsAdmin(m_path);
    auto version = [](HLCF handle) {
        uint32_t v = 0;
        EXPECT_EQ(RMX_GetLCFDataVersion(handle, &v), 0) << errorText();
        return v;
    };
    const uint32_t start = version(watcher);
    EXPECT_EQ(version(watcher), start) << "no change, no new version";

    const HLCF other = openAsAdmin(m_path);
    ASSERT_EQ(createLicence(other, "From elsewhere"), 0) << errorText();
    EXPECT_EQ(version(watcher), start) << "not yet committed";
    ASSERT_EQ(RM_CommitLCF(other), 0) << errorText();
    const uint32_t afterOther = version(watcher);
    EXPECT_NE(afterOther, start);
    RM_CloseLCF(other);

    ASSERT_EQ(createLicence(watcher, "Own"), 0) << errorText();
    ASSERT_EQ(RM_CommitLCF(watcher), 0) << errorText();
    EXPECT_EQ(version(watcher), afterOther) << "its own commit is no news to the handle";
    EXPECT_EQ(RMX_GetLCFDataVersion(watcher, nullptr), RM_E_ARGUMENT);
    EXPECT_EQ(RMX_GetLCFDataVersion(watcher + 100, nullptr), RM_E_NOTFOUND);
}
