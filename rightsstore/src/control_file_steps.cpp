// The steps of a session: each step's rows recorded with SQLite's session extension inside the write
// transaction, undone by applying the inverse changeset and redone by applying the changeset, each all or
// nothing; the lock given back when no step is held, and taken again by a redo.
#include "control_file.h"

#include "control_file_format.h"
#include "last_error.h"
#include "sqlite_query.h"
#include "text_rules.h"

#include <cstring>
#include <map>
#include <memory>

namespace rightsstore {
namespace {

RMXCOMMITHOOK s_commitHook = nullptr;

// SQLite calls this only for transactions that wrote.
int onCommit(void* context) {
    if (s_commitHook)
        s_commitHook(static_cast<const char*>(context));
    return 0;
}

// Any conflict means the file is not as the step left it: nothing of the step is applied.
int abortOnConflict(void*, int, sqlite3_changeset_iter*) {
    return SQLITE_CHANGESET_ABORT;
}

struct ChangesetFree {
    void operator()(void* p) const { sqlite3_free(p); }
};

std::string valueText(sqlite3_value* value) {
    if (!value)
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? std::string(text, static_cast<size_t>(sqlite3_value_bytes(value))) : std::string();
}

} // namespace

void ControlFile::setCommitHook(RMXCOMMITHOOK hook) {
    s_commitHook = hook;
}

void ControlFile::installCommitHook() {
    sqlite3_commit_hook(m_db, onCommit, const_cast<char*>(m_path.c_str()));
}

int ControlFile::beginStep() {
    if (m_session)
        return fail(RM_E_ARGUMENT, "A step of the changes to " + m_path + " is being recorded already.");
    if (m_readOnly)
        return fail(RM_E_ACCESS, "No step can be recorded for " + m_path + ": the file was opened for reading only.");
    sqlite3_session* session = nullptr;
    int rc = sqlite3session_create(m_db, "main", &session);
    if (rc == SQLITE_OK)
        rc = sqlite3session_attach(session, nullptr);
    if (rc != SQLITE_OK) {
        if (session)
            sqlite3session_delete(session);
        return sqlFailure(m_db, rc, "No step of the changes to " + m_path + " could be recorded");
    }
    m_session = session;
    m_stepNeedsLevel1 = false;
    m_stepChangesPassword = false;
    return RM_OK;
}

int ControlFile::endStep(int* kept) {
    if (kept)
        *kept = 0;
    if (!m_session)
        return fail(RM_E_ARGUMENT, "No step of the changes to " + m_path + " was begun, so none can end.");
    int size = 0;
    void* data = nullptr;
    const int rc = sqlite3session_changeset(m_session, &size, &data);
    std::unique_ptr<void, ChangesetFree> owned(data);
    sqlite3session_delete(m_session);
    m_session = nullptr;
    if (rc != SQLITE_OK) {
        // The rows are in the transaction but cannot be undone alone: they stay until the commit or a discard.
        m_unrecordedChange = true;
        return fail(RM_E_INTERNAL, "The last change to " + m_path +
                                       " could not be recorded for undoing (out of memory); it is kept and "
                                       "saved when the file closes.");
    }
    if (size == 0 || !m_inTransaction) {
        // Nothing changed (a refused change), or the transaction went with what the step did.
        releaseWhenNoStep();
        return RM_OK;
    }
    Step step;
    const auto* bytes = static_cast<const unsigned char*>(data);
    step.changeset.assign(bytes, bytes + size);
    step.needsLevel1 = m_stepNeedsLevel1;
    step.changesPassword = m_stepChangesPassword;
    m_undo.push_back(std::move(step));
    m_redo.clear();
    if (kept)
        *kept = 1;
    return RM_OK;
}

int ControlFile::steps(RMXSTEPS* out) const {
    if (!out || out->dwSize != sizeof(RMXSTEPS))
        return fail(RM_E_ARGUMENT, "The steps of " + m_path + " cannot be told: the record's size field must be " +
                                       std::to_string(sizeof(RMXSTEPS)) + ".");
    std::memset(out, 0, sizeof *out);
    out->dwSize = sizeof(RMXSTEPS);
    out->dwUndo = static_cast<uint32_t>(m_undo.size());
    out->dwRedo = static_cast<uint32_t>(m_redo.size());
    out->dwUndoLevel = m_undo.empty() ? 0 : (m_undo.back().needsLevel1 ? 1 : 2);
    out->dwRedoLevel = m_redo.empty() ? 0 : (m_redo.back().needsLevel1 ? 1 : 2);
    out->dwLocked = m_inTransaction ? 1 : 0;
    out->dwLost = m_lostCount;
    for (const Step& step : m_undo) {
        out->dwPasswords += step.changesPassword ? 1 : 0;
        out->dwAllLevel = step.needsLevel1 ? 1 : out->dwAllLevel == 0 ? 2 : out->dwAllLevel;
    }
    return RM_OK;
}

int ControlFile::walkStepRows(const std::vector<StepRow>& rows, RMXSTEPPROC pfn, long context) {
    if (!pfn)
        return RM_OK;
    for (const StepRow& row : rows) {
        RMXSTEPCHANGEA change{};
        change.nChange = row.change;
        change.nRow = row.row;
        change.pszLicense = row.licence.c_str();
        change.pszUser = row.user.c_str();
        change.id = row.id;
        change.pszTitle = row.title.c_str();
        change.nLevel = row.level;
        if (!pfn(context, &change))
            break;
    }
    clearLastError();
    return RM_OK;
}

int ControlFile::stepChanges(uint32_t index, RMXSTEPPROC pfn, long context) {
    if (!pfn)
        return fail(RM_E_ARGUMENT, "No callback for the rows of a step was given.");
    const size_t held = m_undo.size() + m_redo.size();
    if (index >= held)
        return fail(RM_E_NOTFOUND, "Step " + std::to_string(index + 1) + " of the changes to " + m_path +
                                       " does not exist; " + std::to_string(held) + " are held.");
    // Redo steps are kept next last: step undo.size() is the next redo.
    const Step& step = index < m_undo.size() ? m_undo[index] : m_redo[m_redo.size() - 1 - (index - m_undo.size())];
    std::vector<StepRow> rows;
    if (int rc = readStepRows(step.changeset.data(), static_cast<int>(step.changeset.size()), rows))
        return rc;
    return walkStepRows(rows, pfn, context);
}

int ControlFile::readStepRows(const void* changeset, int size, std::vector<StepRow>& rows) {
    const std::string action = "The changes held for " + m_path + " could not be read";
    // A licence row of the set names its licence; every other licence is in the file as it is now.
    std::map<int64_t, std::string> names;
    struct Pending {
        StepRow row;
        int64_t licenceId;
    };
    std::vector<Pending> pending;
    sqlite3_changeset_iter* iter = nullptr;
    int rc = sqlite3changeset_start(&iter, size, const_cast<void*>(changeset));
    if (rc != SQLITE_OK)
        return sqlFailure(m_db, rc, action);
    while ((rc = sqlite3changeset_next(iter)) == SQLITE_ROW) {
        const char* table = nullptr;
        int columns = 0, op = 0, indirect = 0;
        sqlite3changeset_op(iter, &table, &columns, &op, &indirect);
        auto value = [&](int column) {
            sqlite3_value* v = nullptr;
            if (op == SQLITE_INSERT)
                sqlite3changeset_new(iter, column, &v);
            else
                sqlite3changeset_old(iter, column, &v);
            return v;
        };
        Pending item{};
        item.row.change = op == SQLITE_INSERT   ? RMXCHANGE_INSERT
                          : op == SQLITE_DELETE ? RMXCHANGE_DELETE
                                                : RMXCHANGE_UPDATE;
        const std::string_view name = table ? table : "";
        if (name == "licence") {
            item.row.row = RMXROW_LICENSE;
            item.licenceId = sqlite3_value_int64(value(0));
            if (op != SQLITE_UPDATE)
                names[item.licenceId] = valueText(value(1));
        } else if (name == "licence_user") {
            item.row.row = RMXROW_USER;
            item.licenceId = sqlite3_value_int64(value(0));
            item.row.user = valueText(value(1));
        } else if (name == "licence_infobase") {
            item.row.row = RMXROW_INFOBASE;
            item.licenceId = sqlite3_value_int64(value(0));
            sqlite3_value* identity = value(1);
            if (identity && sqlite3_value_bytes(identity) == static_cast<int>(sizeof(NFOID)))
                std::memcpy(&item.row.id, sqlite3_value_blob(identity), sizeof(NFOID));
            item.row.title = valueText(value(2));
        } else if (name == "access_level") {
            item.row.row = RMXROW_PASSWORD;
            item.row.level = static_cast<int>(sqlite3_value_int64(value(0)));
            item.licenceId = 0;
        } else {
            continue;
        }
        pending.push_back(std::move(item));
    }
    const int end = sqlite3changeset_finalize(iter);
    if (rc != SQLITE_DONE || end != SQLITE_OK)
        return sqlFailure(m_db, rc != SQLITE_DONE ? rc : end, action);

    sqlite3_stmt* lookup = nullptr;
    for (Pending& item : pending) {
        if (item.row.row == RMXROW_PASSWORD) {
            rows.push_back(std::move(item.row));
            continue;
        }
        auto found = names.find(item.licenceId);
        if (found == names.end()) {
            if (!lookup && (rc = sqlite3_prepare_v2(m_db, "SELECT name FROM licence WHERE id = ?1", -1, &lookup,
                                                    nullptr)) != SQLITE_OK)
                return failed(rc, action);
            sqlite3_bind_int64(lookup, 1, item.licenceId);
            std::string shown;
            if (sqlite3_step(lookup) == SQLITE_ROW)
                shown = reinterpret_cast<const char*>(sqlite3_column_text(lookup, 0));
            sqlite3_reset(lookup);
            found = names.emplace(item.licenceId, shown).first;
        }
        item.row.licence = found->second;
        rows.push_back(std::move(item.row));
    }
    sqlite3_finalize(lookup);
    return RM_OK;
}

int ControlFile::applyStep(const std::vector<unsigned char>& changeset, bool invert, const std::string& action,
                           std::vector<StepRow>& rows) {
    int size = static_cast<int>(changeset.size());
    void* data = const_cast<unsigned char*>(changeset.data());
    std::unique_ptr<void, ChangesetFree> inverse;
    if (invert) {
        void* inverted = nullptr;
        const int rc = sqlite3changeset_invert(size, data, &size, &inverted);
        inverse.reset(inverted);
        if (rc != SQLITE_OK)
            return sqlFailure(m_db, rc, action);
        data = inverted;
    }
    // Names first, while every licence a deleted row names is still in the file.
    if (int rc = readStepRows(data, size, rows))
        return rc;
    // SQLite applies the set under a savepoint of its own: on any failure nothing of it stays.
    const int rc = sqlite3changeset_apply(m_db, size, data, nullptr, abortOnConflict, nullptr);
    if (rc == SQLITE_ABORT || rc == SQLITE_CONSTRAINT)
        return fail(RM_E_BUSY, action + ": the file is no longer as the change left it.");
    if (rc != SQLITE_OK)
        return failed(rc, action);
    return RM_OK;
}

int ControlFile::stepAccess(const Step& step, const std::string& refused) const {
    if (step.needsLevel1 ? m_loginMode == 1 : m_loginMode != 0)
        return RM_OK;
    const std::string state = m_loginMode == 0 ? "the file is not logged in" : "the current login is at level 2";
    return fail(RM_E_ACCESS, refused + ": it needs a login at " + (step.needsLevel1 ? "level 1" : "level 1 or 2") +
                                 ", and " + state + ".");
}

int ControlFile::undo(RMXSTEPPROC pfn, long context) {
    const std::string action = "The last change to " + m_path + " cannot be undone";
    if (m_session)
        return fail(RM_E_ARGUMENT, action + " while a step is being recorded.");
    if (m_undo.empty())
        return fail(RM_E_NOTFOUND, action + ": no change is held.");
    if (int rc = stepAccess(m_undo.back(), action))
        return rc;
    if (!m_inTransaction)
        return fail(RM_E_INTERNAL, action + ": the session's transaction is gone.");
    std::vector<StepRow> rows;
    if (int rc = applyStep(m_undo.back().changeset, true, action, rows))
        return rc;
    m_redo.push_back(std::move(m_undo.back()));
    m_undo.pop_back();
    releaseWhenNoStep();
    return walkStepRows(rows, pfn, context);
}

int ControlFile::redo(RMXSTEPPROC pfn, long context) {
    const std::string action = "The last undone change to " + m_path + " cannot be redone";
    if (m_session)
        return fail(RM_E_ARGUMENT, action + " while a step is being recorded.");
    if (m_redo.empty())
        return fail(RM_E_NOTFOUND, action + ": no undone change is held.");
    if (int rc = stepAccess(m_redo.back(), action))
        return rc;
    const bool lockTaken = !m_inTransaction;
    if (lockTaken) {
        uint32_t version = 0;
        if (int rc = dataVersion(&version))
            return rc;
        if (version != m_releasedVersion) {
            m_redo.clear();
            return fail(RM_E_BUSY, action + ": another program saved changes to the file after the undo, so the "
                                            "undone changes were dropped.");
        }
        if (int rc = beginChange(action))
            return rc;
        // Taken for the redo, which is recorded: no change outside a step is held.
        m_unrecordedChange = false;
    }
    std::vector<StepRow> rows;
    if (int rc = applyStep(m_redo.back().changeset, false, action, rows)) {
        if (lockTaken && m_inTransaction) {
            execute(m_db, "ROLLBACK");
            m_inTransaction = false;
        }
        return rc;
    }
    // The transaction holds a change again: a later refused change keeps it.
    m_changed = true;
    m_undo.push_back(std::move(m_redo.back()));
    m_redo.pop_back();
    return walkStepRows(rows, pfn, context);
}

void ControlFile::releaseWhenNoStep() {
    if (!m_undo.empty() || m_unrecordedChange || !m_inTransaction || m_session)
        return;
    // Every held change was undone: the file is as before the session's first change.
    execute(m_db, "ROLLBACK");
    m_inTransaction = false;
    m_changed = false;
    uint32_t version = 0;
    m_releasedVersion = dataVersion(&version) == RM_OK ? version : 0;
    clearLastError();
}

int ControlFile::discard() {
    const std::string refused = "The changes to " + m_path + " cannot be discarded";
    if (m_session)
        return fail(RM_E_ARGUMENT, refused + " while a step is recorded.");
    for (const Step& step : m_undo)
        if (int rc = stepAccess(step, refused))
            return rc;
    if (m_inTransaction && !sqlite3_get_autocommit(m_db)) {
        const int rc = execute(m_db, "ROLLBACK");
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(m_db))
            return failed(rc, "The changes to " + m_path + " could not be discarded");
    }
    m_inTransaction = false;
    m_changed = false;
    dropSteps();
    return RM_OK;
}

int ControlFile::dropRedo() {
    m_redo.clear();
    return RM_OK;
}

void ControlFile::dropSteps() {
    m_undo.clear();
    m_redo.clear();
    m_unrecordedChange = false;
}

} // namespace rightsstore
