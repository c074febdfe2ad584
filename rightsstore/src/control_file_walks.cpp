// The rows behind the store's enumerations. Orders: licences by creation; users by name bytes; infobases by
// title bytes, then identity bytes; the licences of a user or an infobase by creation.
#include "control_file.h"

#include "last_error.h"
#include "sqlite_query.h"
#include "stored_rules.h"
#include "text_rules.h"

#include <cstring>

namespace rightsstore {
namespace {} // namespace

std::string ControlFile::walkFailure(const char* what, std::string_view key) const {
    std::string text = "The ";
    text += what;
    if (key.data()) {
        text += ' ';
        text += quoted(key);
    }
    text += " in " + m_path + " could not be read";
    return text;
}

std::string ControlFile::walkedName(std::string_view stored) {
    if (stored.find('\0') == std::string_view::npos)
        return std::string(stored);
    std::string shown = shownPath(stored);
    m_namesWithNul.emplace(shown, stored);
    return shown;
}

std::string ControlFile::storedName(std::string_view asked) const {
    const auto found = m_namesWithNul.find(asked);
    return found == m_namesWithNul.end() ? std::string(asked) : found->second;
}

int ControlFile::collectNames(Sql which, std::string_view key, std::vector<std::string>& rows, const char* what,
                              bool* anyRow) {
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(which, statement))
        return rc;
    Query query(statement);
    const std::string stored = key.data() ? storedName(key) : std::string();
    if (key.data())
        query.text(1, stored);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        if (anyRow)
            *anyRow = true;
        if (!query.isNull(0))
            rows.push_back(walkedName(query.textAt(0)));
    }
    return rc == SQLITE_DONE ? RM_OK : failed(rc, walkFailure(what, key));
}

int ControlFile::collectInfobases(Sql which, std::string_view key, std::vector<InfobaseRow>& rows, const char* what,
                                  bool* anyRow) {
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(which, statement))
        return rc;
    Query query(statement);
    const std::string stored = key.data() ? storedName(key) : std::string();
    if (key.data())
        query.text(1, stored);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        if (anyRow)
            *anyRow = true;
        if (query.isNull(0))
            continue;
        InfobaseRow row{};
        const std::string_view identity = query.blobAt(0);
        row.title = query.textAt(1);
        if (const std::string problem = storedIdentityProblem(row.title, identity); !problem.empty())
            return fail(RM_E_FORMAT, walkFailure(what, key) + ": the file is damaged. " + problem);
        std::memcpy(&row.id, identity.data(), sizeof row.id);
        rows.push_back(std::move(row));
    }
    return rc == SQLITE_DONE ? RM_OK : failed(rc, walkFailure(what, key));
}

int ControlFile::licenceNames(std::vector<std::string>& rows) {
    return collectNames(Sql::AllLicences, {}, rows, "licences");
}

int ControlFile::userNames(std::vector<std::string>& rows) {
    return collectNames(Sql::AllUsers, {}, rows, "users");
}

int ControlFile::infobases(std::vector<InfobaseRow>& rows) {
    return collectInfobases(Sql::AllInfobases, {}, rows, "infobases");
}

int ControlFile::licenceUsers(const char* licence, std::vector<std::string>& rows) {
    if (std::string problem = lookupProblem("licence name", licence); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    bool licenceExists = false;
    if (int rc = collectNames(Sql::LicenceUsers, licence, rows, "users of licence", &licenceExists))
        return rc;
    return licenceExists ? RM_OK : missingLicence(licence);
}

int ControlFile::licenceInfobases(const char* licence, std::vector<InfobaseRow>& rows) {
    if (std::string problem = lookupProblem("licence name", licence); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    bool licenceExists = false;
    if (int rc = collectInfobases(Sql::LicenceInfobases, licence, rows, "infobases of licence", &licenceExists))
        return rc;
    return licenceExists ? RM_OK : missingLicence(licence);
}

int ControlFile::userLicences(const char* user, std::vector<std::string>& rows) {
    if (std::string problem = lookupProblem("user name", user); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    return collectNames(Sql::UserLicences, user, rows, "licences of user");
}

int ControlFile::infobaseLicences(const NFOID* id, std::vector<std::string>& rows) {
    if (std::string problem = identityProblem(id); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(Sql::InfobaseLicences, statement))
        return rc;
    Query query(statement);
    query.blob(1, id, sizeof *id);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        rows.push_back(walkedName(query.textAt(0)));
    return rc == SQLITE_DONE
               ? RM_OK
               : failed(rc, "The licences of infobase " + identityHex(id) + " in " + m_path + " could not be read");
}

} // namespace rightsstore
