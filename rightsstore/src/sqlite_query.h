// Small helpers over SQLite: a statement in use that is reset when it goes out of scope, and the mapping of
// SQLite failures onto the store's results and texts.
#pragma once

#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace rightsstore {

// One use of a prepared statement. Values are copied when bound; the statement is reset and its bindings
// cleared on destruction, so a cached statement never keeps a lock or a stale value between calls.
class Query {
public:
    explicit Query(sqlite3_stmt* statement) : m_statement(statement) {}
    ~Query() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& text(int index, std::string_view value) {
        sqlite3_bind_text(m_statement, index, value.data() ? value.data() : "", static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    Query& blob(int index, const void* data, size_t size) {
        sqlite3_bind_blob(m_statement, index, data, static_cast<int>(size), SQLITE_TRANSIENT);
        return *this;
    }
    Query& integer(int index, int64_t value) {
        sqlite3_bind_int64(m_statement, index, value);
        return *this;
    }

    int step() { return sqlite3_step(m_statement); }

    std::string_view textAt(int column) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return data ? std::string_view(data, static_cast<size_t>(sqlite3_column_bytes(m_statement, column)))
                    : std::string_view();
    }
    std::string_view blobAt(int column) const {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        return data ? std::string_view(data, static_cast<size_t>(sqlite3_column_bytes(m_statement, column)))
                    : std::string_view();
    }
    int64_t integerAt(int column) const { return sqlite3_column_int64(m_statement, column); }
    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    bool isText(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_TEXT; }

private:
    sqlite3_stmt* m_statement;
};

// Records a failed SQLite call as the store's last error and returns the store's code. `action` says what
// failed and names the file ("Licence "Sales" could not be created in /srv/acme.lcf"); the reason follows.
int sqlFailure(sqlite3* db, int rc, const std::string& action);

// A file: URI for the path, so that nothing in the name is read as a URI parameter; `mode` "rw" or "ro"
// makes sure SQLite never creates the file, "rwc" lets it.
std::string fileUri(const std::string& path, const char* mode);

// Control files come from shared folders: their schema is not trusted to run functions or virtual tables with
// side effects, and nothing may corrupt the file on purpose (writable_schema, direct page writes).
void distrustSchema(sqlite3* db);

// Runs SQL that returns no rows we need; returns the SQLite result.
int execute(sqlite3* db, const char* sql);

} // namespace rightsstore
