// Other programs on the same file: one killed before its commit, and one holding uncommitted changes while
// another reads and tries to change. The children are forked before any file is open in this process.
#include "rmsteps.h"
#include "store_test_support.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace storetest;

namespace {

// A pipe pair for parent and child to hand each other single bytes.
class Channel {
public:
    // Index 0 of each pair is the reading end, index 1 the writing end. A channel has to exist
    // before the fork, because the child gets its descriptors by inheriting them.
    Channel() {
        if (::pipe(m_toChild) != 0 || ::pipe(m_toParent) != 0)
            std::abort();
    }
    ~Channel() {
        for (int fd : {m_toChild[0], m_toChild[1], m_toParent[0], m_toParent[1]})
            ::close(fd);
    }
    // The negation counts as a use of the result, which a cast to void alone does not for GCC when
    // write is declared with warn_unused_result.
    void tellChild(char c) { (void)!::write(m_toChild[1], &c, 1); }
    void tellParent(char c) { (void)!::write(m_toParent[1], &c, 1); }
    char fromChild() { return receive(m_toParent[0]); }
    char fromParent() { return receive(m_toChild[0]); }

private:
    // Blocks until a byte arrives, which is what keeps the two processes in step. A failed read
    // gives '?', a letter no test sends, so it matches no expected answer.
    static char receive(int fd) {
        char c = 0;
        return ::read(fd, &c, 1) == 1 ? c : '?';
    }
    int m_toChild[2], m_toParent[2];
};

// The child's side: runs `body` and leaves the process with its result, never returning into the tests.
template <class Body> pid_t forkChild(Body body) {
    // The child ends through _exit, which skips exit handlers, static destructors and the flushing
    // of stdio buffers. Test output inherited from the parent is therefore not written twice.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    return pid;
}

// Waits for the child to end and reaps it, so it can be asked only once per child. An ordinary end
// gives the exit code, a signal its negative number: a child killed by SIGKILL, which is 9, gives
// -9.
int exitStatus(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

} // namespace

// Each test starts from a file whose committed state is the single licence "Base", without users.
// The handle is closed again because an SQLite connection must not be carried across a fork, and
// the tests fork their children from here.
class StoreProcessesTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        m_path = newControlFile();
        const HLCF handle = openAsAdmin(m_path);
        ASSERT_EQ(createLicence(handle, "Base"), 0) << errorText();
        ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
        ASSERT_EQ(RM_CloseLCF(handle), 0);
    }
    std::string m_path;
};

TEST_F(StoreProcessesTest, AProgramKilledBeforeItsCommitLeavesTheCommittedState) {
    Channel channel;
    // Each step returns a number of its own, so the exit status tells which one failed. Only
    // "Saved" with alice is committed; all that follows stays in the open transaction.
    const pid_t child = forkChild([&] {
        HLCF handle = 0;
        if (RM_OpenLCFA(m_path.c_str(), &handle) || RM_LCFLoginA(handle, 1, kLevel1Password))
            return 1;
        if (createLicence(handle, "Saved") || RM_AddUserA(handle, "Saved", "alice") || RM_CommitLCF(handle))
            return 2;
        if (createLicence(handle, "Lost") || RM_RemoveLicenseA(handle, "Base"))
            return 3;
        for (int i = 0; i < 2000; ++i)
            if (RM_AddUserA(handle, "Saved", ("user-" + std::to_string(i)).c_str()))
                return 4;
        // Sent only once all the changes are made, so the kill is sure to hit a program with an
        // open transaction.
        channel.tellParent('R');
        channel.fromParent(); // killed while waiting here
        return 5;
    });
    // The status is read only if the assertion fails, since the streamed part is not evaluated
    // otherwise. That leaves the child's single wait to the check after the kill.
    ASSERT_EQ(channel.fromChild(), 'R') << "child status " << exitStatus(child);
    ::kill(child, SIGKILL);
    // SIGKILL cannot be caught, so no cleanup of the store runs in the child. Waiting for its end
    // also makes sure that its locks are gone before the file is opened here.
    EXPECT_EQ(exitStatus(child), -SIGKILL);
    EXPECT_TRUE(std::filesystem::exists(m_path + "-journal")) << "the child died inside its transaction";

    const HLCF handle = open(m_path);
    // "Base" is back although its removal had been carried out, and "Lost" is gone. Of the users
    // only alice remains, without the 2000 that followed her.
    EXPECT_EQ(licences(handle), (std::vector<std::string>{"Base", "Saved"}));
    EXPECT_EQ(licenceUsers(handle, "Saved"), std::vector<std::string>{"alice"});
    EXPECT_EQ(RMX_CheckLCFA(m_path.c_str()), 0) << errorText();
}

