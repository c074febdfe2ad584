// Steps of a session: each change done, undone and redone leaves the file as the change alone (or no change)
// would; undo and redo need the change's login; the lock goes when no step is held and a redo takes it again;
// one writing commit per session.
#include "faulty_vfs.h"
#include "rmsteps.h"
#include "store_test_support.h"

#include <filesystem>
#include <functional>
#include <sqlite3.h>

using namespace storetest;

namespace {

// Every row of the file, in a fixed order, as text. A verifier is salted afresh at each hashing: between two
// sessions that each set a password, only whether a level's verifier changed can be compared.
std::string fileRows(const std::string& path, const std::string& base = {}) {
    // Opened on a connection of its own and read-only, so it sees committed rows only and cannot
    // alter the file being compared.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Without a base the file is attached to itself, and each verifier then equals its own
    // counterpart. With a base, a level's row ends in 1 where the verifier is unchanged and in 0
    // where it differs.
    const std::string attach = "ATTACH '" + (base.empty() ? path : base) + "' AS base";
    sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
    std::string rows;
    for (const char* sql :
         {"SELECT level, password_hash = (SELECT password_hash FROM base.access_level AS b WHERE b.level = "
          "access_level.level) FROM access_level ORDER BY level",
          "SELECT id, name, hex(record) FROM licence ORDER BY id",
          "SELECT licence_id, user_name FROM licence_user ORDER BY 1, 2",
          "SELECT licence_id, hex(identity), title, path FROM licence_infobase ORDER BY 1, 2"}) {
        // The callback runs once per row. It captures nothing, as SQLite takes a plain function
        // pointer, so the output string travels through the context argument.
        sqlite3_exec(
            db, sql,
            [](void* context, int columns, char** values, char**) {
                auto* out = static_cast<std::string*>(context);
                for (int i = 0; i < columns; ++i)
                    *out += std::string(values[i] ? values[i] : "NULL") + "|";
                *out += "\n";
                // Any other value would make SQLite stop the query and cut the listing short.
                return 0;
            },
            &rows, nullptr);
        // Marks the end of each query's rows, so that an empty table still shows and rows of
        // neighbouring tables cannot run together.
        rows += "--\n";
    }
    sqlite3_close(db);
    return rows;
}

// True when another connection can take the file's write lock now.
bool lockFree(const std::string& path) {
    // BEGIN IMMEDIATE asks for the write lock at once instead of at the first write, and fails
    // while another connection holds it. When it succeeds, the ROLLBACK gives the lock back, so
    // the probe leaves neither a change nor a lock behind.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const bool free = sqlite3_exec(db, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return free;
}

// Global because the commit hook is a plain function without a context argument. A test must set
// it to zero before it counts.
int s_commits = 0;
void countCommit(const char*) {
    ++s_commits;
}

// The size is filled in before the call, with all other members zero. A failed call is reported
// but does not end the test, and the caller then sees whatever the structure holds.
RMXSTEPS stepsOf(HLCF handle) {
    RMXSTEPS steps{};
    steps.dwSize = sizeof steps;
    EXPECT_EQ(RMX_GetLCFSteps(handle, &steps), 0) << errorText();
    return steps;
}

} // namespace

class StoreStepsTest : public StoreTest {
protected:
    // Builds the starting file: Payroll with two users and no infobase, Sales with one infobase
    // and no users. The cases rely on this split, for instance to add a user to Sales or copy its
    // infobase to Payroll's side. It is committed and closed so that the file can be copied and
    // opened afresh.
    void SetUp() override {
        StoreTest::SetUp();
        m_base = newControlFile("base.lcf");
        m_nfo = newInfobaseFile("a.nfo", "Accounts");
        const HLCF handle = openAsAdmin(m_base);
        ASSERT_EQ(createLicence(handle, "Payroll"), 0) << errorText();
        ASSERT_EQ(createLicence(handle, "Sales"), 0) << errorText();
        for (const char* user : {"Anna Berg", "Ben Ott"})
            ASSERT_EQ(RM_AddUserA(handle, "Payroll", user), 0) << errorText();
        NFOID id{};
        ASSERT_EQ(RM_AddInfobaseA(handle, "Sales", m_nfo.c_str(), kInfobasePassword, &id), 0) << errorText();
        // Kept because copying or detaching an infobase names it by this identity.
        m_id = id;
        ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
        RM_CloseLCF(handle);
    }

