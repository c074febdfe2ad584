// Opening an existing control file: every check that has to pass before the store trusts a file.
#include "control_file_format.h"

#include "last_error.h"
#include "rmapi.h"
#include "sqlite_query.h"
#include "text_rules.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace rightsstore {
namespace {

constexpr unsigned char kSqliteMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                            'o', 'r', 'm', 'a', 't', ' ', '3', 0};

// Closes the connection unless it was handed on.
struct ConnectionGuard {
    sqlite3* db = nullptr;
    ~ConnectionGuard() { sqlite3_close_v2(db); }
    sqlite3* release() { return std::exchange(db, nullptr); }
};

int openConnection(const std::string& path, const std::string& shown, ConnectionGuard& guard) {
    // The store's own lock serialises every use of a connection, so SQLite's per-connection mutex is not needed.
    constexpr int kFlags = SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(fileUri(path, "rw").c_str(), &guard.db, SQLITE_OPEN_READWRITE | kFlags, nullptr);
    if (rc != SQLITE_OK) {
        // A file we may read but not write still opens, for reading only.
        sqlite3_close_v2(std::exchange(guard.db, nullptr));
        rc = sqlite3_open_v2(fileUri(path, "ro").c_str(), &guard.db, SQLITE_OPEN_READONLY | kFlags, nullptr);
    }
    if (rc != SQLITE_OK) {
        const int error = guard.db ? sqlite3_system_errno(guard.db) : 0;
        const std::string reason = error ? std::strerror(error) : sqlite3_errstr(rc);
        return fail(RM_E_IO, "Control file " + shown + " could not be opened: " + reason + ".");
    }
    sqlite3_extended_result_codes(guard.db, 1);
    distrustSchema(guard.db);
    return RM_OK;
}

// `path` is the path as shown. Reads the first 100 bytes through SQLite's own file handle: a second descriptor of our
// own, once closed, would drop the POSIX locks SQLite holds on the file (also those of other handles in this process).
int checkHeader(const std::string& path, sqlite3* db) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return fail(RM_E_INTERNAL, "Control file " + path + " could not be examined.");
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return fail(RM_E_IO, "Control file " + path + " could not be read.");
    if (size == 0)
        return fail(RM_E_FORMAT, "File " + path + " is empty; it is not a control file.");
    unsigned char header[100] = {};
    if (size < static_cast<sqlite3_int64>(sizeof header) ||
        file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK ||
        std::memcmp(header, kSqliteMagic, sizeof kSqliteMagic) != 0)
        return fail(RM_E_FORMAT, "File " + path + " is not a control file.");
    const uint32_t applicationId = (uint32_t{header[68]} << 24) | (uint32_t{header[69]} << 16) |
                                   (uint32_t{header[70]} << 8) | uint32_t{header[71]};
    if (applicationId != kApplicationId)
        return fail(RM_E_FORMAT, "File " + path + " is a SQLite database of another program, not a control file.");
    // Bytes 18 and 19 are 2 in write-ahead-log mode. That mode needs shared memory, which network file systems
    // lack, and switching a file back would change it: such a file is refused as it is.
    if (header[18] != 1 || header[19] != 1)
        return fail(RM_E_FORMAT, "Control file " + path +
                                     " is in write-ahead-log mode, which another program set; this store uses "
                                     "control files only in rollback-journal mode and does not convert them.");
    return RM_OK;
}

} // namespace

int checkCompanions(const std::string& path, const std::string& refused) {
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        struct stat info {};
        if (::lstat((path + suffix).c_str(), &info) != 0 || S_ISREG(info.st_mode))
            continue;
        const std::string companion = shownPath(path + suffix);
        return fail(RM_E_FORMAT, refused + ": " + companion +
                                     " is not a regular file, and SQLite would use it as the " + "file's " +
                                     (suffix + 1) + " file. Move it out of the way.");
    }
    return RM_OK;
}

