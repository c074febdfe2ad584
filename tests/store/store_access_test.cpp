// Logins and what each access level may change: the store itself refuses what the login does not allow.
#include "store_test_support.h"

#include <fstream>
#include <functional>
#include <sqlite3.h>

using namespace storetest;

namespace {

// These tests log in to a control file at different levels and check the return code, the error
// text and what is left in the store. The fixture prepares a committed file with one licence, one
// user and one infobase and closes it, so a test that uses it opens its own handle and starts
// without a login. Some tests make further control files to compare hashing costs. The raw bytes
// of a file are read to look for passwords and verifiers, and the header is read to see which
// login is in force.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Uses EXPECT because googletest's fatal assertions need a function that returns void. After a
// failed call the caller still gets a header that was zeroed at the start.
RMLCFHEADER header(HLCF handle) {
    RMLCFHEADER header{};
    header.dwSize = sizeof header;
    EXPECT_EQ(RM_GetLCFHeader(handle, &header), 0) << errorText();
    return header;
}

} // namespace

class StoreAccessTest : public StoreTest {
protected:
    // The licence comes first because the user and the infobase are attached to it by name. The
    // second infobase file is created but not attached, which leaves it free for the test that
    // adds one. The commit comes before the close so that later opens find the content.
    void SetUp() override {
        StoreTest::SetUp();
        m_path = newControlFile();
        m_infobase = newInfobaseFile("a.nfo", "Accounts");
        m_otherInfobase = newInfobaseFile("b.nfo", "Budget");
        const HLCF handle = openAsAdmin(m_path);
        ASSERT_EQ(createLicence(handle, "Base"), 0) << errorText();
        ASSERT_EQ(RM_AddUserA(handle, "Base", "alice"), 0) << errorText();
        ASSERT_EQ(RM_AddInfobaseA(handle, "Base", m_infobase.c_str(), kInfobasePassword, &m_id), 0) << errorText();
        ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
        ASSERT_EQ(RM_CloseLCF(handle), 0);
    }

    std::string m_path, m_infobase, m_otherInfobase;
    // Filled in when the infobase is added; the copy and detach operations use it to name that
    // infobase.
    NFOID m_id{};
};

TEST_F(StoreAccessTest, EachLevelMayChangeOnlyWhatItIsAllowed) {
    // Level 0, no login, is in neither group because it may change nothing.
    enum Needs { Level1Or2, Level1 };
    struct Operation {
        const char* what;
        Needs needs;
        std::function<int(HLCF)> run;
    };
    const RMLICENSEA base = licenceRecord("Base", "rewritten");
    NFOID added{};
    // The order matters, since at level 1 all of these succeed on one handle: "New" must exist
    // before the copy goes into it, the copy must precede the detach of its source, and removing
    // "Base" comes last. The password entries set the same passwords again, so the later rounds
    // can still log in.
    const std::vector<Operation> operations = {
        {"attach user", Level1Or2, [&](HLCF h) { return RM_AddUserA(h, "Base", "bob"); }},
        {"detach user", Level1Or2, [&](HLCF h) { return RM_RemoveUserA(h, "Base", "alice"); }},
        {"level-2 password", Level1Or2,
         [&](HLCF h) { return RM_SetLCFPasswordA(h, 2, kLevel2Password, kLevel2Password); }},
        {"create licence", Level1, [&](HLCF h) { return createLicence(h, "New"); }},
        {"rewrite licence", Level1, [&](HLCF h) { return RM_WriteLicenseA(h, &base); }},
        {"add infobase", Level1,
         [&](HLCF h) { return RM_AddInfobaseA(h, "Base", m_otherInfobase.c_str(), kInfobasePassword, &added); }},
        {"copy infobase", Level1, [&](HLCF h) { return RM_CopyLicenseInfobasesA(h, "New", "Base", &m_id); }},
        {"detach infobase", Level1, [&](HLCF h) { return RM_RemoveInfobaseA(h, "Base", &m_id); }},
        {"level-1 password", Level1,
         [&](HLCF h) { return RM_SetLCFPasswordA(h, 1, kLevel1Password, kLevel1Password); }},
        {"reset level-2 password", Level1, [&](HLCF h) { return RMX_ResetLCFPasswordA(h, 2, kLevel2Password); }},
        {"remove licence", Level1, [&](HLCF h) { return RM_RemoveLicenseA(h, "Base"); }},
    };
    // Nothing is committed in a round. The level 2 round relies on that: it expects "Base" to be
    // there although the level 1 round before it removed it.
    for (int level : {0, 1, 2}) {
        const HLCF handle = open(m_path);
        if (level != 0) {
            ASSERT_EQ(RM_LCFLoginA(handle, level, level == 1 ? kLevel1Password : kLevel2Password), 0) << errorText();
        }
        for (const Operation& operation : operations) {
            SCOPED_TRACE(std::string(operation.what) + " at level " + std::to_string(level));
            // At level 2 "attach user" is allowed and "create licence" is not; at level 0 both are
            // refused.
            const bool allowed = level == 1 || (level == 2 && operation.needs == Level1Or2);
            const int rc = operation.run(handle);
            if (allowed) {
                EXPECT_EQ(rc, 0) << errorText();
            } else {
                // At levels 0 and 2 "New" was never created, yet the copy must still answer with
                // the access error, so the login is judged before the names.
                EXPECT_EQ(rc, RM_E_ACCESS);
                EXPECT_NE(errorText().find("needs a login at level 1"), std::string::npos) << errorText();
            }
        }
        // Users are not compared, because level 2 may rightly have replaced alice with bob.
        if (level != 1) {
            EXPECT_EQ(licences(handle), std::vector<std::string>{"Base"});
            EXPECT_EQ(infobases(handle).size(), 1u);
        }
        RM_CloseLCF(handle);
    }
}