    std::string copyOfBase(const std::string& name) {
        const std::string path = pathOf(name);
        // copy_file throws when the target exists, so a name can be used only once within a test.
        std::filesystem::copy_file(m_base, path);
        return path;
    }

    // Opens a copy, does the change as one step, then `after` (undo, redo...), and closes with the commit.
    std::string run(const std::string& name, const std::function<int(HLCF)>& change,
                    const std::function<void(HLCF, const std::string&)>& after) {
        const std::string path = copyOfBase(name);
        const HLCF handle = openAsAdmin(path);
        EXPECT_EQ(RMX_BeginStepLCF(handle), 0) << errorText();
        EXPECT_EQ(change(handle), 0) << errorText();
        int kept = 0;
        EXPECT_EQ(RMX_EndStepLCF(handle, &kept), 0) << errorText();
        // The change must count as a step; otherwise the undo in `after` would have nothing to
        // work on.
        EXPECT_EQ(kept, 1);
        after(handle, path);
        // Commits even when `after` has undone the only step, so a commit with nothing left to
        // save must succeed too.
        EXPECT_EQ(RM_CommitLCF(handle), 0) << errorText();
        RM_CloseLCF(handle);
        // Read after the close and against the base, so that password changes show as a difference
        // from the starting file.
        return fileRows(path, m_base);
    }

    std::string m_base;
    std::string m_nfo;
    NFOID m_id{};
};

