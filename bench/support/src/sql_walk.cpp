// (c): the same rows straight from the file with SQLite, read-only, as plainly as SQL reads them.
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

#include "stopwatch.h"
#include "walks.h"

// Lists the licences first, then runs two prepared queries per licence, for its users and its
// infobases, and copies the results into rows. Returns the milliseconds spent stepping and
// copying, or -1 when the open or a prepare fails; a failed open leaves rows as the caller passed
// it.
double WalkThroughSql(const std::string& path, std::vector<LicenceRows>& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bench_store: %s: %s\n", path.c_str(), sqlite3_errmsg(db));
        // A failed open can still hand back a handle, which holds the error text and has to be
        // closed.
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* licences = nullptr;
    sqlite3_stmt* users = nullptr;
    sqlite3_stmt* infobases = nullptr;
    // The && chain stops at the first failure, leaving later statements null, which
    // sqlite3_finalize accepts.
    bool bOk =
        sqlite3_prepare_v2(db, "SELECT id, name FROM licence ORDER BY id", -1, &licences, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT user_name FROM licence_user WHERE licence_id = ?1 ORDER BY user_name", -1,
                           &users, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT identity, title FROM licence_infobase WHERE licence_id = ?1 "
                           "ORDER BY title, identity",
                           -1, &infobases, nullptr) == SQLITE_OK;
    rows.clear();
    // Started after the open and the prepares, so neither counts in the result.
    Stopwatch watch;
    std::vector<sqlite3_int64> ids;
    while (bOk && sqlite3_step(licences) == SQLITE_ROW) {
        // ids[l] and rows[l] describe the same licence; the second loop relies on that pairing.
        ids.push_back(sqlite3_column_int64(licences, 0));
        rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(licences, 1)), {}, {}, {}});
    }
    for (size_t l = 0; bOk && l < ids.size(); ++l) {
        sqlite3_bind_int64(users, 1, ids[l]);
        while (sqlite3_step(users) == SQLITE_ROW)
            rows[l].users.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(users, 0)));
        // A statement must be reset before ?1 can be bound to the next licence.
        sqlite3_reset(users);
        sqlite3_bind_int64(infobases, 1, ids[l]);
        while (sqlite3_step(infobases) == SQLITE_ROW) {
            // A blob of another size leaves the identity all zero, yet it is still pushed, so
            // identities[i] and titles[i] stay one infobase.
            NFOID id{};
            if (sqlite3_column_bytes(infobases, 0) == int(sizeof id))
                std::memcpy(&id, sqlite3_column_blob(infobases, 0), sizeof id);
            rows[l].identities.push_back(id);
            rows[l].titles.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(infobases, 1)));
        }
        sqlite3_reset(infobases);
    }
    const double ms = watch.Milliseconds();
    if (!bOk)
        std::fprintf(stderr, "bench_store: %s: %s\n", path.c_str(), sqlite3_errmsg(db));
    // Statements go before the connection, since sqlite3_close refuses while any is unfinalized.
    sqlite3_finalize(licences);
    sqlite3_finalize(users);
    sqlite3_finalize(infobases);
    sqlite3_close(db);
    return bOk ? ms : -1;
}
