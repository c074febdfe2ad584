// Making a new control file: the schema and the two password verifiers in one transaction, in a file of its
// own that is then moved into place without ever replacing an existing file.
#include "control_file_format.h"

#include "last_error.h"
#include "password_hash.h"
#include "rmadmin.h"
#include "sqlite_query.h"
#include "text_rules.h"
#include "whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// Schema and verifiers into a file that exists, empty, at `path`; `shown` names the new control file in errors.
// Our descriptor was closed before SQLite opens the file, so no lock of SQLite's is ever dropped.
int writeNewFile(const std::string& path, const std::string& shown, const std::string& hash1,
                 const std::string& hash2) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(fileUri(path, "rw").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        distrustSchema(db);
        rc = writeSchema(db, shown, hash1, hash2);
    } else {
        rc = sqlFailure(db, rc, "Control file " + shown + " could not be created");
    }
    sqlite3_close_v2(db);
    if (rc != RM_OK) {
        ::unlink(path.c_str());
        ::unlink((path + "-journal").c_str());
    }
    return rc;
}

int exists(const std::string& shown) {
    return fail(RM_E_EXISTS, "File " + shown + " exists already; a new control file is never written over it.");
}

int notCreated(const std::string& shown, int error) {
    return fail(RM_E_IO, "Control file " + shown + " could not be created: " + std::strerror(error) + ".");
}

// Today's way where nothing better works: an exclusive create at the path, then the content.
int createInPlace(const std::string& path, const std::string& shown, const std::string& hash1,
                  const std::string& hash2) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno == EEXIST ? exists(shown) : notCreated(shown, errno);
    ::close(fd);
    return writeNewFile(path, shown, hash1, hash2);
}

// Removes what a create that died left in the folder: a temporary file of this user, untouched for more than
// a minute and not locked by a create that is still running (each holds a lock on its own while it works).
// The file writer's temporary files of other kinds (an infobase file's) go the same way.
void removeDeadCreatesLeftovers(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!wholefile::IsTemporaryName(name))
            continue;
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
            now - info.st_mtime <= 60)
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(path.c_str());
            ::unlink((path + "-journal").c_str());
        }
        ::close(fd);
    }
    ::closedir(dir);
}

RMXCREATEHOOK s_createHook = nullptr;

void reached(const char* stage) {
    if (s_createHook)
        s_createHook(stage);
}

} // namespace

void setCreateHook(RMXCREATEHOOK hook) {
    s_createHook = hook;
}

int createControlFile(const char* path, const char* level1Password, const char* level2Password) {
    if (!path || !*path)
        return fail(RM_E_ARGUMENT, "No path was given for the new control file.");
    const std::string target(path);
    const std::string shown = shownPath(target);
    if (!level1Password || !*level1Password || !level2Password || !*level2Password)
        return fail(RM_E_ARGUMENT, "The passwords of the new control file " + shown + " must not be empty.");
    struct stat info {};
    if (::lstat(path, &info) == 0)
        return exists(shown);
    const std::optional<std::string> hash1 = hashPassword(level1Password);
    const std::optional<std::string> hash2 = hashPassword(level2Password);
    if (!hash1 || !hash2)
        return fail(RM_E_INTERNAL, "The passwords of control file " + shown + " could not be hashed (out of memory).");

    // The whole file is made under a temporary name in the same folder and then moved into place without
    // replacing anything, so the path holds a whole control file or nothing, whenever the program stops.
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    removeDeadCreatesLeftovers(folder);
    // Locked until the end: the lock tells a later create that this file is not left over. Our descriptor
    // stays open while SQLite works on the file, so no lock of SQLite's is ever dropped.
    wholefile::NewFileBeside temporary(target, 0600);
    if (temporary.Error())
        return notCreated(shown, temporary.Error());
    reached("created");
    if (int rc = writeNewFile(temporary.TemporaryPath(), shown, *hash1, *hash2))
        return rc;
    reached("written");

    switch (const int placed = temporary.PlaceWithoutReplacing()) {
    case 0:
        break;
    case EEXIST:
        return exists(shown);
    case wholefile::NewFileBeside::kCannotPlace:
        if (int rc = createInPlace(target, shown, *hash1, *hash2))
            return rc;
        wholefile::SyncFolderOf(target);
        break;
    default:
        return notCreated(shown, placed);
    }
    reached("placed");
    return RM_OK;
}

} // namespace rightsstore