TEST_F(StoreProcessesTest, AProgramKilledAfterAnUndoLeavesTheFileAsBeforeItsSession) {
    Channel channel;
    const pid_t child = forkChild([&] {
        HLCF handle = 0;
        if (RM_OpenLCFA(m_path.c_str(), &handle) || RM_LCFLoginA(handle, 1, kLevel1Password))
            return 1;
        // Two steps, the second undone: the first is still held in the transaction when the program dies.
        for (const char* user : {"alice", "bob"}) {
            // Each user is added in a step of its own, so the one undo below takes back bob and
            // leaves alice pending.
            if (RMX_BeginStepLCF(handle) || RM_AddUserA(handle, "Base", user) || RMX_EndStepLCF(handle, nullptr))
                return 2;
        }
        if (RMX_UndoLCF(handle, nullptr, 0))
            return 3;
        channel.tellParent('R');
        channel.fromParent(); // killed while waiting here
        return 4;
    });
    ASSERT_EQ(channel.fromChild(), 'R') << "child status " << exitStatus(child);
    ::kill(child, SIGKILL);
    EXPECT_EQ(exitStatus(child), -SIGKILL);

    const HLCF handle = open(m_path);
    EXPECT_EQ(licences(handle), std::vector<std::string>{"Base"});
    // Alice is missing too: her step was not undone, but it was never committed either.
    EXPECT_EQ(licenceUsers(handle, "Base"), std::vector<std::string>{});
    EXPECT_EQ(RMX_CheckLCFA(m_path.c_str()), 0) << errorText();
}

TEST_F(StoreProcessesTest, AFileLeftHalfWrittenByADeadProgramOpensAtItsCommittedState) {
    // Reads the file past the store, so the comparisons below see the raw bytes on disk.
    const auto bytes = [&] {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Taken while no program has the file open. Both rounds compare with this one image, so the
    // first round must restore it exactly for the second to start right.
    const std::string committed = bytes();
    // A reader rolls the dead program's transaction back too: the one write a read-only open makes.
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "read-write");
        Channel channel;
        // A program whose page cache spills: its transaction is already partly in the file when it dies.
        const pid_t child = forkChild([&] {
            // SQLite is used directly here, because the store keeps its uncommitted changes in
            // memory and would leave the file untouched.
            sqlite3* db = nullptr;
            if (sqlite3_open(m_path.c_str(), &db) != SQLITE_OK)
                return 1;
            // The 2000 records of 1724 bytes come to 3,448,000 bytes, far more than five pages
            // hold, so SQLite has to write changed pages to the file before any commit. Deleting
            // "Base" makes the rollback bring back a lost row as well as drop new ones.
            const char* sql = "PRAGMA cache_size = 5; BEGIN IMMEDIATE;"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                              "INSERT INTO licence(name, record) SELECT 'Spilled ' || i, zeroblob(1724) FROM n;"
                              "DELETE FROM licence WHERE name = 'Base';";
            if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                return 2;
            channel.tellParent('R');
            channel.fromParent();
            return 3;
        });
        ASSERT_EQ(channel.fromChild(), 'R') << "child status " << exitStatus(child);
        ::kill(child, SIGKILL);
        EXPECT_EQ(exitStatus(child), -SIGKILL);
        // Without this the test could pass with nothing to roll back.
        EXPECT_NE(bytes(), committed) << "the dead program had written into the file";

        HLCF handle = 0;
        ASSERT_EQ(readOnly ? RMX_OpenLCFReadOnlyA(m_path.c_str(), &handle) : RM_OpenLCFA(m_path.c_str(), &handle), 0)
            << errorText();
        EXPECT_EQ(licences(handle), std::vector<std::string>{"Base"});
        // The whole file must match, so its length has to shrink back too, not just its rows.
        EXPECT_EQ(bytes(), committed);
        if (readOnly) {
            // The login succeeds on a read-only handle, and the change is still refused:
            // administrator rights do not lift the way the file was opened.
            ASSERT_EQ(RM_LCFLoginA(handle, 1, kLevel1Password), 0) << errorText();
            EXPECT_EQ(createLicence(handle, "Mine"), RM_E_ACCESS);
            EXPECT_NE(errorText().find("opened for reading only"), std::string::npos) << errorText();
        }
        // Closed before the next round forks its child, which must not inherit an open connection.
        RM_CloseLCF(handle);
    }
    EXPECT_EQ(RMX_CheckLCFA(m_path.c_str()), 0) << errorText();
}

