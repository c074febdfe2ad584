// The runtime folder when the session gives none: the shared one in the temporary folder when it is ours,
// else a private folder of our own under the cache folder, never one that another user made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dde_wire.h"
#include "test_env.h"
#include "xdgdirs.h"

namespace {

using test_env::ScopedEnv;
using test_env::TempDir;

bool PrivateFolderOfOurs(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

TEST(RuntimeFolder, AFolderThatIsNotOursIsRefusedByNameAndOwnerAndAPrivateOneServesInstead) {
    TempDir dir;
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnv tmp("TMPDIR", dir / "tmp");
    ScopedEnv cache("XDG_CACHE_HOME", dir / "cache");
    std::filesystem::create_directories(dir / "tmp");
    const std::string shared = dir / ("tmp/tolvane-runtime-" + std::to_string(geteuid()));

    // Ours and private: the shared folder serves.
    EXPECT_EQ(XdgRuntimeDir(), shared);
    EXPECT_TRUE(PrivateFolderOfOurs(shared));
    std::filesystem::remove(shared);

    // Taken first by another user (only root can make that here).
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(chown(shared.c_str(), 65534, 65534), 0);
    testing::internal::CaptureStderr();
    const std::string used = XdgRuntimeDir();
    const std::string said = testing::internal::GetCapturedStderr();
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(used, dir / "cache/tolvane-runtime-" + std::string(host));
    EXPECT_TRUE(PrivateFolderOfOurs(used));
    EXPECT_NE(said.find(shared), std::string::npos) << said;
    EXPECT_NE(said.find("uid 65534"), std::string::npos) << said;
    EXPECT_NE(said.find(used), std::string::npos) << said;
    // Sockets go there, and their paths fit a socket address.
    const std::string sockets = platform_detail::dde::SocketDirectory();
    EXPECT_EQ(sockets, used + "/tolvane-dde");
    EXPECT_LT(sockets.size() + 1 + platform_detail::dde::SocketFileName(std::string(200, 'x')).size(),
              sizeof(sockaddr_un::sun_path));

    // A planted link is not a folder of ours either; a cache folder deep enough to make socket paths too
    // long gets a shorter name.
    std::filesystem::remove(shared);
    std::filesystem::create_directory_symlink(dir / "cache", shared);
    const std::string deep = dir / ("cache/" + std::string(9, 'd'));
    ScopedEnv deepCache("XDG_CACHE_HOME", deep);
    const std::string shorter = XdgRuntimeDir();
    EXPECT_TRUE(PrivateFolderOfOurs(shorter)) << shorter;
    EXPECT_EQ(shorter.rfind(deep + "/tolvane-", 0), 0u) << shorter;
    EXPECT_LT(shorter.size() + 13 + platform_detail::dde::kSocketNameMax, sizeof(sockaddr_un::sun_path)) << shorter;
}

} // namespace