// Each change runs on three copies of the base: once alone, once undone, once undone and redone.
// Comparing the resulting files finds leftovers that a check of single rows would miss, such as a
// changed row id or a lost member.
TEST_F(StoreStepsTest, EachChangeUndoneLeavesTheFileAsBeforeAndRedoneAsTheChangeAlone) {
    struct Case {
        const char* name;
        std::function<int(HLCF)> change;
    };
    // The rewrite case holds this record by reference, so it must live as long as the list of
    // cases.
    const RMLICENSEA rewritten = licenceRecord("Payroll", "Acme Ltd");
    const std::vector<Case> cases = {
        {"attach user", [](HLCF h) { return RM_AddUserA(h, "Sales", "Anna Berg"); }},
        {"detach user", [](HLCF h) { return RM_RemoveUserA(h, "Payroll", "Ben Ott"); }},
        {"move users",
         [](HLCF h) {
             // Four calls in a single step, so one undo must take back all of them. A failed add
             // is turned into 1, which the caller sees as an error, and a failed removal returns
             // its own code.
             for (const char* user : {"Anna Berg", "Ben Ott"})
                 if (int rc = RM_AddUserA(h, "Sales", user) ? 1 : RM_RemoveUserA(h, "Payroll", user))
                     return rc;
             return 0;
         }},
        {"new licence with guest",
         [](HLCF h) { return createLicence(h, "Stock") ? 1 : RM_AddUserA(h, "Stock", "Guest"); }},
        {"delete licence with members", [](HLCF h) { return RM_RemoveLicenseA(h, "Payroll"); }},
        {"rewrite licence", [&](HLCF h) { return RM_WriteLicenseA(h, &rewritten); }},
        {"add infobase",
         [&](HLCF h) {
             NFOID id{};
             return RM_AddInfobaseA(h, "Payroll", m_nfo.c_str(), kInfobasePassword, &id);
         }},
        {"copy infobase", [&](HLCF h) { return RM_CopyLicenseInfobasesA(h, "Payroll", "Sales", &m_id); }},
        {"detach infobase", [&](HLCF h) { return RM_RemoveInfobaseA(h, "Sales", &m_id); }},
        {"level-2 password", [](HLCF h) { return RM_SetLCFPasswordA(h, 2, kLevel2Password, "new secret"); }},
    };
    // Comparing the base with itself gives the value for unchanged verifiers, which is what an
    // undone password change must show again.
    const std::string before = fileRows(m_base, m_base);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tag = std::to_string(n++);
        const std::string done = run("do" + tag, c.change, [](HLCF, const std::string&) {});
        // A change that left no trace in the listing would make the comparison after the undo pass
        // without proving anything.
        ASSERT_NE(done, before);
        const std::string undone = run("undo" + tag, c.change, [](HLCF h, const std::string& path) {
            // Checked before the undo: the step is still held, so the session must still own the
            // write lock.
            EXPECT_FALSE(lockFree(path));
            EXPECT_EQ(RMX_UndoLCF(h, nullptr, 0), 0) << errorText();
            const RMXSTEPS steps = stepsOf(h);
            EXPECT_EQ(steps.dwUndo, 0u);
            EXPECT_EQ(steps.dwRedo, 1u);
            EXPECT_EQ(steps.dwLocked, 0u) << "no step held: the lock is released";
            EXPECT_TRUE(lockFree(path));
        });
        EXPECT_EQ(undone, before);
        const std::string redone = run("redo" + tag, c.change, [](HLCF h, const std::string&) {
            EXPECT_EQ(RMX_UndoLCF(h, nullptr, 0), 0) << errorText();
            EXPECT_EQ(RMX_RedoLCF(h, nullptr, 0), 0) << errorText();
            EXPECT_EQ(stepsOf(h).dwLocked, 1u);
        });
        // For the password case the two verifiers have different salts, yet both listings show 0
        // for level 2, so they compare equal. The logins after the loop check the password itself.
        EXPECT_EQ(redone, done);
    }
    // The password case was the last: undone, the old password holds; redone, the new one.
    const std::string last = std::to_string(n - 1);
    // Ten cases leave n at 10, so this opens the copy "undo9". The password case must stay last in
    // the list, or these logins would test the wrong files.
    HLCF handle = open(pathOf("undo" + last));
    EXPECT_EQ(RM_LCFLoginA(handle, 2, kLevel2Password), 0) << errorText();
    RM_CloseLCF(handle);
    handle = open(pathOf("redo" + last));
    EXPECT_EQ(RM_LCFLoginA(handle, 2, "new secret"), 0) << errorText();
    RM_CloseLCF(handle);
}

