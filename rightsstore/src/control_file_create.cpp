// Making a new control file: an exclusive create (never over an existing file), then the schema and the two
// password verifiers in one transaction.
#include "control_file_format.h"

#include "last_error.h"
#include "password_hash.h"
#include "rmapi.h"
#include "sqlite_query.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace rightsstore {

const char* const kSchemaSql = R"sql(
CREATE TABLE access_level(
    level INTEGER PRIMARY KEY CHECK (level IN (1, 2)),
    password_hash TEXT NOT NULL
);
CREATE TABLE licence(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    record BLOB NOT NULL CHECK (length(record) = 1724)
);
CREATE TABLE licence_user(
    licence_id INTEGER NOT NULL REFERENCES licence(id),
    user_name TEXT NOT NULL,
    PRIMARY KEY (licence_id, user_name)
) WITHOUT ROWID;
CREATE INDEX licence_user_by_user ON licence_user(user_name, licence_id);
CREATE TABLE licence_infobase(
    licence_id INTEGER NOT NULL REFERENCES licence(id),
    identity BLOB NOT NULL CHECK (length(identity) = 16),
    title TEXT NOT NULL,
    path TEXT NOT NULL,
    PRIMARY KEY (licence_id, identity)
) WITHOUT ROWID;
CREATE INDEX licence_infobase_by_identity ON licence_infobase(identity, licence_id);
)sql";

namespace {

int writeSchema(sqlite3* db, const std::string& path, const std::string& hash1, const std::string& hash2) {
    const std::string action = "Control file " + path + " could not be written";
    const std::string marks = "PRAGMA application_id = " + std::to_string(static_cast<int32_t>(kApplicationId)) +
                              "; PRAGMA user_version = " + std::to_string(kFormatVersion) + ";";
    for (const char* sql : {"PRAGMA journal_mode = DELETE", "BEGIN IMMEDIATE", marks.c_str(), kSchemaSql})
        if (int rc = execute(db, sql); rc != SQLITE_OK)
            return sqlFailure(db, rc, action);
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "INSERT INTO access_level(level, password_hash) VALUES (?1, ?2)", -1, &statement,
                                nullptr);
    for (int level = 1; rc == SQLITE_OK && level <= 2; ++level) {
        Query insert(statement);
        insert.integer(1, level).text(2, level == 1 ? hash1 : hash2);
        rc = insert.step();
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    if (rc == SQLITE_OK)
        rc = execute(db, "COMMIT");
    return rc == SQLITE_OK ? RM_OK : sqlFailure(db, rc, action);
}

} // namespace

int createControlFile(const char* path, const char* level1Password, const char* level2Password) {
    if (!path || !*path)
        return fail(RM_E_ARGUMENT, "No path was given for the new control file.");
    const std::string where(path);
    if (!level1Password || !*level1Password || !level2Password || !*level2Password)
        return fail(RM_E_ARGUMENT, "The passwords of the new control file " + where + " must not be empty.");
    const std::optional<std::string> hash1 = hashPassword(level1Password);
    const std::optional<std::string> hash2 = hashPassword(level2Password);
    if (!hash1 || !hash2)
        return fail(RM_E_INTERNAL, "The passwords of control file " + where + " could not be hashed (out of memory).");

    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST)
            return fail(RM_E_EXISTS, "File " + where + " exists already; a new control file is never written over it.");
        return fail(RM_E_IO, "Control file " + where + " could not be created: " + std::strerror(error) + ".");
    }
    // Our descriptor is closed before SQLite opens the file, so no lock of SQLite's is ever dropped.
    ::close(fd);

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(fileUri(where, "rw").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        distrustSchema(db);
        rc = writeSchema(db, where, *hash1, *hash2);
    } else {
        rc = sqlFailure(db, rc, "Control file " + where + " could not be created");
    }
    sqlite3_close_v2(db);
    if (rc != RM_OK) {
        ::unlink(path);
        ::unlink((where + "-journal").c_str());
    }
    return rc;
}

} // namespace rightsstore