TEST_F(StoreProcessesTest, AnotherProgramReadsTheCommittedStateAndCannotChangeMeanwhile) {
    Channel channel;
    const pid_t child = forkChild([&] {
        HLCF handle = 0;
        if (RM_OpenLCFA(m_path.c_str(), &handle) || RM_LCFLoginA(handle, 1, kLevel1Password))
            return 1;
        if (createLicence(handle, "Pending") || RM_AddUserA(handle, "Base", "alice"))
            return 2;
        // More changes than SQLite's page cache holds: they must stay in memory, not lock readers out.
        for (int i = 0; i < 3000; ++i)
            if (RM_AddUserA(handle, "Pending", ("user-with-a-longer-name-" + std::to_string(i)).c_str()))
                return 3;
        // Together with "Base" and "Pending" these make the 1502 licences counted after the
        // commit.
        for (int i = 0; i < 1500; ++i)
            if (createLicence(handle, "Bulk " + std::to_string(i)))
                return 3;
        channel.tellParent('R');
        // Holds the transaction open until the parent has made its checks. Any other byte, the '?'
        // of a failed read included, ends the child without a commit.
        if (channel.fromParent() != 'C')
            return 4;
        channel.tellParent(RM_CommitLCF(handle) == 0 ? 'D' : 'F');
        return RM_CloseLCF(handle) == 0 ? 0 : 5;
    });
    ASSERT_EQ(channel.fromChild(), 'R') << "child status " << exitStatus(child);

    // While the child holds uncommitted changes: we open and read what was committed.
    HLCF handle = openAsAdmin(m_path);
    EXPECT_EQ(licences(handle), std::vector<std::string>{"Base"});
    EXPECT_TRUE(licenceUsers(handle, "Base").empty());
    // SQLite allows one writer at a time. The refusal must come back as RM_E_BUSY, while the reads
    // just above go on working beside the same writer.
    EXPECT_EQ(createLicence(handle, "Mine"), RM_E_BUSY);
    EXPECT_NE(errorText().find("being changed by another program"), std::string::npos) << errorText();
    EXPECT_EQ(RM_AddUserA(handle, "Base", "bob"), RM_E_BUSY);

    channel.tellChild('C');
    // The answer comes after the commit has returned, and the wait for the child's end covers its
    // closing of the file. Only then is the new state read.
    EXPECT_EQ(channel.fromChild(), 'D');
    EXPECT_EQ(exitStatus(child), 0);

    // The child's commit is visible, and now our change goes through.
    EXPECT_EQ(licences(handle).size(), 1502u);
    // The handle that was refused before succeeds now without being opened again.
    ASSERT_EQ(createLicence(handle, "Mine"), 0) << errorText();
    ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
    RM_CloseLCF(handle);
    handle = open(m_path);
    // Licences are listed in order of creation. By name "Pending" would come last.
    EXPECT_EQ(licences(handle).back(), "Mine");
    EXPECT_EQ(licenceUsers(handle, "Pending").size(), 3000u);
    EXPECT_EQ(licenceUsers(handle, "Base"), std::vector<std::string>{"alice"});
    EXPECT_EQ(RMX_CheckLCFA(m_path.c_str()), 0) << errorText();
}

