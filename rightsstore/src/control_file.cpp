// The open control file: connection, statements, the write transaction, login and passwords, the header.
#include "control_file.h"

#include "control_file_format.h"
#include "last_error.h"
#include "password_hash.h"
#include "sqlite_query.h"
#include "store_costs.h"
#include "text_rules.h"

#include <chrono>
#include <cstring>
#include <sodium.h>

namespace rightsstore {
namespace {

// Indexed by ControlFile::Sql.
constexpr const char* kStatements[] = {
    "SELECT id FROM licence WHERE name = ?1",
    "INSERT INTO licence(name, record) VALUES (?1, ?2)",
    "UPDATE licence SET record = ?2 WHERE name = ?1",
    "SELECT record FROM licence WHERE name = ?1",
    "DELETE FROM licence WHERE id = ?1",
    "DELETE FROM licence_user WHERE licence_id = ?1",
    "DELETE FROM licence_infobase WHERE licence_id = ?1",
    "SELECT password_hash FROM access_level WHERE level = ?1",
    "UPDATE access_level SET password_hash = ?2 WHERE level = ?1",
    "INSERT INTO licence_user(licence_id, user_name) SELECT id, ?2 FROM licence WHERE name = ?1",
    "DELETE FROM licence_user WHERE licence_id = (SELECT id FROM licence WHERE name = ?1) AND user_name = ?2",
    "INSERT INTO licence_infobase(licence_id, identity, title, path) SELECT id, ?2, ?3, ?4 FROM licence "
    "WHERE name = ?1",
    "INSERT INTO licence_infobase(licence_id, identity, title, path) SELECT t.id, s.identity, s.title, s.path "
    "FROM licence AS t, licence_infobase AS s WHERE t.name = ?1 "
    "AND s.licence_id = (SELECT id FROM licence WHERE name = ?2) AND s.identity = ?3",
    "DELETE FROM licence_infobase WHERE licence_id = (SELECT id FROM licence WHERE name = ?1) AND identity = ?2",
    "SELECT title, path FROM licence_infobase WHERE licence_id = (SELECT id FROM licence WHERE name = ?1) "
    "AND identity = ?2",
    "SELECT title FROM licence_infobase WHERE identity = ?1 LIMIT 1",
    "SELECT identity, min(title) FROM licence_infobase WHERE path = ?1 GROUP BY identity",
    "UPDATE licence_infobase SET path = ?2 WHERE path = ?1",
    "SELECT (SELECT count(*) FROM licence), (SELECT count(*) FROM (SELECT DISTINCT user_name FROM licence_user)), "
    "(SELECT count(DISTINCT identity) FROM licence_infobase)",
    "SELECT DISTINCT user_name FROM licence_user ORDER BY user_name",
    "SELECT identity, min(title) AS shown FROM licence_infobase GROUP BY identity ORDER BY shown, identity",
    // A licence without members gives one row of NULLs, an unknown licence none: one statement answers both.
    "SELECT u.user_name FROM licence AS l LEFT JOIN licence_user AS u ON u.licence_id = l.id WHERE l.name = ?1 "
    "ORDER BY u.user_name",
    "SELECT i.identity, i.title FROM licence AS l LEFT JOIN licence_infobase AS i ON i.licence_id = l.id "
    "WHERE l.name = ?1 ORDER BY i.title, i.identity",
    "SELECT l.name FROM licence_user AS u JOIN licence AS l ON l.id = u.licence_id WHERE u.user_name = ?1 "
    "ORDER BY u.licence_id",
    "SELECT l.name FROM licence_infobase AS i JOIN licence AS l ON l.id = i.licence_id WHERE i.identity = ?1 "
    "ORDER BY i.licence_id",
    "PRAGMA data_version",
    // By the index on names, which holds every licence's name and id in far fewer pages than the licences'
    // records: the licences are then put in the order of their ids.
    "SELECT id, name FROM licence ORDER BY name",
    // By the index on user names: each name's rows come together, and each licence's in the order of its walk.
    "SELECT user_name, licence_id FROM licence_user ORDER BY user_name, licence_id",
    "SELECT licence_id, identity, title FROM licence_infobase ORDER BY licence_id, identity",
};

// Every value but 1 reads as level 2, so callers check the mode first.
const char* levelName(int mode) {
    return mode == 1 ? "level 1" : "level 2";
}

} // namespace

// file is set only on success. The new object takes over the connection's database handle and
// closes it in its destructor.
int ControlFile::open(const std::string& path, bool readOnly, std::unique_ptr<ControlFile>& file) {
    ControlFileConnection connection;
    if (int rc = connectControlFile(path, readOnly ? Access::ReadOnly : Access::ReadWrite, true, connection))
        return rc;
    file.reset(
        new ControlFile(path, connection.db, connection.formatVersion, connection.device, connection.inode, readOnly));
    return RM_OK;
}

ControlFile::ControlFile(const std::string& path, sqlite3* db, uint32_t formatVersion, dev_t device, ino_t inode,
                         bool readOnly)
    : m_path(shownPath(path)), m_db(db), m_formatVersion(formatVersion), m_device(device), m_inode(inode),
      m_readOnly(readOnly) {
    installCommitHook();
}

ControlFile::~ControlFile() {
    if (m_session)
        sqlite3session_delete(m_session);
    if (!sqlite3_get_autocommit(m_db))
        execute(m_db, "ROLLBACK");
    for (sqlite3_stmt* statement : m_statements)
        sqlite3_finalize(statement);
    sqlite3_close_v2(m_db);
}

int ControlFile::prepare(Sql which, sqlite3_stmt*& statement) {
    static_assert(std::size(kStatements) == static_cast<size_t>(Sql::Count_));
    // Outside a transaction the statement begins one of its own, which looks at the journal first.
    if (sqlite3_get_autocommit(m_db))
        if (int rc =
                checkCompanions(sqlite3_db_filename(m_db, "main"), "Control file " + m_path + " could not be read"))
            return rc;
    sqlite3_stmt*& cached = m_statements[static_cast<size_t>(which)];
    if (!cached) {
        const int rc = sqlite3_prepare_v3(m_db, kStatements[static_cast<size_t>(which)], -1, SQLITE_PREPARE_PERSISTENT,
                                          &cached, nullptr);
        if (rc != SQLITE_OK) {
            cached = nullptr;
            // Our statements fail to compile only against tables that are not ours.
            if (rc == SQLITE_ERROR)
                return fail(RM_E_FORMAT, "Control file " + m_path + " is damaged (" + sqlite3_errmsg(m_db) + ").");
            return failed(rc, "Control file " + m_path + " could not be read");
        }
    }
    statement = cached;
    return RM_OK;
}

int ControlFile::failed(int rc, const std::string& action) {
    const int code = sqlFailure(m_db, rc, action);
    if (m_inTransaction && sqlite3_get_autocommit(m_db)) {
        // SQLite gave up the whole transaction (disk full, I/O error): say so rather than lose it silently.
        m_inTransaction = false;
        if (!m_changed)
            return code;
        m_changed = false;
        m_lost = true;
        // Every step went with the transaction.
        dropSteps();
        ++m_lostCount;
        return fail(RM_E_LOST, std::string(lastErrorText()) + " The changes not yet saved to " + m_path +
                                   " are lost: SQLite gave them up.");
    }
    return code;
}

void ControlFile::settleChange(int rc) {
    if (!m_inTransaction || m_changed)
        return;
    // Only the call that began the transaction can find it without a change.
    if (rc == RM_OK) {
        m_changed = true;
        return;
    }
    execute(m_db, "ROLLBACK");
    m_inTransaction = false;
    // Nothing is held now, also no change outside a step.
    m_unrecordedChange = false;
}

int ControlFile::requireLogin(Change change, const std::string& refused) const {
    const bool levelOneOnly =
        change == Change::Licences || change == Change::Infobases || change == Change::Level1Password;
    if (levelOneOnly ? m_loginMode == 1 : m_loginMode != 0) {
        // A step needs for its undo and redo the login its changes needed.
        if (m_session) {
            m_stepNeedsLevel1 = m_stepNeedsLevel1 || levelOneOnly;
            m_stepChangesPassword =
                m_stepChangesPassword || change == Change::Level1Password || change == Change::Level2Password;
        }
        return RM_OK;
    }
    const char* needs = nullptr;
    switch (change) {
    case Change::Users:
        needs = "changing users needs a login at level 1 or 2";
        break;
    case Change::Licences:
        needs = "changing licences needs a login at level 1";
        break;
    case Change::Infobases:
        needs = "changing infobases needs a login at level 1";
        break;
    case Change::Level1Password:
        needs = "that needs a login at level 1";
        break;
    case Change::Level2Password:
        needs = "that needs a login at level 1 or 2";
        break;
    }
    const std::string state = m_loginMode == 0 ? "the file is not logged in" : "the current login is at level 2";
    return fail(RM_E_ACCESS, refused + ": " + needs + ", and " + state + ".");
}

int ControlFile::beginChange(const std::string& action) {
    if (!m_session)
        m_unrecordedChange = true;
    if (m_inTransaction)
        return RM_OK;
    if (m_readOnly)
        return fail(RM_E_ACCESS, action + ": the file was opened for reading only.");
    // A read transaction gives way to the write transaction, which reads as well.
    closeRead();
    // Planted since the open, a FIFO as the journal would block the first write for ever.
    if (int rc = checkCompanions(sqlite3_db_filename(m_db, "main"), action))
        return rc;
    // The write lock is taken at the first change and kept until the commit; another program's lock makes
    // this fail after a short wait, never hang.
    sqlite3_busy_timeout(m_db, kWriteLockBusyMs);
    const int rc = execute(m_db, "BEGIN IMMEDIATE");
    sqlite3_busy_timeout(m_db, kReadBusyMs);
    if (rc == SQLITE_OK) {
        m_inTransaction = true;
        // The loss was told by the call that met it; what follows is a new session.
        m_lost = false;
        return RM_OK;
    }
    if (!sqlite3_get_autocommit(m_db))
        execute(m_db, "ROLLBACK");
    if ((rc & 0xFF) == SQLITE_BUSY)
        return fail(RM_E_BUSY, action + ": the file is being changed by another program; try again after that "
                                        "program has saved or closed it.");
    return sqlFailure(m_db, rc, action);
}

// Only counts, so readings can nest; no lock is taken until startRead opens the transaction.
int ControlFile::beginReading() {
    ++m_readingDepth;
    return RM_OK;
}

int ControlFile::endReading() {
    // Without this check an unmatched call would take the depth below zero.
    if (m_readingDepth == 0)
        return fail(RM_E_ARGUMENT, "No reading of " + m_path + " was begun, so none can end.");
    // An inner end leaves the shared transaction open for the outer reading; the last one closes
    // it.
    if (--m_readingDepth == 0)
        closeRead();
    return RM_OK;
}

void ControlFile::closeRead() {
    if (!m_readOpen)
        return;
    m_readOpen = false;
    // Nothing was written: ending the transaction only gives up the shared lock.
    if (!sqlite3_get_autocommit(m_db))
        execute(m_db, "COMMIT");
}

int ControlFile::startRead() {
    if (m_readingDepth == 0 || m_inTransaction)
        return RM_OK;
    if (m_readOpen && std::chrono::steady_clock::now() - m_readSince > std::chrono::milliseconds(kReadBatchMs))
        closeRead();
    if (m_readOpen)
        return RM_OK;
    if (int rc = checkCompanions(sqlite3_db_filename(m_db, "main"), "Control file " + m_path + " could not be read"))
        return rc;
    // A deferred transaction: the shared lock comes with the first read and stays until closeRead.
    const int rc = execute(m_db, "BEGIN");
    if (rc != SQLITE_OK)
        return failed(rc, "Control file " + m_path + " could not be read");
    m_readOpen = true;
    m_readSince = std::chrono::steady_clock::now();
    return RM_OK;
}

// Gives up the shared lock after a failed read but leaves the depth alone: the reading is still
// begun, and the next startRead opens a new transaction.
void ControlFile::readFailed() {
    closeRead();
}

int ControlFile::commit() {
    if (!m_inTransaction) {
        // Changes SQLite gave up are never reported as saved.
        if (m_lost)
            return fail(RM_E_LOST, "The changes to " + m_path +
                                       " could not be saved earlier and are lost: SQLite gave them up, so there is "
                                       "nothing left to save.");
        return RM_OK;
    }
    // The room the file grows to is taken first: a full disk then fails here, where SQLite keeps the
    // transaction, and not halfway through the commit, where it would give it up.
    if (int rc = reserveRoom())
        return rc;
    // Readers hold the file only while they read; the commit waits for them, for a few seconds at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(commitRetryMs());
    int rc;
    sqlite3_busy_timeout(m_db, kWriteLockBusyMs);
    do {
        rc = execute(m_db, "COMMIT");
    } while ((rc & 0xFF) == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline);
    sqlite3_busy_timeout(m_db, kReadBusyMs);
    if (rc == SQLITE_OK) {
        m_inTransaction = false;
        m_changed = false;
        // What was committed is the file now: no step of it can be undone.
        dropSteps();
        return RM_OK;
    }
    if ((rc & 0xFF) == SQLITE_BUSY && !sqlite3_get_autocommit(m_db))
        return fail(RM_E_BUSY, "The changes to " + m_path +
                                   " could not be saved because other programs kept reading the file; they are "
                                   "kept, so saving can be tried again.");
    const int code = failed(rc, "The changes to " + m_path + " could not be saved");
    if (code != RM_E_LOST && m_inTransaction)
        return fail(code, std::string(lastErrorText()) + " They are kept, so saving can be tried again.");
    return code;
}

int ControlFile::reserveRoom() {
    int64_t pages = 0, pageSize = 0;
    for (auto [pragma, value] : {std::pair{"PRAGMA page_count", &pages}, std::pair{"PRAGMA page_size", &pageSize}}) {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(m_db, pragma, -1, &statement, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW)
            *value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        if (rc != SQLITE_ROW)
            return failed(rc, "The changes to " + m_path + " could not be saved");
    }
    // Grown a page at a time, so that the file takes exactly the room its pages need.
    int chunk = static_cast<int>(pageSize);
    sqlite3_file_control(m_db, "main", SQLITE_FCNTL_CHUNK_SIZE, &chunk);
    sqlite3_int64 bytes = pages * pageSize;
    const int rc = sqlite3_file_control(m_db, "main", SQLITE_FCNTL_SIZE_HINT, &bytes);
    if (rc != SQLITE_OK && rc != SQLITE_NOTFOUND)
        return fail(RM_E_IO, "The changes to " + m_path + " could not be saved: the file could not grow to the " +
                                 std::to_string(bytes) +
                                 " bytes they need (the disk may be full). They are kept, so saving can be tried "
                                 "again after room has been made.");
    return reserveJournalRoom(pageSize);
}

int ControlFile::reserveJournalRoom(int64_t pageSize) {
    // The commit adds the file's first page (its change counter) to the rollback journal when no change
    // wrote it there yet: one page and its frame more than the journal holds now.
    sqlite3_file* journal = nullptr;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) != SQLITE_OK || !journal ||
        !journal->pMethods)
        return RM_OK; // no journal open: nothing was changed through one
    sqlite3_int64 size = 0;
    if (journal->pMethods->xFileSize(journal, &size) != SQLITE_OK)
        return RM_OK;
    constexpr sqlite3_int64 kFrame = 8; // the page number before a page, the checksum after it
    sqlite3_int64 bytes = size + pageSize + kFrame;
    int exact = 1;
    journal->pMethods->xFileControl(journal, SQLITE_FCNTL_CHUNK_SIZE, &exact);
    const int rc = journal->pMethods->xFileControl(journal, SQLITE_FCNTL_SIZE_HINT, &bytes);
    if (rc == SQLITE_OK || rc == SQLITE_NOTFOUND)
        return RM_OK;
    return fail(RM_E_IO, "The changes to " + m_path + " could not be saved: its journal could not grow to the " +
                             std::to_string(bytes) +
                             " bytes the commit needs (the disk may be full). They are kept, so saving can be tried "
                             "again after room has been made.");
}

