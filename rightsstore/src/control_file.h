// One open control file: its SQLite connection, the current login, the write transaction that holds every
// change until the commit, and the statements prepared once for this connection.
#pragma once

#include "held_files.h"
#include "rmapi.h"
#include "rmsteps.h"

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace rightsstore {

struct InfobaseRow {
    NFOID id;
    std::string title;
};

// Every licence with its members of one kind (RMX_IterateLicenseMembersA): the members of licences[k] are the
// entries members[first[k]] up to members[first[k + 1]]; ids only for infobases. The entries' texts lie one
// after the other in entryTexts, each with its NUL, entry e at entryAt[e]. A file keeps its table for the next
// reading (lendMemberTable), so that a reading writes to memory it had before.
struct MemberTable {
    std::vector<std::string> licences;
    std::vector<int64_t> licenceIds;
    std::vector<uint32_t> first;
    std::vector<uint32_t> members;
    std::string entryTexts;
    std::vector<uint32_t> entryAt;
    std::vector<NFOID> ids;
    std::vector<std::pair<uint32_t, uint32_t>> rows;      // (licence place, entry) as read, before the layout
    std::vector<const char*> licenceTexts, entryPointers; // as the walk hands them on

    size_t entryCount() const { return entryAt.size(); }
    std::string_view entry(size_t e) const {
        const size_t end = e + 1 < entryAt.size() ? entryAt[e + 1] - 1 : entryTexts.size() - 1;
        return std::string_view(entryTexts).substr(entryAt[e], end - entryAt[e]);
    }
    void addEntry(std::string_view text) {
        entryAt.push_back(uint32_t(entryTexts.size()));
        entryTexts.append(text);
        entryTexts.push_back('\0');
    }
    void clear() {
        licences.clear();
        licenceIds.clear();
        first.clear();
        members.clear();
        entryTexts.clear();
        entryAt.clear();
        ids.clear();
        rows.clear();
        licenceTexts.clear();
        entryPointers.clear();
    }
};

class ControlFile {
public:
    // Opens an existing control file; returns an RM_ result. A file opened read-only refuses every change.
    static int open(const std::string& path, bool readOnly, std::unique_ptr<ControlFile>& file);
    // Discards uncommitted changes and closes the connection.
    ~ControlFile();
    ControlFile(const ControlFile&) = delete;
    ControlFile& operator=(const ControlFile&) = delete;

    // Writes the session's changes. When that fails they are kept if SQLite kept the transaction (saving may
    // be tried again), else the result is RM_E_LOST, also for every later commit until a new change begins.
    int commit();
    // Called after every call on the file with its result. A call that began the write transaction and
    // failed (a refused change) gives the write lock up again, so the file is held only for changes made.
    void settleChange(int rc);

    // True when this is the control file with that device and inode.
    bool isFile(dev_t device, ino_t inode) const { return m_device == device && m_inode == inode; }

    int login(int mode, const char* password);
    int logout();
    int setPassword(int mode, const char* current, const char* replacement);
    // Sets a level's password without its current one; needs a login at level 1.
    int resetPassword(int mode, const char* replacement);
    // SQLite's data version of this connection: it changes when another connection commits.
    int dataVersion(uint32_t* version);
    int readHeader(RMLCFHEADER* header);

    int createLicence(const RMLICENSEA* record);
    int writeLicence(const RMLICENSEA* record);
    int readLicence(const char* name, RMLICENSEA* record);
    int removeLicence(const char* name);

    int addUser(const char* licence, const char* user);
    int removeUser(const char* licence, const char* user);

    // `held` are the control files open in this process: none of them is ever read as an infobase file.
    int addInfobase(const char* licence, const char* path, const char* password, NFOID* id, HeldFiles& held);
    int moveInfobasePath(const char* oldPath, const char* newPath, uint32_t flags, HeldFiles& held);
    int readInfobase(const char* licence, const NFOID* id, RMINFOBASEA* infobase);
    int infobasePath(const char* licence, const NFOID* id, char* path, size_t capacity);
    int copyInfobase(const char* target, const char* source, const NFOID* id);
    int removeInfobase(const char* licence, const NFOID* id);

    // One read transaction for the walks between beginReading and endReading (nested pairs share it), so
    // that many walks take the file's shared lock once. It is renewed when older than kReadBatchMs and
    // ended by a failed walk, so that no error is shown to the user while it holds the file; the next
    // walk takes it again. Inside the write transaction of a change it is not needed and not taken.
    int beginReading();
    int endReading();
    // Called by every walk before it reads and after it has failed.
    int startRead();
    void readFailed();

    // The rows of the walks, read completely before any callback runs, so callbacks may call the store.
    int licenceNames(std::vector<std::string>& rows);
    int userNames(std::vector<std::string>& rows);
    int infobases(std::vector<InfobaseRow>& rows);
    int licenceUsers(const char* licence, std::vector<std::string>& rows);
    int licenceInfobases(const char* licence, std::vector<InfobaseRow>& rows);
    int userLicences(const char* user, std::vector<std::string>& rows);
    int infobaseLicences(const NFOID* id, std::vector<std::string>& rows);
    // Every licence's users (or infobases) in one reading of each table.
    int licenceMembers(bool infobases, MemberTable& table);
    // The table of the last reading of members, whose memory the next reading writes again instead of asking
    // for new memory (a new one while the last is lent out: a walk's callback may walk again); given back after.
    std::unique_ptr<MemberTable> lendMemberTable() {
        return m_memberTable ? std::move(m_memberTable) : std::make_unique<MemberTable>();
    }
    void giveBackMemberTable(std::unique_ptr<MemberTable> table) { m_memberTable = std::move(table); }

    // The session's steps (rmsteps.h).
    int beginStep();
    int endStep(int* kept);
    int steps(RMXSTEPS* steps) const;
    int stepChanges(uint32_t step, RMXSTEPPROC pfn, long context);
    int undo(RMXSTEPPROC pfn, long context);
    int redo(RMXSTEPPROC pfn, long context);
    int discard();
    int dropRedo();
    static void setCommitHook(RMXCOMMITHOOK hook);

private:
    // One recorded step: its rows as a SQLite changeset, and what undoing or redoing it needs.
    struct Step {
        std::vector<unsigned char> changeset;
        bool needsLevel1 = false;
        bool changesPassword = false;
    };
    // A changed row with its names resolved, owned until the callbacks ran.
    struct StepRow {
        int change;
        int row;
        std::string licence;
        std::string user;
        NFOID id{};
        std::string title;
        int level = 0;
    };
    enum class Sql {
        LicenceId,
        LicenceInsert,
        LicenceUpdate,
        LicenceRecord,
        LicenceDelete,
        LicenceUsersDelete,
        LicenceInfobasesDelete,
        PasswordHash,
        PasswordUpdate,
        UserInsert,
        UserDelete,
        InfobaseInsert,
        InfobaseCopy,
        InfobaseDelete,
        InfobaseEntry,
        InfobaseTitle,
        InfobasePathIdentities,
        InfobasePathMove,
        Counts,
        AllUsers,
        AllInfobases,
        LicenceUsers,
        LicenceInfobases,
        UserLicences,
        InfobaseLicences,
        DataVersion,
        AllLicenceIds,
        AllLicenceUsers,
        AllLicenceInfobases,
        Count_
    };
    // What a change needs of the login.
    enum class Change { Users, Licences, Infobases, Level1Password, Level2Password };

    ControlFile(const std::string& path, sqlite3* db, uint32_t formatVersion, dev_t device, ino_t inode, bool readOnly);

    sqlite3_stmt* statement(Sql which);
    int prepare(Sql which, sqlite3_stmt*& statement);
    int failed(int rc, const std::string& action);
    int requireLogin(Change change, const std::string& refused) const;
    int beginChange(const std::string& action);
    // Makes the file as large as the write transaction's pages need, before the commit writes them.
    int reserveRoom();
    int reserveJournalRoom(int64_t pageSize);
    void closeRead();
    // The checks a licence record's creation or rewrite starts with (size, login, fields), then the write
    // lock; prepares the statement. 0 when the change may go ahead; action names it for later failures.
    int startLicenceChange(const RMLICENSEA* record, const char* verb, Sql sql, std::string& action,
                           sqlite3_stmt*& statement);
    int lookUpLicence(const char* name, int64_t& id, const std::string& action);
    int missingLicence(std::string_view name) const;
    // With `forVerifying`, a verifier that is not one of this store's is refused before anyone pays its cost.
    int readPasswordHash(int level, std::string& hash, const std::string& action, bool forVerifying = true);
    // Writes a new password hash for a level; checks current against the level's password unless it is null.
    int storePassword(int mode, const char* current, const char* replacement, const std::string& refused);
    std::string infobaseLabel(const NFOID& id);
    int readInfobaseEntry(const char* licence, const NFOID* id, std::string& title, std::string& path);
    // `what` names the rows for an error text: "users of licence" (followed by the key), "licences".
    std::string walkFailure(const char* what, std::string_view key) const;
    // Rows whose first column is NULL are not collected, but set *anyRow like every other row.
    int collectNames(Sql which, std::string_view key, std::vector<std::string>& rows, const char* what,
                     bool* anyRow = nullptr);
    int collectInfobases(Sql which, std::string_view key, std::vector<InfobaseRow>& rows, const char* what,
                         bool* anyRow = nullptr);
    // A stored name as a walk hands it out: a name holding a NUL byte (possible only by editing the database)
    // would end at that byte, so it is handed out escaped (\x00) and remembered, and a later look-up by the
    // escaped form finds the stored name.
    std::string walkedName(std::string_view stored);
    // The licences of licenceMembers with their ids, in the order of their walk.
    int licencesWithIds(std::vector<int64_t>& ids, std::vector<std::string>& names);
    int licenceUsersAll(MemberTable& table);
    int licenceInfobasesAll(MemberTable& table);
    std::string storedName(std::string_view asked) const;

    std::string m_path;                                             // as shown in error texts (escaped)
    std::map<std::string, std::string, std::less<>> m_namesWithNul; // escaped form -> stored bytes
    sqlite3* m_db;
    uint32_t m_formatVersion;
    dev_t m_device;
    ino_t m_inode;
    bool m_readOnly;
    int m_loginMode = 0;
    bool m_inTransaction = false;
    bool m_changed = false; // the write transaction holds a change
    bool m_lost = false;    // SQLite gave up a transaction with changes, and no new one has begun since
    int m_readingDepth = 0;
    bool m_readOpen = false; // our read transaction is open (never together with the write transaction)
    std::chrono::steady_clock::time_point m_readSince;
    std::array<sqlite3_stmt*, static_cast<size_t>(Sql::Count_)> m_statements{};
    std::unique_ptr<MemberTable> m_memberTable;

    // Steps: the one being recorded, those that can be undone (oldest first) and redone (next last).
    int applyStep(const std::vector<unsigned char>& changeset, bool invert, const std::string& action,
                  std::vector<StepRow>& rows);
    int readStepRows(const void* changeset, int size, std::vector<StepRow>& rows);
    int stepAccess(const Step& step, const std::string& refused) const;
    void releaseWhenNoStep();
    void installCommitHook();
    void dropSteps();
    static int walkStepRows(const std::vector<StepRow>& rows, RMXSTEPPROC pfn, long context);
    sqlite3_session* m_session = nullptr;
    mutable bool m_stepNeedsLevel1 = false;
    mutable bool m_stepChangesPassword = false;
    bool m_unrecordedChange = false; // a change outside every step is held: the transaction must stay
    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    uint32_t m_releasedVersion = 0; // the data version when the lock was given back with redo steps held
    uint32_t m_lostCount = 0;
};

} // namespace rightsstore
