// Memberships of an open control file: users attached to licences by name, infobases by identity. A user or
// an infobase exists only through these memberships.
#include "control_file.h"

#include "infobase_file.h"
#include "last_error.h"
#include "password_hash.h"
#include "rmadmin.h"
#include "sqlite_query.h"
#include "stored_rules.h"
#include "text_rules.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace rightsstore {
namespace {

// Licences are only looked up here: any stored name is taken.
std::string checkLicenceName(const char* name) {
    return lookupProblem("licence name", name);
}

// A user name that is attached must meet the rules for new names.
std::string checkNewUserName(const char* name) {
    if (!name)
        return "No user name was given.";
    // Only attaching applies these rules. removeUser takes its name through lookupProblem instead,
    // as licence names are, so the rules for new names do not stand in the way of detaching a
    // user.
    return nameProblem("User name", name, RM_USER_NAME_MAX);
}

// The absolute path of an existing file with every link and "." or ".." resolved.
int canonicalPath(const char* path, std::string& canonical) {
    const std::string shown = shownPath(path);
    // Given a null buffer, realpath allocates the result with malloc, so it is released with free.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path, nullptr), &std::free);
    if (!resolved) {
        // errno is saved at once, before building the message can change it.
        const int error = errno;
        // ENOTDIR means that a part before the last one is not a folder, so the file cannot exist
        // there either.
        if (error == ENOENT || error == ENOTDIR)
            return fail(RM_E_IO, "Infobase file " + shown + " does not exist.");
        return fail(RM_E_IO, "Infobase file " + shown + " could not be found: " + std::strerror(error) + ".");
    }
    canonical = resolved.get();
    return RM_OK;
}

// A path that is absolute and already in the form canonicalPath gives: no empty, "." or ".." parts and no
// trailing "/". Links cannot be resolved for a file that does not exist yet.
bool isPlainAbsolutePath(std::string_view path) {
    // The size test refuses "/" alone, which names no file.
    if (path.size() < 2 || path.front() != '/' || path.back() == '/')
        return false;
    size_t start = 1;
    // Takes the parts between slashes one by one. In "/a//b" the first part is "a" (start 1, end
    // 2); the next has start 3 and end 3, so it is empty and the path is refused.
    while (start <= path.size()) {
        // For the last part find gives npos, which min turns into the path's length; start then
        // becomes length + 1 and the loop ends.
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

// Both names are checked first, then the login, and only then does a change begin, so a refused
// call begins none. The other methods here that change memberships keep the same order.
int ControlFile::addUser(const char* licence, const char* user) {
    if (std::string problem = checkLicenceName(licence); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    if (std::string problem = checkNewUserName(user); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    const std::string action =
        "User " + quoted(user) + " cannot be attached to licence " + quoted(licence) + " in " + m_path;
    if (int rc = requireLogin(Change::Users, action))
        return rc;
    if (int rc = beginChange(action))
        return rc;
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(Sql::UserInsert, statement))
        return rc;
    Query insert(statement);
    insert.text(1, licence).text(2, user);
    const int rc = insert.step();
    // The statement is given the licence's name, while the table holds its id. An insert that ends
    // well but adds no row therefore means that no licence has that name.
    if (rc == SQLITE_DONE)
        return sqlite3_changes(m_db) == 0 ? missingLicence(licence) : RM_OK;
    // The table's primary key is licence and user together, so this code means the same user in
    // the same licence; the user may be in other licences as well.
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        return fail(RM_E_EXISTS,
                    "User " + quoted(user) + " is already in licence " + quoted(licence) + " of " + m_path + ".");
    return failed(rc, action);
}

int ControlFile::removeUser(const char* licence, const char* user) {
    if (std::string problem = checkLicenceName(licence); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    if (std::string problem = lookupProblem("user name", user); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    const std::string action =
        "User " + quoted(user) + " cannot be detached from licence " + quoted(licence) + " in " + m_path;
    if (int rc = requireLogin(Change::Users, action))
        return rc;
    if (int rc = beginChange(action))
        return rc;
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(Sql::UserDelete, statement))
        return rc;
    {
        // The block ends this query before lookUpLicence runs a statement of its own.
        Query remove(statement);
        remove.text(1, licence).text(2, user);
        if (const int rc = remove.step(); rc != SQLITE_DONE)
            return failed(rc, action);
    }
    if (sqlite3_changes(m_db) > 0)
        return RM_OK;
    // No row was deleted, either because the licence is missing or because the user is not in it.
    // The lookup is made for its result alone: it fails for a missing licence, and the id is not
    // used.
    int64_t id;
    if (int rc = lookUpLicence(licence, id, action))
        return rc;
    return fail(RM_E_NOTFOUND,
                "User " + quoted(user) + " is not in licence " + quoted(licence) + " of " + m_path + ".");
}

// The file is found, read and matched against its password before beginChange, so a failure in any
// of these begins no change. The caller's id is written only once the entry has been inserted.
int ControlFile::addInfobase(const char* licence, const char* path, const char* password, NFOID* id, HeldFiles& held) {
    if (std::string problem = checkLicenceName(licence); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    if (!path || !*path)
        return fail(RM_E_ARGUMENT, "No infobase file was given for licence " + quoted(licence) + ".");
    // Only a null password is refused here; an empty one goes on to passwordMatches like any
    // other.
    if (!password || !id)
        return fail(RM_E_ARGUMENT, "The infobase password or the place for its identity is missing.");
    const std::string refused =
        "Infobase file " + shownPath(path) + " cannot be added to licence " + quoted(licence) + " in " + m_path;
    if (int rc = requireLogin(Change::Infobases, refused))
        return rc;
    std::string canonical;
    // The resolved path is both the one read and the one stored, so a file reached through a link
    // or a relative path is entered under its real absolute path.
    if (int rc = canonicalPath(path, canonical))
        return rc;
    InfobaseFileHeader header;
    if (int rc = readInfobaseFile(canonical, header, held))
        return rc;
    // Nothing is stored that reading would refuse.
    if (const std::string problem = storedPathProblem(header.title, canonical); !problem.empty())
        return fail(RM_E_ARGUMENT, refused + ": " + problem);
    // This is the infobase file's own password, checked against the verifier in its header; the
    // login to the control file was checked above.
    if (!passwordMatches(header.verifier, password))
        return fail(RM_E_PASSWORD, "The password for infobase file " + shownPath(canonical) + " is wrong.");
    if (int rc = beginChange(refused))
        return rc;
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(Sql::InfobaseInsert, statement))
        return rc;
    Query insert(statement);
    // Identity and title come from the file's header, not from the caller, so the entry describes
    // the file that was just read.
    insert.text(1, licence).blob(2, &header.id, sizeof header.id).text(3, header.title).text(4, canonical);
    const int rc = insert.step();
    if (rc == SQLITE_DONE) {
        if (sqlite3_changes(m_db) == 0)
            return missingLicence(licence);
        *id = header.id;
        return RM_OK;
    }
    // The key is licence and identity, and the path has no part in it. A second file with the same
    // identity at another path is therefore refused as already present.
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        return fail(RM_E_EXISTS, "Infobase " + quoted(header.title) + " (" + shownPath(canonical) +
                                     ") is already in licence " + quoted(licence) + " of " + m_path + ".");
    return failed(rc, refused);
}

// Changes the stored path of one infobase in whichever licences hold it under oldPath. The entries
// found tell which infobase it is, and a file that exists at newPath must have the same identity.
int ControlFile::moveInfobasePath(const char* oldPath, const char* newPath, uint32_t flags, HeldFiles& held) {
    if (!oldPath || !*oldPath || !newPath || !*newPath)
        return fail(RM_E_ARGUMENT, "The infobase path to move from or to is missing.");
    // Any bit other than the one known flag refuses the call, rather than being ignored.
    if (flags & ~RMX_MOVE_NOT_YET_PLACED)
        return fail(RM_E_ARGUMENT, "Unknown flags for moving an infobase path: " + std::to_string(flags) + ".");
    const std::string refused = "The infobase entries with path " + shownPath(oldPath) + " cannot be moved to " +
                                shownPath(newPath) + " in " + m_path;
    if (int rc = requireLogin(Change::Infobases, refused))
        return rc;
    std::vector<std::string> identities;
    std::string title;
    {
        // The block ends the read query before the file checks and the change below.
        sqlite3_stmt* statement = nullptr;
        if (int rc = prepare(Sql::InfobasePathIdentities, statement))
            return rc;
        Query query(statement);
        // The old path is bound as given, without canonicalPath, so the file need not exist there
        // any more.
        query.text(1, oldPath);
        int rc;
        while ((rc = query.step()) == SQLITE_ROW) {
            // The bytes are copied out of the row here, because the next step makes SQLite's
            // pointers to them invalid.
            identities.emplace_back(query.blobAt(0));
            // The last row's title is the one kept. That is enough, as more than one identity is
            // refused below.
            title = query.textAt(1);
        }
        if (rc != SQLITE_DONE)
            return failed(rc, refused);
    }
    if (identities.empty())
        return fail(RM_E_NOTFOUND, refused + ": no licence includes an infobase under that path.");
    // One path may appear in many licences, but only for one infobase. The test counts list items,
    // so it relies on the statement returning each identity once.
    if (identities.size() > 1)
        return fail(RM_E_FORMAT, refused + ": entries of different infobases share that path.");
    std::string stored;
    struct stat info {};
    const bool exists = ::stat(newPath, &info) == 0;
    // A file that exists is always read and compared, even if the caller passed
    // RMX_MOVE_NOT_YET_PLACED; the flag matters only when nothing is found at newPath.
    if (exists) {
        if (int rc = canonicalPath(newPath, stored))
            return rc;
        InfobaseFileHeader header;
        if (int rc = readInfobaseFile(stored, header, held))
            return rc;
        // Compared as raw bytes, length included, so a stored identity of another size does not
        // match either.
        if (identities.front() != std::string_view(reinterpret_cast<const char*>(&header.id), sizeof header.id))
            return fail(RM_E_ARGUMENT, refused + ": infobase file " + shownPath(stored) + " is another infobase (" +
                                           quoted(header.title) + ").");
    } else if (flags & RMX_MOVE_NOT_YET_PLACED) {
        // With no file there is no identity to compare and nothing for canonicalPath to resolve.
        // The text is stored as it stands, so it must already have the canonical form.
        if (!isPlainAbsolutePath(newPath))
            return fail(RM_E_ARGUMENT, refused + ": a path for a file not yet placed must be absolute, without "
                                                 "\".\" or \"..\" parts, empty parts or a trailing \"/\".");
        stored = newPath;
    } else {
        return fail(RM_E_IO, refused + ": infobase file " + shownPath(newPath) + " does not exist.");
    }
    // The title checked here is the stored one, since a file not yet placed has no header to read.
    // The move itself binds only the two paths.
    if (const std::string problem = storedPathProblem(title, stored); !problem.empty())
        return fail(RM_E_ARGUMENT, refused + ": " + problem);
    // Nothing would change, so the call succeeds without beginning a change. The checks above have
    // still been made.
    if (stored == oldPath)
        return RM_OK;
    if (int rc = beginChange(refused))
        return rc;
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(Sql::InfobasePathMove, statement))
        return rc;
    Query move(statement);
    move.text(1, oldPath).text(2, stored);
    if (const int rc = move.step(); rc != SQLITE_DONE)
        return failed(rc, refused);
    return RM_OK;
}

// Shared by readInfobase and infobasePath. Title and path are copied into the caller's strings, so
// they outlast the query. They may already be filled in when the title is found damaged, so they
// count only on RM_OK.
int ControlFile::readInfobaseEntry(const char* licence, const NFOID* id, std::string& title, std::string& path) {
    if (std::string problem = checkLicenceName(licence); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    if (std::string problem = identityProblem(id); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    const std::string action = "The infobase entry of licence " + quoted(licence) + " could not be read from " + m_path;
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(Sql::InfobaseEntry, statement))
        return rc;
    {
        Query query(statement);
        const std::string stored = storedName(licence);
        query.text(1, stored).blob(2, id, sizeof *id);
        const int rc = query.step();
        if (rc == SQLITE_ROW) {
            title = query.textAt(0);
            path = query.textAt(1);
            // Only the title is checked here. infobasePath checks the path itself, so readInfobase
            // can still return an entry whose path is damaged.
            if (const std::string problem = storedTitleProblem(title); !problem.empty())
                return fail(RM_E_FORMAT, action + ": the file is damaged. " + problem);
            return RM_OK;
        }
        if (rc != SQLITE_DONE)
            return failed(rc, action);
    }
    // As in removeUser, the lookup separates a missing licence from a licence without this
    // infobase.
    int64_t licenceId;
    if (int rc = lookUpLicence(licence, licenceId, action))
        return rc;
    return fail(RM_E_NOTFOUND, infobaseLabel(*id) + " is not in licence " + quoted(licence) + " of " + m_path + ".");
}

int ControlFile::readInfobase(const char* licence, const NFOID* id, RMINFOBASEA* infobase) {
    if (!infobase)
        return fail(RM_E_ARGUMENT, "No infobase record was given.");
    // The path is read along with the title but not passed on; infobasePath is the call that
    // returns it.
    std::string title, path;
    if (int rc = readInfobaseEntry(licence, id, title, path))
        return rc;
    // Clearing the record also supplies the NUL after the title, because the copy below takes only
    // the title's own bytes. Its size field is set here, so unlike in readLicence the caller need
    // not fill it in.
    std::memset(infobase, 0, sizeof *infobase);
    infobase->dwSize = sizeof(RMINFOBASEA);
    infobase->id = *id;
    // The copy has no bound of its own: it relies on storedTitleProblem having refused a title too
    // long for szTitle.
    std::memcpy(infobase->szTitle, title.data(), title.size());
    return RM_OK;
}

int ControlFile::infobasePath(const char* licence, const NFOID* id, char* path, size_t capacity) {
    if (!path || capacity == 0)
        return fail(RM_E_ARGUMENT, "No buffer was given for the infobase path.");
    std::string title, stored;
    if (int rc = readInfobaseEntry(licence, id, title, stored))
        return rc;
    if (const std::string problem = storedPathProblem(title, stored); !problem.empty())
        return fail(RM_E_FORMAT, "The infobase path of licence " + quoted(licence) + " could not be read from " +
                                     m_path + ": the file is damaged. " + problem);
    // Equal sizes are refused because the NUL needs a byte too: a path of 10 bytes does not fit a
    // buffer of 10, but fits one of 11. The buffer is left unchanged and the message gives the
    // length, so the caller can try again with a larger one.
    if (stored.size() >= capacity)
        return fail(RM_E_ARGUMENT, "The path of infobase " + quoted(title) + " is " + std::to_string(stored.size()) +
                                       " bytes long; a buffer of " + std::to_string(capacity) +
                                       " bytes cannot hold it with its terminating NUL.");
    std::memcpy(path, stored.c_str(), stored.size() + 1);
    return RM_OK;
}

// Copies an entry from one licence to another inside the control file, without opening the
// infobase file. Only the two licence names and the identity are bound, so title and path come
// from the stored entry.
int ControlFile::copyInfobase(const char* target, const char* source, const NFOID* id) {
    if (std::string problem = checkLicenceName(target); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    if (std::string problem = checkLicenceName(source); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    if (std::string problem = identityProblem(id); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    const std::string action = infobaseLabel(*id) + " cannot be copied from licence " + quoted(source) +
                               " to licence " + quoted(target) + " in " + m_path;
    if (int rc = requireLogin(Change::Infobases, action))
        return rc;
    if (int rc = beginChange(action))
        return rc;
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(Sql::InfobaseCopy, statement))
        return rc;
    {
        Query copy(statement);
        copy.text(1, target).text(2, source).blob(3, id, sizeof *id);
        const int rc = copy.step();
        // The target already holds this identity. The existing entry stays as it is, even if its
        // title or path differs from the source's.
        if (rc == SQLITE_CONSTRAINT_PRIMARYKEY)
            return fail(RM_E_EXISTS,
                        infobaseLabel(*id) + " is already in licence " + quoted(target) + " of " + m_path + ".");
        if (rc != SQLITE_DONE)
            return failed(rc, action);
    }
    if (sqlite3_changes(m_db) > 0)
        return RM_OK;
    // No row was copied, for one of three reasons: the target is missing, the source is missing,
    // or the source lacks the infobase. The lookups run in that order, so the last message is
    // reached only when both licences exist. The id itself is not used.
    int64_t licenceId;
    if (int rc = lookUpLicence(target, licenceId, action))
        return rc;
    if (int rc = lookUpLicence(source, licenceId, action))
        return rc;
    return fail(RM_E_NOTFOUND, action + ": licence " + quoted(source) + " does not include it.");
}

// Detaches the infobase from this one licence; its entries in other licences stay. The infobase
// file is not touched.
int ControlFile::removeInfobase(const char* licence, const NFOID* id) {
    if (std::string problem = checkLicenceName(licence); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    if (std::string problem = identityProblem(id); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    const std::string action =
        infobaseLabel(*id) + " cannot be detached from licence " + quoted(licence) + " in " + m_path;
    if (int rc = requireLogin(Change::Infobases, action))
        return rc;
    if (int rc = beginChange(action))
        return rc;
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(Sql::InfobaseDelete, statement))
        return rc;
    {
        Query remove(statement);
        remove.text(1, licence).blob(2, id, sizeof *id);
        if (const int rc = remove.step(); rc != SQLITE_DONE)
            return failed(rc, action);
    }
    // A DELETE that matches nothing also ends in SQLITE_DONE, so the row count decides whether the
    // lookup below must find the reason.
    if (sqlite3_changes(m_db) > 0)
        return RM_OK;
    int64_t licenceId;
    if (int rc = lookUpLicence(licence, licenceId, action))
        return rc;
    return fail(RM_E_NOTFOUND, infobaseLabel(*id) + " is not in licence " + quoted(licence) + " of " + m_path + ".");
}

} // namespace rightsstore