namespace {

int readInteger(sqlite3* db, const char* sql, int64_t& value, const std::string& action) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            value = sqlite3_column_int64(statement, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_OK ? RM_OK : sqlFailure(db, rc, action);
}

// `path` is the path as shown. Format version, quick check and the tables of our schema, read in one read transaction.
// The first read rolls back a transaction that a dead program left behind (its hot journal).
int checkContent(const std::string& path, sqlite3* db, bool quickCheck, uint32_t& formatVersion) {
    const std::string action = "Control file " + path + " could not be opened";
    int64_t version = 0, applicationId = 0;
    if (int rc = readInteger(db, "PRAGMA user_version", version, action))
        return rc;
    if (int rc = readInteger(db, "PRAGMA application_id", applicationId, action))
        return rc;
    if (static_cast<uint32_t>(applicationId) != kApplicationId)
        return fail(RM_E_FORMAT, "File " + path + " is a SQLite database of another program, not a control file.");
    if (version > kFormatVersion)
        return fail(RM_E_VERSION, "Control file " + path + " has format version " + std::to_string(version) +
                                      ", written by a newer program; this store reads up to version " +
                                      std::to_string(kFormatVersion) + ".");
    if (version < 1)
        return fail(RM_E_FORMAT, "Control file " + path + " is damaged (it has no format version).");
    formatVersion = static_cast<uint32_t>(version);

    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &statement, nullptr);
    std::set<std::string> tables;
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            tables.insert(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        return sqlFailure(db, rc, action);
    for (const char* table : {"access_level", "licence", "licence_user", "licence_infobase"})
        if (!tables.contains(table))
            return fail(RM_E_FORMAT, "Control file " + path + " is damaged (its table " + table + " is missing).");

    if (quickCheck) {
        statement = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr);
        std::string verdict;
        if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            verdict = text ? text : "";
            rc = SQLITE_OK;
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_OK)
            return sqlFailure(db, rc, action);
        if (verdict != "ok")
            return fail(RM_E_FORMAT, "Control file " + path + " is damaged (" + verdict + ").");
    }
    return RM_OK;
}

} // namespace

int connectControlFile(const std::string& path, Access access, bool quickCheck, ControlFileConnection& out) {
    const std::string shown = shownPath(path);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return fail(RM_E_IO, "Control file " + shown + " does not exist.");
        return fail(RM_E_IO, "Control file " + shown + " could not be opened: " + std::strerror(error) + ".");
    }
    if (S_ISDIR(info.st_mode))
        return fail(RM_E_FORMAT, shown + " is a directory, not a control file.");
    if (!S_ISREG(info.st_mode))
        return fail(RM_E_FORMAT, shown + " is not a regular file, so it is not a control file.");
    out.device = info.st_dev;
    out.inode = info.st_ino;
    if (int rc = checkCompanions(path, "Control file " + shown + " cannot be opened"))
        return rc;

    ConnectionGuard guard;
    if (int rc = openConnection(path, shown, guard))
        return rc;
    if (int rc = checkHeader(shown, guard.db))
        return rc;
    sqlite3_busy_timeout(guard.db, kReadBusyMs);
    // Per connection, nothing here is written to the file: rollback journal (the header says the file is in
    // that mode already), dirty pages kept in memory until the commit (a spill would take the exclusive lock
    // and keep readers out), references enforced. A read-only connection refuses every change; it still
    // rolls back what a dead program left in a hot journal, the one write a reader makes.
    // The pages read stay in the connection's cache, up to 64 MiB, so that walks over a large file's entries
    // (a tree's build asks for every user's licences) read each page from the file once.
    const std::initializer_list<const char*> readWrite = {"PRAGMA journal_mode = DELETE", "PRAGMA cache_spill = OFF",
                                                          "PRAGMA foreign_keys = ON", "PRAGMA cache_size = -65536"};
    const std::initializer_list<const char*> readOnly = {"PRAGMA query_only = ON", "PRAGMA cache_size = -65536"};
    for (const char* pragma : access == Access::ReadOnly ? readOnly : readWrite)
        if (int rc = execute(guard.db, pragma); rc != SQLITE_OK)
            return sqlFailure(guard.db, rc, "Control file " + shown + " could not be opened");

    if (int rc = execute(guard.db, "BEGIN"); rc != SQLITE_OK)
        return sqlFailure(guard.db, rc, "Control file " + shown + " could not be opened");
    const int rc = checkContent(shown, guard.db, quickCheck, out.formatVersion);
    execute(guard.db, "ROLLBACK");
    if (rc != RM_OK)
        return rc;
    out.db = guard.release();
    return RM_OK;
}

} // namespace rightsstore
