/*
 * Opens a control file read-only, runs a series of queries over it in one transaction and turns
 * what they find into a single result and text. Findings and SQLite failures travel separately:
 * each query passes its rows to a callback that adds sentences to a shared list, while a failed
 * query records an error code and ends the run. The steps go from SQLite's page-level check
 * through password verifiers and licence records to the membership tables. An error code outranks
 * the findings, since an interrupted check cannot give a full verdict.
 */
#include "control_file_check.h"

#include "control_file_format.h"
#include "last_error.h"
#include "licence_record.h"
#include "password_hash.h"
#include "rmapi.h"
#include "sqlite_query.h"
#include "stored_rules.h"
#include "text_rules.h"

#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace rightsstore {
namespace {

constexpr size_t kProblemsShown = 10;

class Checker {
public:
    Checker(sqlite3* db, const std::string& path) : m_db(db), m_path(shownPath(path)) {}

    // Runs the query and hands every row to `row`; false when SQLite failed (the failure is recorded).
    bool rows(const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        // A failed prepare skips the loop and leaves a null statement, which sqlite3_finalize
        // accepts, so both kinds of failure reach the same error path below.
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
                row(statement);
        sqlite3_finalize(statement);
        if (rc == SQLITE_DONE)
            return true;
        m_failure = sqlFailure(m_db, rc, "Control file " + m_path + " could not be checked");
        return false;
    }

    void problem(std::string text) { m_problems.push_back(std::move(text)); }

    int run() {
        // Each step returns false only when SQLite failed, so findings in one step do not keep the
        // next from running.
        integrity() && passwords() && licences() && memberships();
        if (m_failure)
            return m_failure;
        if (m_problems.empty())
            return RM_OK;
        std::string text = "Control file " + m_path + " is not sound:";
        for (size_t i = 0; i < m_problems.size() && i < kProblemsShown; ++i)
            text += " " + m_problems[i];
        // With 12 problems, the first ten are written out and the text ends in "(2 more
        // problems)".
        if (m_problems.size() > kProblemsShown)
            text += " (" + std::to_string(m_problems.size() - kProblemsShown) + " more problems)";
        return fail(RM_E_FORMAT, text);
    }

private:
    // The view points into SQLite's own memory and is valid only until the next step or finalize,
    // so callbacks copy what they keep. The text is fetched before its byte count because fetching
    // may convert the value and change its length. NULL gives an empty view.
    static std::string_view textOf(sqlite3_stmt* statement, int column) {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return data ? std::string_view(data, static_cast<size_t>(sqlite3_column_bytes(statement, column)))
                    : std::string_view();
    }

    bool integrity() {
        // A sound database yields the single row "ok"; otherwise there is one row per fault, and
        // the argument stops SQLite after 20.
        return rows("PRAGMA integrity_check(20)", [&](sqlite3_stmt* s) {
            if (textOf(s, 0) != "ok")
                problem("SQLite reports: " + std::string(textOf(s, 0)) + ".");
        });
    }

    bool passwords() {
        std::set<int64_t> levels;
        const bool ok = rows("SELECT level, password_hash FROM access_level", [&](sqlite3_stmt* s) {
            const int64_t level = sqlite3_column_int64(s, 0);
            levels.insert(level);
            if (const std::string why = verifierProblem(std::string(textOf(s, 1))); !why.empty())
                problem("The password verifier of level " + std::to_string(level) + " " + why + ".");
        });
        // Missing levels are judged only after a complete read; a query that broke off halfway
        // would make existing levels look absent.
        for (int level : {1, 2})
            if (ok && !levels.contains(level))
                problem("There is no password for level " + std::to_string(level) + ".");
        return ok;
    }