// Another program that, on each request, tries to save one new licence and answers 'O' (saved), 'B' (the
// file was being changed: busy) or 'F' (another failure); 'Q' ends it.
class StoreLockTest : public StoreProcessesTest {
protected:
    void SetUp() override {
        // The base class makes the file first, since the child works with the copy of m_path it
        // gets at the fork.
        StoreProcessesTest::SetUp();
        m_writer = forkChild([this] {
            // The number counts requests, not successes. A refused request uses up its number, so
            // the names in the file show which requests were saved.
            for (int n = 0;; ++n) {
                if (m_channel.fromParent() != 'W')
                    return 0;
                // Opened anew for each request, so the other program holds neither a lock nor an
                // old state between two requests.
                HLCF handle = 0;
                char answer = 'F';
                if (RM_OpenLCFA(m_path.c_str(), &handle) == 0 && RM_LCFLoginA(handle, 1, kLevel1Password) == 0) {
                    const int rc = createLicence(handle, "Writer " + std::to_string(n));
                    // The commit is tried only after the licence was created. Only a busy creation
                    // counts as 'B'; a commit that fails for whatever reason gives 'F'.
                    answer = rc == RM_E_BUSY ? 'B' : rc == 0 && RM_CommitLCF(handle) == 0 ? 'O' : 'F';
                }
                // Closed before the answer goes out, so the test may go on with the file as soon
                // as it has read the answer.
                RM_CloseLCF(handle);
                m_channel.tellParent(answer);
            }
        });
    }
    void TearDown() override {
        // The child sits in a read between requests, so it must be told to stop before its end is
        // awaited. It is gone before the base class tears down.
        m_channel.tellChild('Q');
        EXPECT_EQ(exitStatus(m_writer), 0);
        StoreProcessesTest::TearDown();
    }
    char otherProgramWrites() {
        m_channel.tellChild('W');
        return m_channel.fromChild();
    }

    Channel m_channel;
    pid_t m_writer = 0;
};

TEST_F(StoreLockTest, AWrongCurrentPasswordLeavesTheFileFreeForOthers) {
    const HLCF handle = openAsAdmin(m_path);
    // The refused change must not keep the write lock, which the next request proves by being
    // saved.
    EXPECT_EQ(RM_SetLCFPasswordA(handle, 2, "wrong guess", "new level two"), RM_E_PASSWORD);
    EXPECT_EQ(otherProgramWrites(), 'O');

    // A right one takes the lock, so the other program waits for the commit.
    ASSERT_EQ(RM_SetLCFPasswordA(handle, 2, kLevel2Password, "new level two"), 0) << errorText();
    EXPECT_EQ(otherProgramWrites(), 'B');
    ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
    EXPECT_EQ(otherProgramWrites(), 'O');
    // The second request, number 1, was refused while the new password was uncommitted, so "Writer
    // 1" is missing.
    EXPECT_EQ(licences(handle), (std::vector<std::string>{"Base", "Writer 0", "Writer 2"}));
    RM_CloseLCF(handle);
}