TEST_F(StoreStepsTest, StepsUndoInOrderNameTheirRowsAndANewStepDropsTheRedoSteps) {
    const HLCF handle = openAsAdmin(m_base);
    // An ASSERT inside the lambda leaves only the lambda, not the test, so the test goes on after
    // a failed begin or end.
    auto step = [&](const std::function<int()>& change) {
        ASSERT_EQ(RMX_BeginStepLCF(handle), 0) << errorText();
        EXPECT_EQ(change(), 0) << errorText();
        ASSERT_EQ(RMX_EndStepLCF(handle, nullptr), 0) << errorText();
    };
    step([&] { return RM_RemoveLicenseA(handle, "Payroll"); });
    step([&] { return RM_AddUserA(handle, "Sales", "Cleo Dahl"); });
    // A refused change is no step.
    ASSERT_EQ(RMX_BeginStepLCF(handle), 0);
    EXPECT_EQ(RM_AddUserA(handle, "Sales", "Cleo Dahl"), RM_E_EXISTS);
    // Starts at 1 so that the 0 checked below must have been written by the call.
    int kept = 1;
    ASSERT_EQ(RMX_EndStepLCF(handle, &kept), 0);
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(stepsOf(handle).dwUndo, 2u);

    struct Seen {
        int change, row;
        std::string licence, user;
    };
    std::vector<Seen> seen;
    // The callback's context is a long, so the vector's address is cast to it and back. The texts
    // are copied into strings, so the checks do not depend on the pointers after the callback
    // returns.
    auto collect = [](long context, const RMXSTEPCHANGEA* c) {
        reinterpret_cast<std::vector<Seen>*>(context)->push_back({c->nChange, c->nRow, c->pszLicense, c->pszUser});
        return 1;
    };
    // The last step goes first. Undoing an added user is reported as what happens to the file now,
    // a delete, not as the insert first made.
    ASSERT_EQ(RMX_UndoLCF(handle, collect, reinterpret_cast<long>(&seen)), 0) << errorText();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].change, RMXCHANGE_DELETE);
    EXPECT_EQ(seen[0].licence, "Sales");
    EXPECT_EQ(seen[0].user, "Cleo Dahl");

    seen.clear();
    ASSERT_EQ(RMX_UndoLCF(handle, collect, reinterpret_cast<long>(&seen)), 0) << errorText();
    // The licence comes back with its two users, every row naming it.
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.change, RMXCHANGE_INSERT);
        EXPECT_EQ(s.licence, "Payroll");
    }
    EXPECT_EQ(licenceUsers(handle, "Payroll"), (std::vector<std::string>{"Anna Berg", "Ben Ott"}));
    EXPECT_EQ(RMX_UndoLCF(handle, nullptr, 0), RM_E_NOTFOUND);

    // Redo runs in the order of the first doing: the removal of Payroll comes back before Cleo
    // Dahl, whose step stays to be redone.
    ASSERT_EQ(RMX_RedoLCF(handle, nullptr, 0), 0) << errorText();
    EXPECT_EQ(licences(handle), std::vector<std::string>{"Sales"});
    step([&] { return RM_AddUserA(handle, "Sales", "Dora Eck"); });
    // The redone removal and the new step make two to undo. The step for Cleo Dahl was still
    // waiting to be redone and is the one dropped.
    const RMXSTEPS steps = stepsOf(handle);
    EXPECT_EQ(steps.dwUndo, 2u);
    EXPECT_EQ(steps.dwRedo, 0u) << "a new step drops the redo steps";
    RM_CloseLCF(handle);
}

TEST_F(StoreStepsTest, UndoNeedsTheChangesLoginAndARefusalChangesNothing) {
    const HLCF handle = openAsAdmin(m_base);
    ASSERT_EQ(RMX_BeginStepLCF(handle), 0);
    ASSERT_EQ(RM_AddUserA(handle, "Sales", "Cleo Dahl"), 0) << errorText();
    ASSERT_EQ(RMX_EndStepLCF(handle, nullptr), 0);
    ASSERT_EQ(RMX_BeginStepLCF(handle), 0);
    ASSERT_EQ(RM_RemoveLicenseA(handle, "Payroll"), 0) << errorText();
    ASSERT_EQ(RMX_EndStepLCF(handle, nullptr), 0);
    // The level belongs to the step that would be undone next, here the removal of a licence,
    // which needs level 1.
    EXPECT_EQ(stepsOf(handle).dwUndoLevel, 1u);

    // A second login on the same handle replaces the level but keeps the steps, which makes it
    // possible to meet a step the present login may not undo.
    ASSERT_EQ(RM_LCFLoginA(handle, 2, kLevel2Password), 0) << errorText();
    EXPECT_EQ(RMX_UndoLCF(handle, nullptr, 0), RM_E_ACCESS);
    EXPECT_NE(errorText().find("needs a login at level 1"), std::string::npos) << errorText();
    EXPECT_EQ(licences(handle), std::vector<std::string>{"Sales"}) << "a refused undo changes nothing";
    EXPECT_EQ(stepsOf(handle).dwUndo, 2u);

    ASSERT_EQ(RM_LCFLoginA(handle, 1, kLevel1Password), 0) << errorText();
    ASSERT_EQ(RMX_UndoLCF(handle, nullptr, 0), 0) << errorText();
    ASSERT_EQ(RM_LCFLoginA(handle, 2, kLevel2Password), 0) << errorText();
    // With the removal undone, the next step is the added user, and the reported level moves to 2
    // with it.
    EXPECT_EQ(stepsOf(handle).dwUndoLevel, 2u);
    EXPECT_EQ(RMX_UndoLCF(handle, nullptr, 0), 0) << "a user's step needs level 1 or 2: " << errorText();
    EXPECT_EQ(RMX_RedoLCF(handle, nullptr, 0), 0) << errorText();
    // The user's step has just been redone at level 2; the next one is the licence removal, so
    // redo is refused for the same reason as undo was.
    EXPECT_EQ(RMX_RedoLCF(handle, nullptr, 0), RM_E_ACCESS);
    RM_LCFLogout(handle);
    // The redone user's step is still held, so the refusal comes from the missing login and not
    // from an empty list.
    EXPECT_EQ(RMX_UndoLCF(handle, nullptr, 0), RM_E_ACCESS);
    EXPECT_NE(errorText().find("not logged in"), std::string::npos) << errorText();
    RM_CloseLCF(handle);
}

