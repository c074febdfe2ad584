// Users and infobases belong to a control file only through licences; memberships are never doubled.
#include "store_test_support.h"

using namespace storetest;

namespace {

// dwSize has to be set before the call, which refuses a header with size 0. The counts include
// changes that are not committed yet, and the tests below rely on that.
RMLCFHEADER header(HLCF handle) {
    RMLCFHEADER header{};
    header.dwSize = sizeof header;
    EXPECT_EQ(RM_GetLCFHeader(handle, &header), 0) << errorText();
    return header;
}

// The result code is ignored on purpose: a user without licences gives RM_NONE, and the list then
// simply stays empty.
std::vector<std::string> userLicences(HLCF handle, const char* user) {
    std::vector<std::string> names;
    RM_IterateUserLicensesA(handle, user, collectName, reinterpret_cast<long>(&names));
    return names;
}

} // namespace

class StoreMembershipTest : public StoreTest {
protected:
    // Both licences start without members and uncommitted. The infobase file is made but not
    // attached, so each test decides which licence gets it.
    void SetUp() override {
        StoreTest::SetUp();
        m_path = newControlFile();
        m_handle = openAsAdmin(m_path);
        for (const char* name : {"A", "B"})
            ASSERT_EQ(createLicence(m_handle, name), 0) << errorText();
        m_infobase = newInfobaseFile("a.nfo", "Accounts");
    }
    std::string m_path, m_infobase;
    HLCF m_handle = 0;
};

// The names come back in byte order, capitals before small letters: in "GUEST" and "Guests" the
// second bytes are 0x55 and 0x75. "Guest" matches none of the three, neither by ignoring case nor
// as the beginning of "Guests".
TEST_F(StoreMembershipTest, UserNamesCompareAsExactBytes) {
    for (const char* name : {"guest", "GUEST", "Guests"})
        ASSERT_EQ(RM_AddUserA(m_handle, "A", name), 0) << errorText();
    EXPECT_EQ(users(m_handle), (std::vector<std::string>{"GUEST", "Guests", "guest"}));
    EXPECT_EQ(RM_RemoveUserA(m_handle, "A", "Guest"), RM_E_NOTFOUND);
    EXPECT_EQ(header(m_handle).dwUsers, 3u);
}

// Tries each way to attach something twice: adding a user, adding an infobase from its file and
// copying an entry between licences. The final check reads the committed file, so a doubled row
// would have to get past the store's own check too.
TEST_F(StoreMembershipTest, AttachingWhatIsAlreadyAttachedIsRefused) {
    ASSERT_EQ(RM_AddUserA(m_handle, "A", "alice"), 0) << errorText();
    EXPECT_EQ(RM_AddUserA(m_handle, "A", "alice"), RM_E_EXISTS);
    EXPECT_EQ(errorText(), "User \"alice\" is already in licence \"A\" of " + m_path + ".");

    NFOID id{}, again{};
    ASSERT_EQ(RM_AddInfobaseA(m_handle, "A", m_infobase.c_str(), kInfobasePassword, &id), 0) << errorText();
    EXPECT_EQ(RM_AddInfobaseA(m_handle, "A", m_infobase.c_str(), kInfobasePassword, &again), RM_E_EXISTS);
    EXPECT_NE(errorText().find("already in licence \"A\""), std::string::npos) << errorText();
    ASSERT_EQ(RM_CopyLicenseInfobasesA(m_handle, "B", "A", &id), 0) << errorText();
    EXPECT_EQ(RM_CopyLicenseInfobasesA(m_handle, "B", "A", &id), RM_E_EXISTS);
    EXPECT_NE(errorText().find("\"Accounts\" is already in licence \"B\""), std::string::npos) << errorText();
    // Copying a licence's entry onto itself counts as a duplicate, not as a copy with nothing to
    // do.
    EXPECT_EQ(RM_CopyLicenseInfobasesA(m_handle, "A", "A", &id), RM_E_EXISTS);

    EXPECT_EQ(licenceUsers(m_handle, "A"), std::vector<std::string>{"alice"});
    ASSERT_EQ(RM_CommitLCF(m_handle), 0);
    EXPECT_EQ(RMX_CheckLCFA(m_path.c_str()), 0) << errorText();
}

