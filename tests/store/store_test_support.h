// Fixture of the rights-store tests: an initialised store, a temporary directory of the test's own, and
// small helpers to make control files, licence records and infobase files through the store itself.
#pragma once

#include "rmadmin.h"
#include "rmapi.h"

#include "test_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace storetest {

inline const char* const kLevel1Password = "level-one secret";
inline const char* const kLevel2Password = "level-two secret";
inline const char* const kInfobasePassword = "infobase secret";

// While it lives, the store makes verifiers at its full cost, as every build without the tests does (the tests
// lower it: tests/support/src/store_costs.cpp). For tests that edit the passes or memory a verifier states.
class FullHashCost {
    test_env::ScopedEnv m_cost{"TOLVANE_TEST_HASH_COST", std::nullopt};
};

// The store's error text, or "(none)", for failure messages and checks.
inline std::string errorText() {
    const char* text = RM_GetErrorA();
    return text ? text : "(none)";
}

inline RMLICENSEA licenceRecord(const std::string& name, const std::string& text1 = "") {
    RMLICENSEA record;
    std::memset(&record, 0, sizeof record);
    record.dwSize = sizeof record;
    std::memcpy(record.szName, name.data(), std::min(name.size(), sizeof record.szName));
    std::memcpy(record.szText1, text1.data(), std::min(text1.size(), sizeof record.szText1));
    return record;
}

// Name walks collect into the std::vector<std::string> that the context points at.
inline int collectName(long context, const char* name) {
    reinterpret_cast<std::vector<std::string>*>(context)->push_back(name);
    return 1;
}

struct InfobaseSeen {
    NFOID id;
    std::string title;
};

inline int collectInfobase(long context, const NFOID* id, const char* title) {
    reinterpret_cast<std::vector<InfobaseSeen>*>(context)->push_back({*id, title});
    return 1;
}

inline bool operator==(const NFOID& a, const NFOID& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RM_Initialize(RM_INTERFACE_VERSION), 0) << errorText();
        std::string pattern = (std::filesystem::temp_directory_path() / "store-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        RM_Terminate();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::string pathOf(const std::string& name) const { return (m_dir / name).string(); }

    // A new control file with the two test passwords.
    std::string newControlFile(const std::string& name = "test.lcf") {
        const std::string path = pathOf(name);
        EXPECT_EQ(RMX_CreateLCFA(path.c_str(), kLevel1Password, kLevel2Password), 0) << errorText();
        return path;
    }

    HLCF open(const std::string& path) {
        HLCF handle = 0;
        EXPECT_EQ(RM_OpenLCFA(path.c_str(), &handle), 0) << errorText();
        return handle;
    }

    // Opens the file and logs in at level 1.
    HLCF openAsAdmin(const std::string& path) {
        const HLCF handle = open(path);
        EXPECT_EQ(RM_LCFLoginA(handle, 1, kLevel1Password), 0) << errorText();
        return handle;
    }

    std::string newInfobaseFile(const std::string& name, const std::string& title) {
        const std::string path = pathOf(name);
        EXPECT_EQ(RMX_CreateInfobaseFileA(path.c_str(), title.c_str(), kInfobasePassword), 0) << errorText();
        return path;
    }

    static int createLicence(HLCF handle, const std::string& name) {
        const RMLICENSEA record = licenceRecord(name);
        return RM_CreateLicenseA(handle, &record);
    }

    static std::vector<std::string> licences(HLCF handle) {
        std::vector<std::string> names;
        RM_IterateLicensesA(handle, "*", "", 0, 1, collectName, reinterpret_cast<long>(&names));
        return names;
    }

    static std::vector<std::string> users(HLCF handle) {
        std::vector<std::string> names;
        RM_IterateUsersA(handle, "*", "", 0, 1, collectName, reinterpret_cast<long>(&names));
        return names;
    }

    static std::vector<std::string> licenceUsers(HLCF handle, const std::string& licence) {
        std::vector<std::string> names;
        RM_IterateLicenseUsersA(handle, licence.c_str(), "*", "", 0, 1, collectName, reinterpret_cast<long>(&names));
        return names;
    }

    static std::vector<InfobaseSeen> infobases(HLCF handle) {
        std::vector<InfobaseSeen> seen;
        RM_IterateInfobasesA(handle, 0, 1, collectInfobase, reinterpret_cast<long>(&seen));
        return seen;
    }

    std::filesystem::path m_dir;
};

} // namespace storetest