TEST_F(StoreStepsTest, ARedoAfterAnotherProgramsCommitIsDroppedAndDiscardReleasesTheLock) {
    const HLCF handle = openAsAdmin(m_base);
    ASSERT_EQ(RMX_BeginStepLCF(handle), 0);
    ASSERT_EQ(RM_AddUserA(handle, "Sales", "Cleo Dahl"), 0) << errorText();
    ASSERT_EQ(RMX_EndStepLCF(handle, nullptr), 0);
    // Undoing the only step releases the lock. Without that the second session below could not
    // write to the file.
    ASSERT_EQ(RMX_UndoLCF(handle, nullptr, 0), 0) << errorText();

    const HLCF other = openAsAdmin(m_base);
    ASSERT_EQ(RM_AddUserA(other, "Sales", "Otto Fink"), 0) << errorText();
    ASSERT_EQ(RM_CommitLCF(other), 0) << errorText();
    RM_CloseLCF(other);

    // The redo would need the lock again, but the file has moved on since the undo. The step is
    // refused and dropped, so its count falls to zero and trying again cannot bring it back.
    EXPECT_EQ(RMX_RedoLCF(handle, nullptr, 0), RM_E_BUSY);
    EXPECT_NE(errorText().find("another program saved changes"), std::string::npos) << errorText();
    EXPECT_EQ(stepsOf(handle).dwRedo, 0u);
    // The first session must show the other program's user and no trace of its own undone one.
    EXPECT_EQ(licenceUsers(handle, "Sales"), std::vector<std::string>{"Otto Fink"});

    // Discard: also a password change goes, and another program may commit at once.
    ASSERT_EQ(RMX_BeginStepLCF(handle), 0);
    ASSERT_EQ(RM_SetLCFPasswordA(handle, 2, kLevel2Password, "other secret"), 0) << errorText();
    ASSERT_EQ(RMX_EndStepLCF(handle, nullptr), 0);
    // One password change is held, and dwAllLevel gives the level needed for all the held steps.
    // Level 1 serves as well, as the login before the successful discard shows.
    EXPECT_EQ(stepsOf(handle).dwPasswords, 1u);
    EXPECT_EQ(stepsOf(handle).dwAllLevel, 2u);
    EXPECT_FALSE(lockFree(m_base));
    RM_LCFLogout(handle);
    EXPECT_EQ(RMX_DiscardLCF(handle), RM_E_ACCESS) << "discarding needs the steps' login";
    ASSERT_EQ(RM_LCFLoginA(handle, 1, kLevel1Password), 0) << errorText();
    ASSERT_EQ(RMX_DiscardLCF(handle), 0) << errorText();
    EXPECT_TRUE(lockFree(m_base));
    EXPECT_EQ(stepsOf(handle).dwUndo, 0u);
    RM_CloseLCF(handle);
    // A new handle reads the password from the file, so the login does not depend on anything the
    // discarding session remembers.
    const HLCF check = open(m_base);
    EXPECT_EQ(RM_LCFLoginA(check, 2, kLevel2Password), 0) << "the old password is back: " << errorText();
    RM_CloseLCF(check);
}

