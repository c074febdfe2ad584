// The one writer of whole files: the old file stays whole on every failure, a new file never replaces one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_env.h"
#include "whole_file.h"

using test_env::ReadFile;
using test_env::TempDir;

namespace {

// Keeps the set-id and sticky bits as well as the permissions. A path that cannot be examined
// gives 0, which matches no mode expected here.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every name in a folder, so that a test sees a temporary file left behind.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    // The iterator gives hidden names too, which matters because temporary files start with a dot.
    // Its order is unspecified, hence the sort before any comparison.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The umask belongs to the whole process, and umask() returns the old mask while setting the new
// one. Copying is ruled out so that the old mask is put back exactly once.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_old(umask(mask)) {}
    ~ScopedUmask() { umask(m_old); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_old;
};

// Runs `write` as a process that may not write into `folder` (another user where the tests run as root, who
// may write anywhere); its result.
int WithoutWriteAccessTo(const std::string& folder, const std::function<int()>& write) {
    chmod(folder.c_str(), 0555);
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user is no longer root, the process may not change its
        // group. 255 marks a failed switch and differs from the errno values the tests expect.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(255);
        // The result travels as the exit status, which holds 8 bits; errno values such as EACCES
        // fit. _exit skips the exit handlers and buffered output the child has inherited from the
        // test process.
        _exit(write());
    }
    int status = 0;
    // The wait must come before the chmod below, or the child could find the folder writable
    // again. The parent needs the write access back to clean up.
    waitpid(child, &status, 0);
    chmod(folder.c_str(), 0755);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(WholeFile, AReplacedFileKeepsItsPermissionsAndANewOneGetsTheModeTheUmaskLeaves) {
    TempDir dir;
    // Pinned so that the expected modes do not depend on who runs the tests: 0666 without 022 is
    // 0644.
    const ScopedUmask mask(022);
    struct Row {
        const char* label;
        mode_t existing; // 0: no file before
        mode_t newMode;
        wholefile::Umask umask;
        mode_t expected;
    } rows[] = {
        {"a private file stays private", 0600, 0666, wholefile::Umask::Narrows, 0600},
        {"a shared file stays shared", 0644, 0600, wholefile::Umask::Narrows, 0644},
        {"odd bits are kept too", 0640, 0600, wholefile::Umask::Narrows, 0640},
        {"a read-only file is replaced and stays read-only", 0400, 0600, wholefile::Umask::Narrows, 0400},
        {"a new private file", 0, 0600, wholefile::Umask::Narrows, 0600},
        {"a new file as open() would make it", 0, 0666, wholefile::Umask::Narrows, 0644},
        {"a new file whatever the umask says", 0, 0666, wholefile::Umask::Ignored, 0666},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        const std::string path = dir / ("file" + std::to_string(n++));
        if (r.existing) {
            test_env::WriteFile(path, "old content that is longer than the new\n");
            // Set after the content is written, as the umask would narrow a mode given at creation
            // and 0400 would stand in the way of writing.
            chmod(path.c_str(), r.existing);
        }
        // "new\n" is shorter than the old content, so a write over the old bytes without
        // truncation would leave a tail that the next check sees.
        ASSERT_EQ(wholefile::Replace(path, "new\n", r.newMode, r.umask), 0);
        EXPECT_EQ(ReadFile(path), "new\n");
        EXPECT_EQ(ModeOf(path), r.expected);
    }
    EXPECT_EQ(Names(dir.path()).size(), std::size(rows)) << "no temporary file is left";
}

// Each way a rewrite can fail leaves the old file as it was, and nothing beside it.
TEST(WholeFile, AReplaceThatFailsLeavesTheOldFileWhole) {
    TempDir dir;
    // The file sits one folder down, so that the checks below can list both the folder and its
    // parent for anything left behind.
    const std::string folder = dir / "settings", path = folder + "/registry.ini";
    const std::string old = "[Old]\n@=\"whole\"\n";
    test_env::WriteFile(path, old);
    const std::string bigger(64 * 1024, 'x');
    struct Row {
        const char* label;
        std::function<int()> replace;
        int expected;
    } rows[] = {
        {"a folder that cannot be written",
         [&] { return WithoutWriteAccessTo(folder, [&] { return wholefile::Replace(path, bigger, 0600); }); }, EACCES},
        {"a full disk",
         [&] {
             // A limit on file size stands in for the full disk: of the 64 KiB only 4096 bytes
             // fit, so the write fails after it has begun. The error is therefore EFBIG, not
             // ENOSPC.
             const test_env::ScopedFileSizeLimit full(4096);
             return wholefile::Replace(path, bigger, 0600);
         },
         EFBIG},
        {"a folder that is not there", [&] { return wholefile::Replace(folder + "/gone/x.ini", bigger, 0600); },
         ENOENT},
        {"a folder in place of the file", [&] { return wholefile::Replace(folder, bigger, 0600); }, EISDIR},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(r.replace(), r.expected);
        EXPECT_EQ(ReadFile(path), old);
        EXPECT_EQ(Names(folder), std::vector<std::string>{"registry.ini"});
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"settings"});
    }
}