TEST_F(StoreAccessTest, FailedLoginKeepsThePreviousLoginAndLogoutDropsIt) {
    const HLCF handle = open(m_path);
    EXPECT_EQ(header(handle).dwLoginMode, 0u);
    ASSERT_EQ(RM_LCFLoginA(handle, 1, kLevel1Password), 0) << errorText();

    EXPECT_EQ(RM_LCFLoginA(handle, 2, "wrong"), RM_E_PASSWORD);
    EXPECT_NE(errorText().find("wrong"), std::string::npos);
    EXPECT_EQ(RM_LCFLoginA(handle, 2, kLevel1Password), RM_E_PASSWORD) << "each level has its own password";
    // A level that does not exist is an argument error, not a wrong password.
    EXPECT_EQ(RM_LCFLoginA(handle, 3, kLevel1Password), RM_E_ARGUMENT);
    EXPECT_EQ(header(handle).dwLoginMode, 1u);
    // Shows that level 1 still works in practice, not just that the header reports it.
    EXPECT_EQ(createLicence(handle, "Still allowed"), 0) << errorText();

    // A successful login replaces the earlier one even when it grants less; the rights do not add
    // up.
    ASSERT_EQ(RM_LCFLoginA(handle, 2, kLevel2Password), 0) << errorText();
    EXPECT_EQ(header(handle).dwLoginMode, 2u);
    EXPECT_EQ(createLicence(handle, "Refused"), RM_E_ACCESS);

    ASSERT_EQ(RM_LCFLogout(handle), 0);
    EXPECT_EQ(header(handle).dwLoginMode, 0u);
    EXPECT_EQ(RM_AddUserA(handle, "Base", "bob"), RM_E_ACCESS);
    EXPECT_NE(errorText().find("not logged in"), std::string::npos) << errorText();
}