TEST_F(StoreLockTest, AControlFileOpenHereIsNeverReadAsAnInfobaseFile) {
    const std::string other = newControlFile("other.lcf");
    const HLCF otherHandle = open(other);
    // Both links lead to the open control file under other names. The hard link shares its inode
    // without pointing to it, so resolving the path would not reveal it.
    std::filesystem::create_symlink(m_path, pathOf("link.nfo"));
    ASSERT_EQ(::link(m_path.c_str(), pathOf("hard.nfo").c_str()), 0);

    // Holding uncommitted changes, and so the write lock, while each path is offered as an infobase.
    const HLCF handle = openAsAdmin(m_path);
    ASSERT_EQ(createLicence(handle, "Mine"), 0) << errorText();
    for (const std::string& path : {m_path, pathOf("link.nfo"), pathOf("hard.nfo"), other}) {
        SCOPED_TRACE(path);
        NFOID id{};
        EXPECT_EQ(RM_AddInfobaseA(handle, "Base", path.c_str(), kInfobasePassword, &id), RM_E_FORMAT);
        EXPECT_NE(errorText().find("not an infobase file"), std::string::npos) << errorText();
    }
    // On POSIX systems, closing any descriptor of a file drops the process's record locks on it.
    // Merely opening and closing the control file to look for an infobase would thus give up
    // SQLite's write lock, and the other program would answer 'O'.
    EXPECT_EQ(otherProgramWrites(), 'B') << "the other program must wait for our commit";
    ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
    EXPECT_EQ(otherProgramWrites(), 'O');
    // Request 0 was refused, so the saved licence is "Writer 1", and it follows "Mine", which was
    // committed before it.
    EXPECT_EQ(licences(handle), (std::vector<std::string>{"Base", "Mine", "Writer 1"}));
    RM_CloseLCF(handle);
    RM_CloseLCF(otherHandle);
    EXPECT_EQ(RMX_CheckLCFA(m_path.c_str()), 0) << errorText();
}

namespace {
// The hook lambdas capture nothing, so the stage reaches them through this variable. It must be
// set before the fork, since the child sees only the value copied then.
const char* s_stopAtStage = nullptr;
} // namespace

TEST_F(StoreProcessesTest, ACreationStoppedAtAnyStageLeavesAWholeControlFileOrNothing) {
    // The flag says whether the target path must already hold a complete file when the creation
    // stops at that stage. This is so only for "placed".
    const std::pair<const char*, bool> stages[] = {{"created", false}, {"written", false}, {"placed", true}};
    for (const auto& [stage, whole] : stages) {
        SCOPED_TRACE(stage);
        const std::string path = pathOf(std::string("stopped-") + stage + ".lcf");
        s_stopAtStage = stage;
        const pid_t child = forkChild([&] {
            // Set in the child alone, so the creation that this process makes afterwards runs
            // through.
            RMX_SetCreateHook([](const char* reached) {
                if (std::strcmp(reached, s_stopAtStage) == 0)
                    ::_exit(9); // as if the program were killed here
            });
            return RMX_CreateLCFA(path.c_str(), kLevel1Password, kLevel2Password) == 0 ? 0 : 1;
        });
        // Only the hook ends the child with 9. A 0 or 1 would mean that the stage was never
        // reached.
        ASSERT_EQ(exitStatus(child), 9);
        if (whole)
            EXPECT_EQ(RMX_CheckLCFA(path.c_str()), 0) << errorText();
        else
            EXPECT_FALSE(std::filesystem::exists(path));
        // What a stopped creation left behind must not stand in the way of the next one. After
        // "placed" the file counts as existing and is not replaced.
        EXPECT_EQ(RMX_CreateLCFA(path.c_str(), kLevel1Password, kLevel2Password), whole ? RM_E_EXISTS : 0)
            << errorText();
        EXPECT_EQ(RMX_CheckLCFA(path.c_str()), 0) << errorText();
    }
}

