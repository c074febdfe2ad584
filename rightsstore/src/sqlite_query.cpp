/*
 * Turns SQLite results into the store's codes and sentences, builds the URI for opening a file,
 * and restricts what a connection may do. Only sqlFailure records an error, through fail; execute
 * hands back the raw SQLite result, so its caller decides whether to pass that on to sqlFailure.
 */
#include "sqlite_query.h"

#include "last_error.h"
#include "rmapi.h"

#include <cstring>

namespace rightsstore {

int sqlFailure(sqlite3* db, int rc, const std::string& action) {
    // Read before any other call on the connection, which could replace the message; without a
    // connection only the general text for rc is left.
    const std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (rc == SQLITE_READONLY_ROLLBACK) // a hot journal that this connection may not roll back
        return fail(RM_E_IO, action + ": it holds a change left unfinished by a program that died; open the file "
                                      "with write access once to roll it back.");
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ, 266, becomes 10,
    // SQLITE_IOERR. The rollback case is tested above because masking would turn it into plain
    // SQLITE_READONLY.
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return fail(RM_E_BUSY, action + ": the file is being changed by another program; try again later.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return fail(RM_E_FORMAT, action + ": the file is damaged (" + detail + ").");
    case SQLITE_READONLY:
        return fail(RM_E_IO, action + ": the file is read-only here (" + detail + ").");
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_PROTOCOL:
        return fail(RM_E_IO, action + ": the file could not be read or written (" + detail + ").");
    case SQLITE_NOMEM:
        return fail(RM_E_INTERNAL, action + ": out of memory.");
    default:
        return fail(RM_E_INTERNAL, action + ": unexpected database error (" + detail + ").");
    }
}

std::string fileUri(const std::string& path, const char* mode) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = path.starts_with('/') ? "file://" : "file:";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            (byte != 0 && std::strchr("-._~/", byte))) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 0xF];
        }
    }
    return uri + "?mode=" + mode;
}

void distrustSchema(sqlite3* db) {
    // Both settings belong to the connection and not to the file, so each new connection needs
    // them again.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

int execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

} // namespace rightsstore