int ControlFile::readPasswordHash(int level, std::string& hash, const std::string& action, bool forVerifying) {
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(Sql::PasswordHash, statement))
        return rc;
    Query query(statement);
    query.integer(1, level);
    const int rc = query.step();
    // The query is by level: a row is the verifier, and no row at all means a damaged file, since
    // both levels must have one. Any other result is a read failure.
    if (rc == SQLITE_ROW) {
        hash = query.textAt(0);
        // Refused before anything is verified: the verifier states its own cost.
        if (const std::string problem = forVerifying ? verifierProblem(hash) : std::string(); !problem.empty())
            return fail(RM_E_FORMAT, action + ": the password verifier of " + levelName(level) + " in control file " +
                                         m_path + " " + problem + ".");
        return RM_OK;
    }
    if (rc == SQLITE_DONE)
        return fail(RM_E_FORMAT, action + ": control file " + m_path + " is damaged (it has no password for " +
                                     levelName(level) + ").");
    return failed(rc, action);
}

int ControlFile::login(int mode, const char* password) {
    if (mode != 1 && mode != 2)
        return fail(RM_E_ARGUMENT, "Login mode " + std::to_string(mode) + " does not exist; it must be 1 or 2.");
    if (!password)
        return fail(RM_E_ARGUMENT, "No password was given for the login to " + m_path + ".");
    std::string hash;
    if (int rc = readPasswordHash(mode, hash, "The login to " + m_path + " failed"))
        return rc;
    if (!passwordMatches(hash, password))
        return fail(RM_E_PASSWORD, std::string("The password for ") + levelName(mode) + " of " + m_path + " is wrong.");
    // Set only after the password has matched. A failed attempt keeps the earlier login: at level
    // 2, a wrong level-1 password leaves level 2 in force.
    m_loginMode = mode;
    return RM_OK;
}