TEST_F(StoreStepsTest, ASessionOfStepsUndoneAndRedoneCommitsOnce) {
    // The counter outlives a test, so it starts from zero here, before the hook is set.
    s_commits = 0;
    RMX_SetCommitHook(countCommit);
    const HLCF handle = openAsAdmin(m_base);
    for (const char* user : {"U1", "U2", "U3"}) {
        ASSERT_EQ(RMX_BeginStepLCF(handle), 0);
        ASSERT_EQ(RM_AddUserA(handle, "Sales", user), 0) << errorText();
        ASSERT_EQ(RMX_EndStepLCF(handle, nullptr), 0);
    }
    // Three undos leave no step held and release the lock; the first redo takes it again. None of
    // this may reach the file as a commit.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(RMX_UndoLCF(handle, nullptr, 0), 0) << errorText();
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(RMX_RedoLCF(handle, nullptr, 0), 0) << errorText();
    // A plain read between the steps and the commit must not count as a writing commit either.
    licences(handle);
    EXPECT_EQ(s_commits, 0);
    ASSERT_EQ(RM_CommitLCF(handle), 0) << errorText();
    RM_CloseLCF(handle);
    RMX_SetCommitHook(nullptr);
    EXPECT_EQ(s_commits, 1);
    // Redo starts with the oldest undone step, so two of three bring back U1 and U2. U3 was never
    // redone and must not be saved.
    EXPECT_EQ(licenceUsers(open(m_base), "Sales"), (std::vector<std::string>{"U1", "U2"}));
}

TEST_F(StoreStepsTest, ATransactionSQLiteGaveUpTakesEveryStepWithIt) {
    // The destructor also runs when an ASSERT leaves the test early, so the fault cannot stay on
    // and break later tests.
    struct Reset {
        ~Reset() { faultyvfs::SetFault(faultyvfs::Fault::None); }
    } reset;
    faultyvfs::SetFault(faultyvfs::Fault::None);
    const HLCF handle = openAsAdmin(m_base);
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(RMX_BeginStepLCF(handle), 0);
        ASSERT_EQ(createLicence(handle, "Step " + std::to_string(i)), 0) << errorText();
        ASSERT_EQ(RMX_EndStepLCF(handle, nullptr), 0);
    }
    // Leaves 39 steps to undo and one to redo, so the loss below has both kinds to clear.
    ASSERT_EQ(RMX_UndoLCF(handle, nullptr, 0), 0) << errorText();
    EXPECT_EQ(stepsOf(handle).dwRedo, 1u);
    // Set only now, so that opening the file and making the steps succeed and the error strikes
    // the commit.
    faultyvfs::SetFault(faultyvfs::Fault::WriteError);
    EXPECT_EQ(RM_CommitLCF(handle), RM_E_LOST);
    faultyvfs::SetFault(faultyvfs::Fault::None);
    const RMXSTEPS steps = stepsOf(handle);
    EXPECT_EQ(steps.dwUndo, 0u);
    EXPECT_EQ(steps.dwRedo, 0u);
    // The count is 1 although 39 steps went, so it counts the lost transaction and not its steps.
    EXPECT_EQ(steps.dwLost, 1u) << "the document learns of the loss from this count";
    EXPECT_EQ(steps.dwLocked, 0u);
    EXPECT_EQ(RMX_UndoLCF(handle, nullptr, 0), RM_E_NOTFOUND);
    EXPECT_EQ(RMX_RedoLCF(handle, nullptr, 0), RM_E_NOTFOUND);
    RM_CloseLCF(handle);
    // Read through a new handle: only the licences of the starting file are there, so no part of
    // the failed commit was kept.
    EXPECT_EQ(licences(open(m_base)), (std::vector<std::string>{"Payroll", "Sales"}));
}