// A missing membership and a missing licence share RM_E_NOTFOUND. Only the text tells the caller
// which of the two it was, so both texts are checked.
TEST_F(StoreMembershipTest, DetachingWhatIsNotAttachedIsRefused) {
    ASSERT_EQ(RM_AddUserA(m_handle, "A", "alice"), 0) << errorText();
    EXPECT_EQ(RM_RemoveUserA(m_handle, "B", "alice"), RM_E_NOTFOUND);
    EXPECT_EQ(errorText(), "User \"alice\" is not in licence \"B\" of " + m_path + ".");
    EXPECT_EQ(RM_RemoveUserA(m_handle, "C", "alice"), RM_E_NOTFOUND);
    EXPECT_NE(errorText().find("Licence \"C\" does not exist"), std::string::npos) << errorText();
    EXPECT_EQ(RM_AddUserA(m_handle, "C", "alice"), RM_E_NOTFOUND);
    EXPECT_EQ(RM_AddUserA(m_handle, "A", ""), RM_E_ARGUMENT) << "an unknown identifier yields an empty name";
    NFOID unknown{{1, 2, 3, 4}};
    EXPECT_EQ(RM_RemoveInfobaseA(m_handle, "A", &unknown), RM_E_NOTFOUND);
}

// Users and infobases have no existence of their own: they are listed and counted as long as some
// licence names them. The test takes them from two licences to one and then to none.
TEST_F(StoreMembershipTest, UsersAndInfobasesVanishWithTheirLastLicence) {
    NFOID id{};
    for (const char* licence : {"A", "B"})
        ASSERT_EQ(RM_AddUserA(m_handle, licence, "alice"), 0) << errorText();
    ASSERT_EQ(RM_AddUserA(m_handle, "B", "bob"), 0) << errorText();
    ASSERT_EQ(RM_AddInfobaseA(m_handle, "A", m_infobase.c_str(), kInfobasePassword, &id), 0) << errorText();
    ASSERT_EQ(RM_CopyLicenseInfobasesA(m_handle, "B", "A", &id), 0) << errorText();
    // "alice" is in both licences and "bob" in one. That makes three memberships but two users,
    // since each name counts once. The infobase is in both licences and counts once as well.
    EXPECT_EQ(header(m_handle).dwUsers, 2u);
    EXPECT_EQ(header(m_handle).dwInfobases, 1u);
    EXPECT_EQ(userLicences(m_handle, "alice"), (std::vector<std::string>{"A", "B"}));

    // Detached from one of two licences: still there.
    ASSERT_EQ(RM_RemoveUserA(m_handle, "A", "alice"), 0) << errorText();
    ASSERT_EQ(RM_RemoveInfobaseA(m_handle, "A", &id), 0) << errorText();
    // "alice" is still here through "B", and "bob" was never in "A". The infobase remains through
    // the entry copied to "B".
    EXPECT_EQ(users(m_handle), (std::vector<std::string>{"alice", "bob"}));
    EXPECT_EQ(infobases(m_handle).size(), 1u);

    // Their last licence removed: gone, and so are its memberships.
    ASSERT_EQ(RM_RemoveLicenseA(m_handle, "B"), 0) << errorText();
    EXPECT_TRUE(users(m_handle).empty());
    EXPECT_TRUE(infobases(m_handle).empty());
    std::vector<std::string> names;
    // Calls the iteration directly, since userLicences() would hide the code. RM_NONE sets nothing
    // found apart from a failure.
    EXPECT_EQ(RM_IterateUserLicensesA(m_handle, "alice", collectName, reinterpret_cast<long>(&names)), RM_NONE);
    EXPECT_EQ(RM_IterateInfobaseLicensesA(m_handle, &id, collectName, reinterpret_cast<long>(&names)), RM_NONE);
    const RMLCFHEADER after = header(m_handle);
    // "A" remains although it has lost all its members: a licence does not vanish when it becomes
    // empty.
    EXPECT_EQ(after.dwLicenses, 1u);
    EXPECT_EQ(after.dwUsers, 0u);
    EXPECT_EQ(after.dwInfobases, 0u);

    // A licence of the same name starts empty.
    ASSERT_EQ(createLicence(m_handle, "B"), 0) << errorText();
    // If removing "B" had left membership rows behind, they could show up again under the new
    // licence of that name.
    EXPECT_TRUE(licenceUsers(m_handle, "B").empty());
    ASSERT_EQ(RM_CommitLCF(m_handle), 0) << errorText();
    // Members left over from the removed licence would make this check fail, as it refuses rows
    // that name a licence that does not exist.
    EXPECT_EQ(RMX_CheckLCFA(m_path.c_str()), 0) << errorText();
}