int ControlFile::logout() {
    // Only the login ends; an open write transaction and its changes stay until commit() or the
    // destructor.
    m_loginMode = 0;
    return RM_OK;
}

// Changes a password by proving the current one. A level-2 login can change its own password but
// not that of level 1; a level-1 login can change both.
int ControlFile::setPassword(int mode, const char* current, const char* replacement) {
    if (mode != 1 && mode != 2)
        return fail(RM_E_ARGUMENT, "Access level " + std::to_string(mode) + " does not exist; it must be 1 or 2.");
    const std::string refused =
        std::string("The password for ") + levelName(mode) + " of " + m_path + " cannot be changed";
    if (int rc = requireLogin(mode == 1 ? Change::Level1Password : Change::Level2Password, refused))
        return rc;
    if (!current || !replacement)
        return fail(RM_E_ARGUMENT, refused + ": a password is missing.");
    return storePassword(mode, current, replacement, refused);
}

int ControlFile::resetPassword(int mode, const char* replacement) {
    if (mode != 1 && mode != 2)
        return fail(RM_E_ARGUMENT, "Access level " + std::to_string(mode) + " does not exist; it must be 1 or 2.");
    const std::string refused = std::string("The password for ") + levelName(mode) + " of " + m_path + " cannot be set";
    // Asks for level 1 whichever password is replaced, because the current one is not required
    // here.
    if (int rc = requireLogin(Change::Level1Password, refused))
        return rc;
    if (!replacement)
        return fail(RM_E_ARGUMENT, refused + ": a password is missing.");
    // The null current password tells storePassword to skip the verification.
    return storePassword(mode, nullptr, replacement, refused);
}

