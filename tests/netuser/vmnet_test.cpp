/*
 * Checks the user name reported for a path's owner, or for the process itself when the path is
 * null or empty, and how it is cut to small buffers.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "test_env.h"
#include "vmnet.h"

namespace {

std::string OwnName() {
    struct passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
}

// The size passed on may be smaller than the real 64 bytes, but must not exceed them.
std::string User(const char* path, int size = 32) {
    char buf[64];
    std::memset(buf, 'x', sizeof buf);
    VMNet_GetUser(path, buf, size);
    EXPECT_LT(std::strlen(buf), static_cast<size_t>(size)) << "always NUL-terminated inside the buffer";
    return buf;
}

} // namespace

TEST(NetUser, GivesTheOwnerOfAPathOrTheLoginNameWithout) {
    ASSERT_FALSE(OwnName().empty());
    test_env::TempDir dir;
    test_env::WriteFile(dir / "acme.lcf", "x");
    EXPECT_EQ(User((dir / "acme.lcf").c_str()), OwnName());
    EXPECT_EQ(User("/"), "root");
    EXPECT_EQ(User(nullptr), OwnName());
    EXPECT_EQ(User(""), OwnName());

    char buf[32] = "stale";
    EXPECT_NE(VMNet_GetUser((dir / "missing.lcf").c_str(), buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "") << "no owner: the empty name";
    EXPECT_NE(VMNet_GetUser(nullptr, buf, 0), 0);
}

TEST(NetUser, ANameIsCutToTheBuffer) {
    // The size includes the NUL: 3 leaves two letters of "root", 1 leaves none.
    EXPECT_EQ(User("/", 3), "ro");
    EXPECT_EQ(User("/", 1), "");
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to a user id without a name";
    test_env::TempDir dir;
    const std::string file = dir / "orphan.lcf";
    test_env::WriteFile(file, "x");
    // The group of -1 leaves the group unchanged. The user id exceeds 2147483647, so a signed
    // conversion would print a negative number.
    ASSERT_EQ(chown(file.c_str(), 4000000001u, static_cast<gid_t>(-1)), 0);
    EXPECT_EQ(User(file.c_str()), "4000000001") << "an owner without a name is shown by number";
    EXPECT_EQ(User(file.c_str(), 5), "4000");
}