TEST(WholeFile, ACreateNeverReplacesWhatIsThere) {
    TempDir dir;
    test_env::WriteFile(dir / "file", "kept");
    std::filesystem::create_directory(dir / "folder");
    // The link's target does not exist, so a check that follows links would take the name as free.
    // Create must still answer EEXIST.
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
    for (const char* name : {"file", "folder", "dangling"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(wholefile::Create(dir / name, "new", 0600), EEXIST);
    }
    EXPECT_EQ(ReadFile(dir / "file"), "kept");
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere")) << "a link is not followed";

    // With 077 the two calls below differ: 0644 narrows to 0600 for the first, while the second
    // ignores the umask and keeps 0644.
    const ScopedUmask mask(077);
    ASSERT_EQ(wholefile::Create(dir / "private.nfo", "private", 0644), 0);
    ASSERT_EQ(wholefile::Create(dir / "public.nfo", "public", 0644, wholefile::Umask::Ignored), 0);
    EXPECT_EQ(ReadFile(dir / "private.nfo"), "private");
    EXPECT_EQ(ModeOf(dir / "private.nfo"), 0600u);
    EXPECT_EQ(ModeOf(dir / "public.nfo"), 0644u);
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"dangling", "file", "folder", "private.nfo", "public.nfo"}));
}

TEST(WholeFile, ACreateThatFailsLeavesNothing) {
    TempDir dir;
    {
        // The inner block ends the limit before the next case, which must fail for its own reason.
        const test_env::ScopedFileSizeLimit full(4096);
        EXPECT_EQ(wholefile::Create(dir / "big.nfo", std::string(64 * 1024, 'x'), 0600), EFBIG);
    }
    EXPECT_EQ(WithoutWriteAccessTo(dir.path(), [&] { return wholefile::Create(dir / "new.nfo", "x", 0600); }), EACCES);
    EXPECT_TRUE(Names(dir.path()).empty());
}

// The form a database is written in: a temporary file of its own, placed without replacing anything.
TEST(WholeFile, AFileMadeBesideIsPlacedOnlyWhereNothingIs) {
    TempDir dir;
    test_env::WriteFile(dir / "taken.lcf", "kept");
    {
        // The block ends the object's life before the folder is listed, since its destructor is
        // what removes the temporary file. A refused placement alone leaves that file there.
        wholefile::NewFileBeside file(dir / "taken.lcf", 0600);
        ASSERT_EQ(file.Error(), 0);
        const std::string name = std::filesystem::path(file.TemporaryPath()).filename();
        EXPECT_TRUE(wholefile::IsTemporaryName(name)) << name;
        EXPECT_EQ(name.rfind(".taken.lcf.new-", 0), 0u) << name;
        EXPECT_EQ(file.PlaceWithoutReplacing(), EEXIST);
        EXPECT_TRUE(std::filesystem::exists(file.TemporaryPath()));
    }
    EXPECT_EQ(ReadFile(dir / "taken.lcf"), "kept");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"taken.lcf"}) << "the temporary file went with its owner";

    {
        wholefile::NewFileBeside file(dir / "new.lcf", 0600);
        ASSERT_EQ(file.Error(), 0);
        // The content is written through the descriptor before the file gets its final name, so
        // the name never shows an unfinished file.
        ASSERT_EQ(write(file.Descriptor(), "made", 4), 4);
        EXPECT_EQ(file.PlaceWithoutReplacing(), 0);
    }
    EXPECT_EQ(ReadFile(dir / "new.lcf"), "made");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"new.lcf", "taken.lcf"}));
    for (const char* name : {".a.new-abcdef", ".a.lcf.new-ABC123"})
        EXPECT_TRUE(wholefile::IsTemporaryName(name)) << name;
    // One rule broken in each: no leading dot, three characters after ".new-" instead of six,
    // nothing between the dot and ".new-", and seven characters.
    for (const char* name : {"a.new-abcdef", ".a.new-abc", ".new-abcdef", ".a.new-abcdefg"})
        EXPECT_FALSE(wholefile::IsTemporaryName(name)) << name;
}

// Another process that reads the file while it is rewritten again and again sees one content or the other,
// whole, every time.
TEST(WholeFile, AReaderSeesTheOldContentOrTheNewNeverAPart) {
    TempDir dir;
    const std::string path = dir / "report.csv";
    // The two contents differ in both letter and length, so a shortened file or a mix of the two
    // equals neither.
    const std::string a(256 * 1024, 'a'), b(128 * 1024, 'b');
    ASSERT_EQ(wholefile::Replace(path, a, 0600), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        // The file starts as a, and the writer begins with b at i = 0, so each of the 40 turns
        // changes the content.
        for (int i = 0; i < 40; ++i)
            if (wholefile::Replace(path, i % 2 ? a : b, 0600) != 0)
                _exit(1);
        _exit(0);
    }
    int reads = 0, torn = 0, status = 0;
    // WNOHANG gives 0 while the writer still runs. The second condition forces one read even when
    // the writer has finished before the loop starts.
    while (waitpid(writer, &status, WNOHANG) == 0 || reads == 0) {
        const std::string seen = ReadFile(path);
        torn += seen != a && seen != b;
        ++reads;
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"report.csv"});
}