int ControlFile::storePassword(int mode, const char* current, const char* replacement, const std::string& refused) {
    if (!*replacement)
        return fail(RM_E_ARGUMENT, refused + ": the new password must not be empty.");
    // The current password (when one is given) is checked before the write lock is taken, so a wrong guess
    // never keeps other programs out; under the lock the stored verifier must still be the one checked.
    std::string checked;
    // A reset replaces a verifier without verifying it: also one edited to cost too much.
    if (int rc = readPasswordHash(mode, checked, refused, current != nullptr))
        return rc;
    if (current && !passwordMatches(checked, current))
        return fail(RM_E_PASSWORD, refused + ": the current password is wrong.");
    // Hashing is slow by design, so it is also done before the write lock is taken.
    std::optional<std::string> newHash = hashPassword(replacement);
    if (!newHash)
        return fail(RM_E_INTERNAL, refused + ": the new password could not be hashed (out of memory).");
    // Remembered because beginChange may join a transaction that already holds the caller's other
    // changes.
    const bool changesBefore = m_inTransaction;
    if (int rc = beginChange(refused))
        return rc;
    std::string locked;
    if (int rc = readPasswordHash(mode, locked, refused, false))
        return rc;
    // If verifier A was checked and another program stored B before the lock was taken, locked is
    // B and the change is refused, so B is not overwritten.
    if (locked != checked) {
        // Only a transaction started by this call is rolled back; an older one holds changes that
        // are not this call's to discard. The flag is cleared by hand because execute does not
        // touch it.
        if (!changesBefore) {
            execute(m_db, "ROLLBACK");
            m_inTransaction = false;
        }
        return fail(RM_E_BUSY, refused + ": another program changed that password meanwhile; try again.");
    }
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(Sql::PasswordUpdate, statement))
        return rc;
    Query update(statement);
    update.integer(1, mode).text(2, *newHash);
    const int rc = update.step();
    // An UPDATE returns no rows, so SQLITE_DONE is its success. The new password is part of the
    // open transaction and reaches the file only with commit().
    return rc == SQLITE_DONE ? RM_OK : failed(rc, refused);
}

