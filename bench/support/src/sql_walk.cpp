// (c): the same rows straight from the file with SQLite, read-only, in one read transaction, by the fastest of
// several plans; every plan must give the same rows in the same order.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <unordered_map>

#include "stopwatch.h"
#include "walks.h"

namespace {

// The position of a name is its plan number and must match the cases in WalkThroughSqlPlan. A name
// added without a case reaches the default there, and WalkThroughSql then returns -1.
const char* const kPlanNames[] = {
    "per licence, statements prepared once",
    "whole tables in key order, infobases sorted by SQL",
    "whole tables in key order, infobases sorted per licence",
};
constexpr int kPlans = int(sizeof kPlanNames / sizeof kPlanNames[0]);

// Owns one prepared statement for the length of a scope. Copying is deleted because two owners
// would finalize the same statement twice. The plans keep these as locals, so they are finalized
// before WalkThroughSqlPlan commits and closes the connection.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { m_bOk = sqlite3_prepare_v2(db, sql, -1, &m_p, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(m_p); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return m_bOk; }
    bool Row() { return sqlite3_step(m_p) == SQLITE_ROW; }
    sqlite3_stmt* operator*() const { return m_p; }
    // The pointer belongs to SQLite and holds only until the statement is stepped, reset or
    // finalized, so callers copy the text into a string at once.
    const char* Text(int n) const { return reinterpret_cast<const char*>(sqlite3_column_text(m_p, n)); }
    // A blob whose length is not exactly that of NFOID gives an all-zero identity instead of a
    // partial copy.
    NFOID Identity(int n) const {
        NFOID id{};
        if (sqlite3_column_bytes(m_p, n) == int(sizeof id))
            std::memcpy(&id, sqlite3_column_blob(m_p, n), sizeof id);
        return id;
    }

private:
    sqlite3_stmt* m_p = nullptr;
    bool m_bOk = false;
};

// The licences in creation order; their ids go to ids. Read by the index on their names, which holds names and
// ids in far fewer pages than the table with its records, and then put in the order of their ids.
bool ReadLicences(sqlite3* db, std::vector<sqlite3_int64>& ids, std::vector<LicenceRows>& rows) {
    Statement licences(db, "SELECT id, name FROM licence ORDER BY name");
    if (!licences.Ok())
        return false;
    std::vector<std::pair<sqlite3_int64, std::string>> read;
    while (licences.Row())
        read.emplace_back(sqlite3_column_int64(*licences, 0), licences.Text(1));
    std::sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [id, name] : read) {
        // ids and rows grow together, so ids[l] is the id of rows[l]. ids also ends up ascending,
        // which the binary search in WholeTables depends on.
        ids.push_back(id);
        rows.push_back({std::move(name), {}, {}, {}});
    }
    return true;
}

// Plan 0: two statements are prepared once and run again for each licence with its id bound, so
// the rows arrive already grouped and sorted and can be appended directly to rows[l].
bool PerLicence(sqlite3* db, std::vector<LicenceRows>& rows) {
    std::vector<sqlite3_int64> ids;
    Statement users(db, "SELECT user_name FROM licence_user WHERE licence_id = ?1 ORDER BY user_name");
    Statement infobases(db, "SELECT identity, title FROM licence_infobase WHERE licence_id = ?1 "
                            "ORDER BY title, identity");
    if (!users.Ok() || !infobases.Ok() || !ReadLicences(db, ids, rows))
        return false;
    for (size_t l = 0; l < ids.size(); ++l) {
        sqlite3_bind_int64(*users, 1, ids[l]);
        while (users.Row())
            rows[l].users.emplace_back(users.Text(0));
        // A statement must be reset before a new value can be bound to it; without this the next
        // licence's bind would be refused.
        sqlite3_reset(*users);
        sqlite3_bind_int64(*infobases, 1, ids[l]);
        while (infobases.Row()) {
            rows[l].identities.push_back(infobases.Identity(0));
            rows[l].titles.emplace_back(infobases.Text(1));
        }
        sqlite3_reset(*infobases);
    }
    return true;
}