// A create that died leaves its temporary file; the next create in that folder removes it once it has been
// untouched for a minute and no create holds it, and leaves a fresh one or one a running create holds alone.
TEST_F(StoreProcessesTest, TheNextCreationRemovesWhatADeadOneLeftWhenItIsOldAndNotHeld) {
    const std::string folder = std::filesystem::path(pathOf("x")).parent_path();
    const auto leftovers = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().find(".new-") != std::string::npos)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Each creation dies at "written" and leaves one temporary file. The later ones spare the
    // earlier files, which are less than a minute old, so three are expected below.
    for (const char* name : {"old", "fresh", "held"}) {
        const std::string path = pathOf(std::string(name) + ".lcf");
        s_stopAtStage = "written";
        const pid_t child = forkChild([&] {
            RMX_SetCreateHook([](const char* reached) {
                if (std::strcmp(reached, s_stopAtStage) == 0)
                    ::_exit(9);
            });
            return RMX_CreateLCFA(path.c_str(), kLevel1Password, kLevel2Password) == 0 ? 0 : 1;
        });
        ASSERT_EQ(exitStatus(child), 9);
    }
    const std::vector<std::string> left = leftovers();
    ASSERT_EQ(left.size(), 3u);
    // The temporary name is a dot, the target's file name, ".new-" and a further part that is not
    // known beforehand, so the file is found by its beginning.
    const auto named = [&](const char* base) {
        for (const std::string& name : left)
            if (name.rfind(std::string(".") + base + ".lcf.new-", 0) == 0)
                return folder + "/" + name;
        return std::string();
    };
    // Access and modification time are both set back 120 seconds, past the minute, so the test
    // need not wait.
    const struct timeval twoMinutesAgo[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimes(named("old").c_str(), twoMinutesAgo), 0);
    // Made as old as "old", so that only the lock can save it, just as only its age saves "fresh".
    ASSERT_EQ(::utimes(named("held").c_str(), twoMinutesAgo), 0);
    // Held as a running create holds its own.
    const int held = ::open(named("held").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the open file description, so it also stands against another opening
    // of the file within this same process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_EQ(RMX_CreateLCFA(pathOf("next.lcf").c_str(), kLevel1Password, kLevel2Password), 0) << errorText();
    std::vector<std::string> expected = {named("fresh").substr(folder.size() + 1),
                                         named("held").substr(folder.size() + 1)};
    std::sort(expected.begin(), expected.end());
    // The list must match exactly, so the temporary file of the successful creation has to be gone
    // as well.
    EXPECT_EQ(leftovers(), expected);
    ::close(held);
}

// A hot journal that the opening program may not roll back (it may read the file but not write it) is named
// for what it is, with what to do about it.
TEST_F(StoreProcessesTest, AnUnfinishedChangeThatAReaderCannotRollBackIsNamedAsSuch) {
    // Only root may switch the child to another user, and root itself would not be stopped by the
    // file permissions.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to read as another user";
    Channel channel;
    const pid_t writer = forkChild([&] {
        sqlite3* db = nullptr;
        if (sqlite3_open(m_path.c_str(), &db) != SQLITE_OK)
            return 1;
        const char* sql = "PRAGMA cache_size = 5; BEGIN IMMEDIATE;"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                          "INSERT INTO licence(name, record) SELECT 'Spilled ' || i, zeroblob(1724) FROM n;";
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            return 2;
        channel.tellParent('R');
        channel.fromParent();
        return 3;
    });
    ASSERT_EQ(channel.fromChild(), 'R') << "child status " << exitStatus(writer);
    ::kill(writer, SIGKILL);
    ASSERT_EQ(exitStatus(writer), -SIGKILL);
    const std::string journal = m_path + "-journal";
    // The case needs this journal: it marks the change as unfinished and is what the reader finds
    // but may not roll back.
    ASSERT_TRUE(std::filesystem::exists(journal));
    ::chmod(m_path.c_str(), 0644);
    ::chmod(journal.c_str(), 0644);
    ::chmod(std::filesystem::path(m_path).parent_path().c_str(), 0755);

    // Another user, who may read the file but not write it.
    const pid_t reader = forkChild([&] {
        // The group goes first, because after giving up root the process may no longer change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            return 10;
        HLCF handle = 0;
        if (RMX_OpenLCFReadOnlyA(m_path.c_str(), &handle) == 0)
            return 11;
        // The message exists only in the child's memory, so it is checked there and only the
        // verdict comes back as the exit status.
        const std::string text = errorText();
        return text.find("a change left unfinished by a program that died; open the file with write access once "
                         "to roll it back") != std::string::npos
                   ? 0
                   : 12;
    });
    EXPECT_EQ(exitStatus(reader), 0);
    HLCF handle = 0;
    // This process runs as root and may write the file, so here even a read-only open can roll the
    // change back.
    ASSERT_EQ(RMX_OpenLCFReadOnlyA(m_path.c_str(), &handle), 0) << errorText() << " (with write access it rolls back)";
    EXPECT_EQ(licences(handle), std::vector<std::string>{"Base"});
    RM_CloseLCF(handle);
}