// SQLite changes this number when another connection has committed to the file, not for this
// connection's own commits. It is meaningful only when compared with an earlier value from the
// same ControlFile.
int ControlFile::dataVersion(uint32_t* version) {
    if (!version)
        return fail(RM_E_ARGUMENT, "No place for the data version of " + m_path + " was given.");
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(Sql::DataVersion, statement))
        return rc;
    Query query(statement);
    const int rc = query.step();
    if (rc != SQLITE_ROW)
        return failed(rc, "The data version of " + m_path + " could not be read");
    *version = static_cast<uint32_t>(sqlite3_column_int64(statement, 0));
    return RM_OK;
}

int ControlFile::readHeader(RMLCFHEADER* header) {
    // The caller sets dwSize beforehand, which shows that both sides mean the same record layout
    // before anything is written to it.
    if (!header || header->dwSize != sizeof(RMLCFHEADER))
        return fail(RM_E_ARGUMENT, "The header of " + m_path +
                                       " cannot be read: the header record's size field must be " +
                                       std::to_string(sizeof(RMLCFHEADER)) + ".");
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(Sql::Counts, statement))
        return rc;
    Query counts(statement);
    const int rc = counts.step();
    if (rc != SQLITE_ROW)
        return failed(rc, "The header of " + m_path + " could not be read");
    // Cleared only after the query has succeeded, so a failure leaves the caller's record as it
    // was. This wipes dwSize too, hence it is set again.
    std::memset(header, 0, sizeof *header);
    header->dwSize = sizeof(RMLCFHEADER);
    header->dwFormatVersion = m_formatVersion;
    header->dwLicenses = static_cast<uint32_t>(counts.integerAt(0));
    // Users and infobases are counted once however many licences hold them: one user in three
    // licences adds 1, not 3.
    header->dwUsers = static_cast<uint32_t>(counts.integerAt(1));
    header->dwInfobases = static_cast<uint32_t>(counts.integerAt(2));
    header->dwLoginMode = static_cast<uint32_t>(m_loginMode);
    return RM_OK;
}