// Plans 1 and 2: each membership table is read in one pass, and each row is sent to its licence by
// id. bSortInSql decides whether SQLite orders the infobases or the code below does so, licence by
// licence.
bool WholeTables(sqlite3* db, bool bSortInSql, std::vector<LicenceRows>& rows) {
    std::vector<sqlite3_int64> ids;
    if (!ReadLicences(db, ids, rows))
        return false;
    // Licence ids are handed out in creation order, so a licence's place is found by a binary search.
    const auto placeOf = [&](sqlite3_int64 id) {
        // With ids 2, 5 and 9, id 5 gives place 1. Id 6 stops at 9, which is not equal, so the
        // result is rows.size(), meaning no such licence, and the loops below skip the row.
        const auto it = std::lower_bound(ids.begin(), ids.end(), id);
        return it != ids.end() && *it == id ? size_t(it - ids.begin()) : rows.size();
    };
    Statement users(db, "SELECT licence_id, user_name FROM licence_user ORDER BY licence_id, user_name");
    Statement infobases(db, bSortInSql ? "SELECT licence_id, identity, title FROM licence_infobase "
                                         "ORDER BY licence_id, title, identity"
                                       : "SELECT licence_id, identity, title FROM licence_infobase");
    if (!users.Ok() || !infobases.Ok())
        return false;
    size_t place = rows.size();
    sqlite3_int64 last = -1;
    while (users.Row()) {
        const sqlite3_int64 id = sqlite3_column_int64(*users, 0);
        // A search is made only when the id changes, so a run of rows for one licence costs one
        // look-up. Grouping saves time but is not needed for correctness, which matters for the
        // unsorted infobase query.
        if (id != last)
            place = placeOf(last = id);
        if (place < rows.size())
            rows[place].users.emplace_back(users.Text(1));
    }
    last = -1;
    while (infobases.Row()) {
        const sqlite3_int64 id = sqlite3_column_int64(*infobases, 0);
        if (id != last)
            place = placeOf(last = id);
        if (place < rows.size()) {
            rows[place].identities.push_back(infobases.Identity(1));
            rows[place].titles.emplace_back(infobases.Text(2));
        }
    }
    if (!bSortInSql) {
        // The store's order: by the title's bytes, then the identity's.
        for (LicenceRows& licence : rows) {
            // Titles and identities are parallel vectors, so a list of indexes is sorted and then
            // applied to both. Titles b, a give the order 1, 0, and each identity stays with its
            // title.
            std::vector<size_t> order(licence.titles.size());
            for (size_t k = 0; k < order.size(); ++k)
                order[k] = k;
            std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                // string::compare orders chars as unsigned bytes, so letters beyond ASCII sort
                // after ASCII ones; equal titles fall through to the identity.
                if (const int c = licence.titles[a].compare(licence.titles[b]))
                    return c < 0;
                return std::memcmp(&licence.identities[a], &licence.identities[b], sizeof(NFOID)) < 0;
            });
            std::vector<NFOID> identities;
            std::vector<std::string> titles;
            for (size_t k : order) {
                identities.push_back(licence.identities[k]);
                // Moving is possible because each index occurs once in order, and the comparisons
                // that read the titles are over.
                titles.push_back(std::move(licence.titles[k]));
            }
            licence.identities = std::move(identities);
            licence.titles = std::move(titles);
        }
    }
    return true;
}

// Compares order as well as content. The identity counts are checked before memcmp, so it never
// reads past the shorter vector.
bool SameRows(const std::vector<LicenceRows>& a, const std::vector<LicenceRows>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t l = 0; l < a.size(); ++l)
        if (a[l].name != b[l].name || a[l].users != b[l].users || a[l].titles != b[l].titles ||
            a[l].identities.size() != b[l].identities.size() ||
            std::memcmp(a[l].identities.data(), b[l].identities.data(), a[l].identities.size() * sizeof(NFOID)) != 0)
            return false;
    return true;
}

} // namespace

int SqlPlanCount() {
    return kPlans;
}

const char* SqlPlanName(int nPlan) {
    return nPlan >= 0 && nPlan < kPlans ? kPlanNames[nPlan] : "";
}

double WalkThroughSqlPlan(const std::string& path, int nPlan, std::vector<LicenceRows>& rows) {
    // Plans append to rows, so the result of an earlier run has to go first.
    rows.clear();
    sqlite3* db = nullptr;
    // Without SQLite's own locking of each call: one thread reads, as the store reads.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bench: %s: %s\n", path.c_str(), sqlite3_errmsg(db));
        // A failed open can still leave a handle, which supplies the message above and must be
        // closed too.
        sqlite3_close(db);
        return -1;
    }
    // One read transaction: the file is locked and checked once for the whole reading. The document's walks
    // are timed on an open file, and so is this.
    Stopwatch watch;
    bool bOk = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    switch (nPlan) {
    case 0:
        bOk = bOk && PerLicence(db, rows);
        break;
    case 1:
    case 2:
        bOk = bOk && WholeTables(db, nPlan == 1, rows);
        break;
    default:
        bOk = false;
    }
    // COMMIT comes first in the expression so that the transaction is ended even when the plan
    // failed.
    bOk = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && bOk;
    // Taken after the commit but before the close, so the time covers the transaction and neither
    // opening nor closing the file.
    const double ms = watch.Milliseconds();
    if (!bOk)
        std::fprintf(stderr, "bench: %s: %s\n", path.c_str(), sqlite3_errmsg(db));
    sqlite3_close(db);
    return bOk ? ms : -1;
}

// Runs each plan three times, keeps its shortest time and compares its last rows with those of
// plan 0. The first failure or mismatch returns -1 and leaves rows untouched, though pnBestPlan
// may already have been written.
double WalkThroughSql(const std::string& path, std::vector<LicenceRows>& rows, int* pnBestPlan, bool bPrint) {
    double best = -1;
    std::vector<LicenceRows> first;
    for (int nPlan = 0; nPlan < kPlans; ++nPlan) {
        std::vector<LicenceRows> planRows;
        double planBest = -1;
        for (int r = 0; r < 3; ++r) {
            const double ms = WalkThroughSqlPlan(path, nPlan, planRows);
            if (ms < 0)
                return -1;
            // Times of 12.0, 9.5 and 10.1 ms leave 9.5; the negative start value means no time
            // yet.
            planBest = planBest < 0 ? ms : std::min(planBest, ms);
        }
        if (nPlan == 0) {
            first = planRows;
        } else if (!SameRows(first, planRows)) {
            std::fprintf(stderr, "bench: the SQL plan \"%s\" read other rows than \"%s\"\n", kPlanNames[nPlan],
                         kPlanNames[0]);
            return -1;
        }
        if (bPrint)
            std::printf("  SQL plan %d (%s): %.1f ms\n", nPlan, kPlanNames[nPlan], planBest);
        // The strict comparison lets the lower plan number win a tie.
        if (best < 0 || planBest < best) {
            best = planBest;
            if (pnBestPlan)
                *pnBestPlan = nPlan;
        }
    }
    // The plans have been found equal, so plan 0's rows stand for whichever was fastest.
    rows = std::move(first);
    return best;
}