    bool licences() {
        return rows("SELECT name, record, typeof(name) FROM licence", [&](sqlite3_stmt* s) {
            const std::string_view name = textOf(s, 0);
            // The type has to come from SQL, because reading the name as text converts a number
            // silently and the value would then look normal.
            if (textOf(s, 2) != "text")
                problem("A licence name is stored as " + std::string(textOf(s, 2)) + ", not as text.");
            if (std::string why = nameProblem("Licence name", name, RM_LICENSE_NAME_MAX); !why.empty())
                problem(why);
            const auto* blob = static_cast<const char*>(sqlite3_column_blob(s, 1));
            // SQLite returns a null pointer for a zero-length blob, so an empty record becomes an
            // empty view and is judged like any other.
            const std::string_view stored(blob ? blob : "", static_cast<size_t>(sqlite3_column_bytes(s, 1)));
            if (std::string why = storedRecordProblem(name, stored); !why.empty()) {
                problem(why);
                // Leaving here keeps a rejected blob from reaching the memcpy, which reads a full
                // RMLICENSEA whatever the blob's length.
                return;
            }
            RMLICENSEA record;
            // Copied rather than cast, since the blob's bytes need not be aligned for the
            // structure.
            std::memcpy(&record, stored.data(), sizeof record);
            if (record.dwSize != sizeof record)
                problem("The record of licence " + quoted(name) + " has a wrong size field.");
            else if (std::string why = recordProblem(record); !why.empty())
                problem(why);
            else if (recordName(record) != name)
                problem("The record of licence " + quoted(name) + " carries another name.");
        });
    }

    bool memberships() {
        const auto count = [&](const char* sql, const char* what) {
            // An aggregate without grouping returns exactly one row, even for an empty table, and
            // a count of zero adds no problem.
            return rows(sql, [&](sqlite3_stmt* s) {
                if (const int64_t n = sqlite3_column_int64(s, 0); n > 0)
                    problem(std::to_string(n) + " " + what + ".");
            });
        };
        return count("SELECT count(*) FROM licence_user WHERE licence_id NOT IN (SELECT id FROM licence)",
                     "user memberships name a licence that does not exist") &&
               count("SELECT count(*) FROM licence_infobase WHERE licence_id NOT IN (SELECT id FROM licence)",
                     "infobase memberships name a licence that does not exist") &&
               count("SELECT count(*) FROM (SELECT 1 FROM licence_user GROUP BY licence_id, user_name "
                     "HAVING count(*) > 1)",
                     "user memberships are recorded twice") &&
               count("SELECT count(*) FROM (SELECT 1 FROM licence_infobase GROUP BY licence_id, identity "
                     "HAVING count(*) > 1)",
                     "infobase memberships are recorded twice") &&
               count("SELECT count(*) FROM licence_user WHERE typeof(user_name) <> 'text'",
                     "user names are not stored as text") &&
               rows("SELECT DISTINCT user_name FROM licence_user",
                    [&](sqlite3_stmt* s) {
                        if (std::string why = nameProblem("User name", textOf(s, 0), RM_USER_NAME_MAX); !why.empty())
                            problem(why);
                    }) &&
               rows("SELECT identity, typeof(identity), title, path FROM licence_infobase", [&](sqlite3_stmt* s) {
                   const std::string_view title = textOf(s, 2);
                   const auto* blob = static_cast<const char*>(sqlite3_column_blob(s, 0));
                   const std::string_view identity(blob ? blob : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
                   if (textOf(s, 1) != "blob")
                       problem("The identity of infobase " + quoted(title) + " is malformed.");
                   else if (std::string why = storedIdentityProblem(title, identity); !why.empty())
                       problem(why);
                   // What reading refuses, then the rules for new titles.
                   if (std::string why = storedTitleProblem(title); !why.empty())
                       problem(why);
                   else if (std::string rule = nameProblem("Infobase title", title, RM_INFOBASE_TITLE_MAX);
                            !rule.empty())
                       problem(rule);
                   if (std::string why = storedPathProblem(title, textOf(s, 3)); !why.empty())
                       problem(why);
               });
    }

    // Borrowed: checkControlFile opens and closes the connection.
    sqlite3* m_db;
    std::string m_path;
    std::vector<std::string> m_problems;
    int m_failure = RM_OK;
};

} // namespace

int checkControlFile(const std::string& path) {
    ControlFileConnection connection;
    // The quick check is left out because the full integrity check follows. On failure no
    // connection has been handed over, so there is nothing to close.
    if (int rc = connectControlFile(path, Access::ReadOnly, false, connection))
        return rc;
    // One transaction makes all the queries see the same state; otherwise a commit by another
    // program between two of them could look like a broken reference.
    int rc = execute(connection.db, "BEGIN");
    if (rc == SQLITE_OK) {
        rc = Checker(connection.db, path).run();
        execute(connection.db, "ROLLBACK");
    } else {
        rc = sqlFailure(connection.db, rc, "Control file " + shownPath(path) + " could not be checked");
    }
    sqlite3_close_v2(connection.db);
    return rc;
}

} // namespace rightsstore