int ControlFile::lookUpLicence(const char* name, int64_t& id, const std::string& action) {
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(Sql::LicenceId, statement))
        return rc;
    Query query(statement);
    query.text(1, name);
    const int rc = query.step();
    if (rc == SQLITE_ROW) {
        id = query.integerAt(0);
        return RM_OK;
    }
    // No row is an ordinary answer and becomes RM_E_NOTFOUND; other results are database failures
    // told with the caller's action.
    return rc == SQLITE_DONE ? missingLicence(name) : failed(rc, action);
}

int ControlFile::missingLicence(std::string_view name) const {
    return fail(RM_E_NOTFOUND, "Licence " + quoted(name) + " does not exist in " + m_path + ".");
}

// Gives a message the infobase's title from any one licence that includes it. When there is none,
// or the lookup fails, the identity in hexadecimal stands in, so a caller composing an error
// always gets a label.
std::string ControlFile::infobaseLabel(const NFOID& id) {
    sqlite3_stmt* statement = nullptr;
    if (prepare(Sql::InfobaseTitle, statement) == RM_OK) {
        Query query(statement);
        query.blob(1, &id, sizeof id);
        if (query.step() == SQLITE_ROW)
            return "Infobase " + quoted(query.textAt(0));
    }
    return "Infobase " + identityHex(&id);
}

} // namespace rightsstore
