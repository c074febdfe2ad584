// One write transaction per open file: changes are seen at once by their own handle, reach the file only
// through the commit, and a commit that meets a reader keeps them for another try.
#include "faulty_vfs.h"
#include "store_test_support.h"

#include <filesystem>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace storetest;

// Checks what a handle sees, what reaches the file and what other connections are held up by,
// before, during and after a commit. Each test starts from a fresh control file without licences
// and makes changes through store handles. Second handles show what was really saved, and plain
// SQLite connections hold or probe the file's locks from outside. The last two tests make the disk
// fail through faultyvfs and clear the fault again before they look at the file.
class StoreTransactionTest : public StoreTest {
protected:
    // The base comes first: making the control file needs the initialised store and the temporary
    // directory.
    void SetUp() override {
        StoreTest::SetUp();
        m_path = newControlFile();
    }
    // Path of the test's control file. No handle is open on it when a test begins.
    std::string m_path;
};

// The first session is committed and the second is closed without a commit; a new handle then has
// to find exactly the first.
TEST_F(StoreTransactionTest, CommittedChangesStayAndUncommittedOnesAreDiscarded) {
    HLCF handle = openAsAdmin(m_path);
    ASSERT_EQ(createLicence(handle, "Kept"), 0) << errorText();
    ASSERT_EQ(RM_AddUserA(handle, "Kept", "alice"), 0) << errorText();
    EXPECT_EQ(licenceUsers(handle, "Kept"), std::vector<std::string>{"alice"}) << "own changes are seen at once";
    ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
    // A commit without an open transaction is a success, so callers need not track whether
    // anything changed.
    ASSERT_EQ(RM_CommitLCF(handle), 0) << "nothing left to commit";

    ASSERT_EQ(createLicence(handle, "Dropped"), 0) << errorText();
    // The dropped session removes something as well as adding something, so closing has to bring
    // alice back and not just leave out a licence.
    ASSERT_EQ(RM_RemoveUserA(handle, "Kept", "alice"), 0) << errorText();
    // Licences are listed in the order they were made: sorted by name, Dropped would come first.
    EXPECT_EQ(licences(handle), (std::vector<std::string>{"Kept", "Dropped"}));
    ASSERT_EQ(RM_CloseLCF(handle), 0);

    // Reading needs no login, so a plain open is enough to see what the file holds.
    handle = open(m_path);
    EXPECT_EQ(licences(handle), std::vector<std::string>{"Kept"});
    EXPECT_EQ(licenceUsers(handle, "Kept"), std::vector<std::string>{"alice"});
}

// The commit is tried twice with the same changes: once against a reader, once after the reader
// has gone.
TEST_F(StoreTransactionTest, ACommitBlockedByAReaderFailsAndKeepsTheChanges) {
    const HLCF handle = openAsAdmin(m_path);
    ASSERT_EQ(createLicence(handle, "Waiting"), 0) << errorText();

    // Another connection in the middle of a read holds the file against the commit.
    sqlite3* reader = nullptr;
    // A plain SQLite connection, so that the lock does not depend on how the store itself reads.
    ASSERT_EQ(sqlite3_open_v2(m_path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // BEGIN alone takes no lock. The SELECT takes the shared lock, and the open transaction keeps
    // it after the SELECT has finished.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM licence;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(RM_CommitLCF(handle), RM_E_BUSY);
    EXPECT_NE(errorText().find("could not be saved"), std::string::npos) << errorText();
    EXPECT_NE(errorText().find(m_path), std::string::npos) << errorText();
    // Ends the read and with it the shared lock; without this the second commit would be busy too.
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);

    // Asked before the retry, to show that the failed commit did not roll the transaction back.
    EXPECT_EQ(licences(handle), std::vector<std::string>{"Waiting"});
    ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
    RM_CloseLCF(handle);
    EXPECT_EQ(licences(open(m_path)), std::vector<std::string>{"Waiting"});
}

// A program can poll this number to learn that someone else has saved, without being woken by its
// own commits.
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
    // The other handle's open transaction must not show in the number, or a watcher would read
    // again and find nothing new.
    EXPECT_EQ(version(watcher), start) << "not yet committed";
    ASSERT_EQ(RM_CommitLCF(other), 0) << errorText();
    const uint32_t afterOther = version(watcher);
    // Only a difference is asked for; nothing here relies on the number growing.
    EXPECT_NE(afterOther, start);
    RM_CloseLCF(other);

    // The other handle has committed and closed, so the watcher can take the write lock.
    ASSERT_EQ(createLicence(watcher, "Own"), 0) << errorText();
    ASSERT_EQ(RM_CommitLCF(watcher), 0) << errorText();
    EXPECT_EQ(version(watcher), afterOther) << "its own commit is no news to the handle";
    EXPECT_EQ(RMX_GetLCFDataVersion(watcher, nullptr), RM_E_ARGUMENT);
    // Both arguments are bad here, and the answer shows that the handle is checked before the
    // pointer.
    EXPECT_EQ(RMX_GetLCFDataVersion(watcher + 100, nullptr), RM_E_NOTFOUND);
}