TEST_F(StoreLockTest, ARefusedChangeLeavesTheWriteLockAsItWas) {
    const std::string infobase = newInfobaseFile("handbook.nfo", "Handbook");
    NFOID id{};
    {
        // Commits the starting state through a handle of its own and closes it, so the handle
        // under test begins without any change.
        const HLCF handle = openAsAdmin(m_path);
        ASSERT_EQ(RM_AddInfobaseA(handle, "Base", infobase.c_str(), kInfobasePassword, &id), 0) << errorText();
        ASSERT_EQ(RM_AddUserA(handle, "Base", "alice"), 0) << errorText();
        ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
        RM_CloseLCF(handle);
    }
    const HLCF handle = openAsAdmin(m_path);
    NFOID unused{};
    const RMLICENSEA base = licenceRecord("Base");
    const RMLICENSEA nowhere = licenceRecord("Nowhere");
    // The change is a function because each refusal is provoked twice, first without and then with
    // a change pending on the handle.
    struct Refusal {
        const char* what;
        std::function<int()> change;
        int expected;
    } const refusals[] = {
        {"a user already on the licence", [&] { return RM_AddUserA(handle, "Base", "alice"); }, RM_E_EXISTS},
        {"a user not on the licence", [&] { return RM_RemoveUserA(handle, "Base", "zoe"); }, RM_E_NOTFOUND},
        {"a user for a licence that does not exist", [&] { return RM_AddUserA(handle, "Nowhere", "zoe"); },
         RM_E_NOTFOUND},
        {"a licence that exists", [&] { return RM_CreateLicenseA(handle, &base); }, RM_E_EXISTS},
        {"a licence rewritten that does not exist", [&] { return RM_WriteLicenseA(handle, &nowhere); }, RM_E_NOTFOUND},
        {"a licence removed that does not exist", [&] { return RM_RemoveLicenseA(handle, "Nowhere"); }, RM_E_NOTFOUND},
        {"an infobase already on the licence",
         [&] { return RM_AddInfobaseA(handle, "Base", infobase.c_str(), kInfobasePassword, &unused); }, RM_E_EXISTS},
        {"an infobase copied from a licence without it",
         [&] { return RM_CopyLicenseInfobasesA(handle, "Base", "Nowhere", &id); }, RM_E_NOTFOUND},
    };
    // Holding no change, the file stays free for the other program after each refusal.
    int written = 0;
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.change(), r.expected) << errorText();
        // The other program could not save its licence if the refused change had kept the write
        // lock.
        EXPECT_EQ(otherProgramWrites(), 'O');
        ++written;
    }
    // Holding a change, it keeps the lock through a refusal, and the change itself stays.
    ASSERT_EQ(RM_AddUserA(handle, "Base", "bob"), 0) << errorText();
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.change(), r.expected) << errorText();
        // The lock was taken by adding bob, and a refusal must not release it with its own
        // cleanup.
        EXPECT_EQ(otherProgramWrites(), 'B');
    }
    ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
    EXPECT_EQ(licenceUsers(handle, "Base"), (std::vector<std::string>{"alice", "bob"}));
    // The eight refusals of the first round each let one licence be saved and those of the second
    // none, which makes nine with "Base".
    EXPECT_EQ(licences(handle).size(), 1u + written);
    RM_CloseLCF(handle);
}
