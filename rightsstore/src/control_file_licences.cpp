// Licences of an open control file: created, rewritten, read and removed by name. The record is kept as the
// caller's 1724 bytes, so every byte of it comes back as written.
#include "control_file.h"

#include "last_error.h"
#include "licence_record.h"
#include "sqlite_query.h"
#include "stored_rules.h"
#include "text_rules.h"

#include <cstring>

namespace rightsstore {
namespace {

bool sizeIsRight(const RMLICENSEA* record) {
    return record && record->dwSize == sizeof(RMLICENSEA);
}

std::string badSize(const RMLICENSEA* record) {
    if (!record)
        return "No licence record was given.";
    return "The licence record's size field is " + std::to_string(record->dwSize) + "; it must be " +
           std::to_string(sizeof(RMLICENSEA)) + ".";
}

} // namespace

// Common first half of createLicence and writeLicence. On RM_OK a change has begun, the statement
// is ready for binding and action holds the text for later errors. The size is checked first
// because even that text needs the name out of the record.
int ControlFile::startLicenceChange(const RMLICENSEA* record, const char* verb, Sql sql, std::string& action,
                                    sqlite3_stmt*& statement) {
    if (!sizeIsRight(record))
        return fail(RM_E_ARGUMENT, badSize(record));
    action = "Licence " + quoted(recordName(*record)) + " cannot be " + verb + " in " + m_path;
    if (int rc = requireLogin(Change::Licences, action))
        return rc;
    // The record's contents are judged after the login but before beginChange, so a refused record
    // begins no change.
    if (const std::string problem = recordProblem(*record); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    if (int rc = beginChange(action))
        return rc;
    return prepare(sql, statement);
}

int ControlFile::createLicence(const RMLICENSEA* record) {
    std::string action;
    sqlite3_stmt* statement = nullptr;
    if (int rc = startLicenceChange(record, "created", Sql::LicenceInsert, action, statement))
        return rc;
    const std::string_view name = recordName(*record);
    Query insert(statement);
    // The name column is taken from the record itself, so the two agree. The blob is the whole
    // struct, size field included.
    insert.text(1, name).blob(2, record, sizeof *record);
    const int rc = insert.step();
    if (rc == SQLITE_DONE)
        return RM_OK;
    // The insert itself finds the duplicate, so no lookup comes first. This is an extended result
    // code: a connection without those would give plain SQLITE_CONSTRAINT and end in failed below.
    if (rc == SQLITE_CONSTRAINT_UNIQUE)
        return fail(RM_E_EXISTS, "Licence " + quoted(name) + " already exists in " + m_path + ".");
    return failed(rc, action);
}

int ControlFile::writeLicence(const RMLICENSEA* record) {
    std::string action;
    sqlite3_stmt* statement = nullptr;
    if (int rc = startLicenceChange(record, "rewritten", Sql::LicenceUpdate, action, statement))
        return rc;
    const std::string_view name = recordName(*record);
    Query update(statement);
    update.text(1, name).blob(2, record, sizeof *record);
    const int rc = update.step();
    if (rc != SQLITE_DONE)
        return failed(rc, action);
    // An UPDATE that matches no row still ends in SQLITE_DONE, so only the row count shows that
    // the licence is missing.
    return sqlite3_changes(m_db) == 0 ? missingLicence(name) : RM_OK;
}

int ControlFile::readLicence(const char* name, RMLICENSEA* record) {
    // The record is output, yet the caller must set its size field first. Only the copy at the end
    // writes to it, so a failure leaves it unchanged.
    if (!sizeIsRight(record))
        return fail(RM_E_ARGUMENT, badSize(record));
    if (const std::string problem = lookupProblem("licence name", name); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    const std::string action = "Licence " + quoted(name) + " could not be read from " + m_path;
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(Sql::LicenceRecord, statement))
        return rc;
    Query query(statement);
    const std::string storedAs = storedName(name);
    query.text(1, storedAs);
    const int rc = query.step();
    if (rc == SQLITE_DONE)
        return missingLicence(name);
    if (rc != SQLITE_ROW)
        return failed(rc, action);
    const std::string_view stored = query.blobAt(0);
    // The copy below takes a fixed number of bytes whatever the blob's length, so it depends on
    // this check.
    if (const std::string problem = storedRecordProblem(name, stored); !problem.empty())
        return fail(RM_E_FORMAT, action + ": the file is damaged. " + problem);
    std::memcpy(record, stored.data(), sizeof *record);
    return RM_OK;
}

int ControlFile::removeLicence(const char* name) {
    if (const std::string problem = lookupProblem("licence name", name); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    const std::string action = "Licence " + quoted(name) + " cannot be removed from " + m_path;
    if (int rc = requireLogin(Change::Licences, action))
        return rc;
    if (int rc = beginChange(action))
        return rc;
    int64_t id = 0;
    if (int rc = lookUpLicence(name, id, action))
        return rc;
    // The licence goes with its memberships, all or nothing.
    if (int rc = execute(m_db, "SAVEPOINT remove_licence"); rc != SQLITE_OK)
        return failed(rc, action);
    int rc = SQLITE_OK;
    // Both membership tables refer to licence(id), so their rows go first; with foreign keys
    // enforced, deleting the licence first would fail.
    for (Sql which : {Sql::LicenceUsersDelete, Sql::LicenceInfobasesDelete, Sql::LicenceDelete}) {
        sqlite3_stmt* statement = nullptr;
        if (int prepared = prepare(which, statement)) {
            // ROLLBACK TO undoes the deletes but keeps the savepoint open, so RELEASE must follow.
            execute(m_db, "ROLLBACK TO remove_licence; RELEASE remove_licence");
            return prepared;
        }
        Query remove(statement);
        remove.integer(1, id);
        if ((rc = remove.step()) != SQLITE_DONE)
            break;
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        // The error text is made before the rollback, whose own statements would replace the
        // connection's last error.
        const int code = failed(rc, action);
        // Some errors, such as a full disk, can make SQLite roll back the whole transaction by
        // itself. Autocommit is then on again and the savepoint is gone.
        if (!sqlite3_get_autocommit(m_db))
            execute(m_db, "ROLLBACK TO remove_licence; RELEASE remove_licence");
        return code;
    }
    if (int released = execute(m_db, "RELEASE remove_licence"); released != SQLITE_OK)
        return failed(released, action);
    return RM_OK;
}

} // namespace rightsstore