// Begin and End calls nest and are counted. The count alone locks nothing: the first walk inside a
// reading takes the file, and the End that brings the count to zero lets it go.
TEST_F(StoreTransactionTest, AReadingHoldsTheFileFromItsFirstWalkUntilItEndsOrAWalkFails) {
    {
        const HLCF admin = openAsAdmin(m_path);
        ASSERT_EQ(createLicence(admin, "Sales"), 0) << errorText();
        ASSERT_EQ(RM_AddUserA(admin, "Sales", "alice"), 0) << errorText();
        ASSERT_EQ(RM_CommitLCF(admin), 0) << errorText();
        RM_CloseLCF(admin);
    }
    // Whether another program could take the file for a commit right now.
    auto heldAgainstWriters = [&] {
        sqlite3* writer = nullptr;
        EXPECT_EQ(sqlite3_open_v2(m_path.c_str(), &writer, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        const int rc = sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        // Gives the file back if the lock was obtained. If BEGIN failed there is nothing to roll
        // back, and the error of this statement is ignored.
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
        // Any other code means the probe itself failed; without this check it would pass for a
        // file that is not held.
        EXPECT_TRUE(rc == SQLITE_OK || rc == SQLITE_BUSY) << rc;
        return rc == SQLITE_BUSY;
    };
    enum Step { Begin, End, Walk, FailedWalk };
    // The member held says whether the file has to be locked after the last step, with the handle
    // still open.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool held;
    };
    // Begin, Begin, Walk, End leaves a count of 1, so the file stays held; one more End frees it.
    // A failed walk frees the file but does not end the reading: in the last case the next Walk
    // holds it again without a new Begin.
    const Case cases[] = {
        {"walks without a reading", {Walk, Walk}, false},
        {"a reading before its first walk", {Begin}, false},
        {"a reading after a walk", {Begin, Walk, Walk}, true},
        {"a reading that ended", {Begin, Walk, End}, false},
        {"an inner reading that ended", {Begin, Begin, Walk, End}, true},
        {"both nested readings ended", {Begin, Begin, Walk, End, End}, false},
        {"a failed walk", {Begin, Walk, FailedWalk}, false},
        {"a walk after a failed one", {Begin, Walk, FailedWalk, Walk}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a handle of its own, so no count of readings carries over.
        const HLCF handle = open(m_path);
        for (Step step : c.steps) {
            switch (step) {
            case Begin:
                ASSERT_EQ(RMX_BeginReadLCF(handle), 0) << errorText();
                break;
            case End:
                ASSERT_EQ(RMX_EndReadLCF(handle), 0) << errorText();
                break;
            case Walk:
                ASSERT_EQ(licenceUsers(handle, "Sales"), std::vector<std::string>{"alice"});
                break;
            case FailedWalk:
                // The walk names a licence that does not exist. Letting go of the file afterwards
                // must not replace the error text that explains the failure.
                ASSERT_TRUE(licenceUsers(handle, "Nowhere").empty());
                ASSERT_NE(errorText().find("Nowhere"), std::string::npos) << "its error stays for the caller";
                break;
            }
        }
        EXPECT_EQ(heldAgainstWriters(), c.held);
        RM_CloseLCF(handle);
        // Matters for the cases that end inside a reading: a handle closed without its End must
        // not keep writers out.
        EXPECT_FALSE(heldAgainstWriters()) << "closing the file ends its reading";
    }
}

TEST_F(StoreTransactionTest, AChangeInsideAReadingTakesTheWriteTransaction) {
    const HLCF handle = openAsAdmin(m_path);
    EXPECT_EQ(RMX_EndReadLCF(handle), RM_E_ARGUMENT) << "no reading was begun";
    ASSERT_EQ(createLicence(handle, "Sales"), 0) << errorText();
    ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();

    ASSERT_EQ(RMX_BeginReadLCF(handle), 0) << errorText();
    // Finds no users, but succeeds and so starts the read transaction that the next call has to
    // turn into a write transaction.
    EXPECT_TRUE(licenceUsers(handle, "Sales").empty());
    ASSERT_EQ(RM_AddUserA(handle, "Sales", "alice"), 0) << errorText();
    EXPECT_EQ(licenceUsers(handle, "Sales"), std::vector<std::string>{"alice"});
    // Commits while the reading is still counted. That the End below succeeds shows that the
    // commit did not end the reading.
    ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
    EXPECT_EQ(licenceUsers(handle, "Sales"), std::vector<std::string>{"alice"}) << "the reading goes on after it";
    ASSERT_EQ(RMX_EndReadLCF(handle), 0) << errorText();
    RM_CloseLCF(handle);
    EXPECT_EQ(licenceUsers(open(m_path), "Sales"), std::vector<std::string>{"alice"});
}

// The check made when the file is opened is not enough, because SQLite looks for these companion
// files again later. The handle is therefore open and idle when each one is planted, and every way
// into a transaction is tried.
TEST_F(StoreTransactionTest, ACompanionPlantedAfterTheOpenIsRefusedBeforeAnyTransaction) {
    const HLCF handle = openAsAdmin(m_path);
    ASSERT_EQ(createLicence(handle, "Sales"), 0) << errorText();
    ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
    // The plant functions return nothing, which allows ASSERT inside them; a failure there leaves
    // only the function and not the test.
    struct Case {
        const char* what;
        const char* suffix;
        std::function<void(const std::string&)> plant;
    } const cases[] = {
        {"a FIFO as the journal", "-journal", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a directory as the journal", "-journal",
         [](const std::string& p) { ASSERT_TRUE(std::filesystem::create_directory(p)); }},
        {"a FIFO as the write-ahead log", "-wal",
         [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string companion = m_path + c.suffix;
        c.plant(companion);
        // A store that opened the FIFO would wait for a writer for ever: the alarm ends such a test.
        ::alarm(60);
        EXPECT_EQ(RM_AddUserA(handle, "Sales", "alice"), RM_E_FORMAT);
        EXPECT_NE(errorText().find(companion + " is not a regular file"), std::string::npos) << errorText();
        // Beginning a reading succeeds even now, since it does not touch the file yet. The refusal
        // comes with the first walk.
        ASSERT_EQ(RMX_BeginReadLCF(handle), 0) << errorText();
        EXPECT_TRUE(licenceUsers(handle, "Sales").empty());
        EXPECT_NE(errorText().find(companion + " is not a regular file"), std::string::npos) << errorText();
        ASSERT_EQ(RMX_EndReadLCF(handle), 0) << errorText();
        // Reads outside a reading are transactions of their own.
        EXPECT_TRUE(licences(handle).empty());
        EXPECT_NE(errorText().find(companion + " is not a regular file"), std::string::npos) << errorText();
        RMLICENSEA record = licenceRecord("Sales");
        EXPECT_EQ(RM_ReadLicenseA(handle, "Sales", &record), RM_E_FORMAT);
        // A login reads the file as well and is refused. The earlier login has to survive this,
        // since the change below is made without a new one.
        EXPECT_EQ(RM_LCFLoginA(handle, 2, kLevel2Password), RM_E_FORMAT);
        ::alarm(0);
        // Removes a FIFO as well as an empty directory.
        std::filesystem::remove(companion);
        // The same handle works again as soon as the companion is gone, without being reopened.
        ASSERT_EQ(RM_AddUserA(handle, "Sales", "alice"), 0) << errorText();
        // Otherwise the next case would find alice already in the licence when it adds her.
        ASSERT_EQ(RM_RemoveUserA(handle, "Sales", "alice"), 0) << errorText();
        // Leaves no transaction open, so the next case again starts with an idle handle.
        ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
    }
    RM_CloseLCF(handle);
}

// The disk fails during the commit. A full disk is met before SQLite writes anything, so the changes stay for
// another try; a write error inside the commit costs SQLite the transaction, and the store says so every time
// it is asked to commit, never reporting success for what it did not write.
TEST_F(StoreTransactionTest, ACommitThatCannotWriteKeepsTheChangesOrSaysTheyAreLost) {
    // The fault is not tied to a handle. Clearing it in a destructor keeps it from reaching
    // TearDown and later tests when an ASSERT leaves the test early.
    struct Reset {
        ~Reset() { faultyvfs::SetFault(faultyvfs::Fault::None); }
    } reset;
    faultyvfs::SetFault(faultyvfs::Fault::None);
    const HLCF handle = openAsAdmin(m_path);
    auto addMany = [&](const std::string& prefix) {
        // Enough to make the file grow at the commit.
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(createLicence(handle, prefix + std::to_string(i)), 0) << errorText();
    };

    addMany("Full ");
    // Set only after the changes were made, so that the commit is the first call to meet it.
    faultyvfs::SetFault(faultyvfs::Fault::DiskFull);
    EXPECT_EQ(RM_CommitLCF(handle), RM_E_IO);
    EXPECT_NE(errorText().find("the disk may be full"), std::string::npos) << errorText();
    EXPECT_NE(errorText().find("They are kept, so saving can be tried again"), std::string::npos) << errorText();
    EXPECT_EQ(licences(handle).size(), 40u) << "the changes are still there";
    faultyvfs::SetFault(faultyvfs::Fault::None);
    ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
    // Read through a new handle, which sees only what is in the file.
    EXPECT_EQ(licences(open(m_path)).size(), 40u) << "room was made, and the retry saved them";

    // A change that needs no new page of the file still needs one of the journal at the commit (the file's
    // first page, whose change counter the commit writes): that room is taken first as well.
    ASSERT_EQ(RM_AddUserA(handle, "Full 1", "alice"), 0) << errorText();
    faultyvfs::SetFault(faultyvfs::Fault::DiskFull);
    EXPECT_EQ(RM_CommitLCF(handle), RM_E_IO);
    EXPECT_NE(errorText().find("They are kept, so saving can be tried again"), std::string::npos) << errorText();
    faultyvfs::SetFault(faultyvfs::Fault::None);
    ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
    EXPECT_EQ(licenceUsers(open(m_path), "Full 1"), std::vector<std::string>{"alice"}) << "the retry saved it";

    // This removal belongs to the changes that get lost. Had they been saved, the file would hold
    // 39 + 40 = 79 licences; the checks below expect 40, with Full 0 in first place again.
    ASSERT_EQ(RM_RemoveLicenseA(handle, "Full 0"), 0) << errorText();
    addMany("Broken ");
    faultyvfs::SetFault(faultyvfs::Fault::WriteError);
    EXPECT_EQ(RM_CommitLCF(handle), RM_E_LOST);
    EXPECT_NE(errorText().find("are lost"), std::string::npos) << errorText();
    faultyvfs::SetFault(faultyvfs::Fault::None);
    // The fault is gone and nothing is left to commit, yet the answer must not be success: a
    // caller that simply retries would believe its changes were saved.
    EXPECT_EQ(RM_CommitLCF(handle), RM_E_LOST) << "nothing of them was written";
    EXPECT_NE(errorText().find("are lost"), std::string::npos) << errorText();
    // Asked once more, because reporting the loss must not clear it.
    EXPECT_EQ(RM_CommitLCF(handle), RM_E_LOST);
    const HLCF reader = open(m_path);
    EXPECT_EQ(licences(reader).size(), 40u) << "the file is as the last commit left it";
    EXPECT_EQ(licences(reader).front(), "Full 0");
    RM_CloseLCF(reader);

    // A change after the loss begins a new session, which saves as usual.
    ASSERT_EQ(createLicence(handle, "After"), 0) << errorText();
    ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
    RM_CloseLCF(handle);
    const std::vector<std::string> saved = licences(open(m_path));
    // The 40 licences of the last good commit and After; none of the lost ones came back with the
    // new session.
    EXPECT_EQ(saved.size(), 41u);
    EXPECT_EQ(saved.back(), "After");
    EXPECT_EQ(RMX_CheckLCFA(m_path.c_str()), 0) << errorText();
}

// A lock, a journal write or a sync fails under a change or its commit. Nothing done yet is refused plainly and
// loses nothing; where SQLite gave up a transaction that held changes, the call that met it and every commit
// after it say that they are lost, never success; the file keeps its last commit, and the next change saves.
TEST_F(StoreTransactionTest, ALockJournalOrSyncThatFailsLosesNothingSilently) {
    // Clears the fault on every way out of the test, as a failed ASSERT may leave it in the middle
    // of a case.
    struct Reset {
        ~Reset() { faultyvfs::SetFault(faultyvfs::Fault::None); }
    } reset;
    faultyvfs::SetFault(faultyvfs::Fault::None);
    // Tells which call meets the fault. At FirstChange the transaction holds nothing yet, at
    // LaterChange it holds the licence One, and at Commit also the user alice.
    enum When { FirstChange, LaterChange, Commit };
    struct Case {
        const char* what;
        faultyvfs::Fault fault;
        When when;
        int expected;
        const char* textPart;
    };
    // The same fault gives different results depending on what was at stake: a journal write error
    // at the first change is a plain RM_E_IO, but at the later change it costs the licence One and
    // gives RM_E_LOST.
    const Case cases[] = {
        {"the write lock is refused", faultyvfs::Fault::LockError, FirstChange, RM_E_IO,
         "could not be read or written"},
        {"the journal cannot be begun", faultyvfs::Fault::JournalWriteError, FirstChange, RM_E_IO,
         "could not be read or written"},
        {"the journal cannot grow", faultyvfs::Fault::JournalWriteError, LaterChange, RM_E_LOST, "are lost"},
        {"the commit's lock is refused", faultyvfs::Fault::LockError, Commit, RM_E_LOST, "are lost"},
        {"a sync fails in the commit", faultyvfs::Fault::SyncError, Commit, RM_E_LOST, "are lost"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case has its own file, fault0.lcf, fault1.lcf and so on, so damage from one case
        // cannot show up in another.
        const std::string path = newControlFile("fault" + std::to_string(n++) + ".lcf");
        const HLCF handle = openAsAdmin(path);
        ASSERT_EQ(createLicence(handle, "Sales"), 0) << errorText();
        // Sales is the last good commit that the file has to fall back to.
        ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();

        if (c.when == FirstChange)
            faultyvfs::SetFault(c.fault);
        const int rcFirst = createLicence(handle, "One");
        if (c.when == LaterChange)
            faultyvfs::SetFault(c.fault);
        // Left out when the first change was the one to fail: another call could succeed or
        // replace the error text that is checked below.
        const int rcLater = c.when == FirstChange ? RM_OK : RM_AddUserA(handle, "Sales", "alice");
        if (c.when == Commit)
            faultyvfs::SetFault(c.fault);
        // The commit runs only in the Commit cases. In the others the result was taken earlier,
        // and no store call has come between it and the checks of its text.
        const int rc = c.when == FirstChange ? rcFirst : c.when == LaterChange ? rcLater : RM_CommitLCF(handle);
        EXPECT_EQ(rc, c.expected);
        EXPECT_NE(errorText().find(c.textPart), std::string::npos) << errorText();
        EXPECT_NE(errorText().find(path), std::string::npos) << errorText();
        faultyvfs::SetFault(faultyvfs::Fault::None);
        if (c.expected == RM_E_LOST) {
            EXPECT_EQ(RM_CommitLCF(handle), RM_E_LOST) << "nothing of them was written";
        } else {
            // A refused first change leaves no transaction behind, so this is an empty commit and
            // succeeds.
            EXPECT_EQ(RM_CommitLCF(handle), 0) << "nothing was changed, nothing is lost";
        }
        {
            const HLCF reader = open(path);
            // Neither One nor, in the next check, alice may have reached the file, whichever call
            // failed.
            EXPECT_EQ(licences(reader), std::vector<std::string>{"Sales"}) << "the file keeps its last commit";
            EXPECT_TRUE(licenceUsers(reader, "Sales").empty());
            RM_CloseLCF(reader);
        }
        // Made through the same handle without a new login, which shows that the handle outlives
        // the failure, and that a new change ends the state in which commits report a loss.
        ASSERT_EQ(createLicence(handle, "After"), 0) << errorText();
        ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
        RM_CloseLCF(handle);
        EXPECT_EQ(licences(open(path)), (std::vector<std::string>{"Sales", "After"}));
        // After a fault and a later save, the store's own check still has to accept the file.
        EXPECT_EQ(RMX_CheckLCFA(path.c_str()), 0) << errorText();
    }
}