TEST_F(StoreAccessTest, PasswordChangeNeedsTheCurrentPasswordAndAnEmptyOneIsRefused) {
    HLCF handle = openAsAdmin(m_path);
    // The current password comes before the new one. Being logged in at level 1 does not excuse
    // the caller from knowing level 2's password here, unlike the reset call.
    EXPECT_EQ(RM_SetLCFPasswordA(handle, 2, "wrong", "new level two"), RM_E_PASSWORD);
    EXPECT_NE(errorText().find("current password is wrong"), std::string::npos) << errorText();
    // The current password is right this time, so the empty new one is the only reason to refuse.
    EXPECT_EQ(RM_SetLCFPasswordA(handle, 2, kLevel2Password, ""), RM_E_ARGUMENT);
    EXPECT_NE(errorText().find("must not be empty"), std::string::npos) << errorText();
    EXPECT_EQ(RM_SetLCFPasswordA(handle, 1, kLevel2Password, "x"), RM_E_PASSWORD) << "level 1 has its own password";
    ASSERT_EQ(RM_SetLCFPasswordA(handle, 2, kLevel2Password, "new level two"), 0) << errorText();
    ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
    RM_CloseLCF(handle);

    // A fresh handle shows that the change was stored in the file and not just held by the old
    // handle.
    handle = open(m_path);
    EXPECT_EQ(RM_LCFLoginA(handle, 2, kLevel2Password), RM_E_PASSWORD);
    EXPECT_EQ(RM_LCFLoginA(handle, 2, "new level two"), 0) << errorText();
    EXPECT_EQ(RM_LCFLoginA(handle, 1, kLevel1Password), 0) << "the other level is unchanged";
    RM_CloseLCF(handle);

    const std::string bytes = readBytes(m_path);
    for (const char* secret : {kLevel1Password, kLevel2Password, "new level two"})
        EXPECT_EQ(bytes.find(secret), std::string::npos) << "no clear password in the file";
    EXPECT_EQ(readBytes(m_infobase).find(kInfobasePassword), std::string::npos);
}

TEST_F(StoreAccessTest, AVerifierAtTheTestsLoweredCostIsRefusedWhereTheCostIsNotLowered) {
    // The tests make verifiers at the least cost; a store that is not lowered (every build without the tests)
    // refuses them, and a lowered one still takes the full cost of files made elsewhere.
    const test_env::ScopedEnv lowering("TOLVANE_TEST_HASH_COST", "minimal");
    const std::string lowered = newControlFile("lowered.lcf");
    std::string full;
    {
        // The block ends the full cost again, so the later logins run with the lowered setting.
        const FullHashCost fullCost;
        full = newControlFile("full.lcf");
    }
    // The verifier text states its own cost: m is memory in KiB and t the number of passes, so
    // this is 8 KiB and one pass against 64 MiB and two passes.
    EXPECT_NE(readBytes(lowered).find("$argon2id$v=19$m=8,t=1,"), std::string::npos);
    EXPECT_NE(readBytes(full).find("$argon2id$v=19$m=65536,t=2,"), std::string::npos);
    {
        const FullHashCost fullCost;
        const HLCF handle = open(lowered);
        // The password is correct, but the answer is a format error because the verifier itself is
        // refused.
        EXPECT_EQ(RM_LCFLoginA(handle, 1, kLevel1Password), RM_E_FORMAT);
        EXPECT_NE(errorText().find("verifier of level 1 in control file " + lowered + " asks for another hashing cost"),
                  std::string::npos)
            << errorText();
        EXPECT_EQ(RM_CloseLCF(handle), 0);
    }
    for (const std::string& path : {lowered, full}) {
        const HLCF handle = open(path);
        EXPECT_EQ(RM_LCFLoginA(handle, 1, kLevel1Password), 0) << errorText();
        EXPECT_EQ(RM_CloseLCF(handle), 0);
    }
}

TEST_F(StoreAccessTest, AVerifierThatAsksForAnotherCostIsRefusedBeforeItIsPaid) {
    // Edited with other tools: level 1's verifier asks for four billion passes, which would never finish.
    const FullHashCost fullCost;
    m_path = newControlFile("full cost.lcf");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &db), SQLITE_OK);
    // The replacement needs ",t=2," in the text, which a verifier has only at full cost. On a
    // lowered one it would change nothing and SQLite would still report success.
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE access_level SET password_hash = "
                           "replace(password_hash, ',t=2,', ',t=4000000000,') WHERE level = 1",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    const HLCF handle = open(m_path);
    EXPECT_EQ(RM_LCFLoginA(handle, 1, kLevel1Password), RM_E_FORMAT);
    EXPECT_NE(errorText().find("verifier of level 1"), std::string::npos) << errorText();
    EXPECT_NE(errorText().find(m_path), std::string::npos) << errorText();
    EXPECT_EQ(header(handle).dwLoginMode, 0u);
    ASSERT_EQ(RM_LCFLoginA(handle, 2, kLevel2Password), 0) << "level 2's verifier is sound: " << errorText();
    // Level 2 may not change level 1's password, so the call ends with the access error and not
    // with one about the altered verifier.
    EXPECT_EQ(RM_SetLCFPasswordA(handle, 1, kLevel1Password, "new"), RM_E_ACCESS);
}
