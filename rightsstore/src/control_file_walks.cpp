// The rows behind the store's enumerations. Orders: licences by creation; users by name bytes; infobases by
// title bytes, then identity bytes; the licences of a user or an infobase by creation.
#include "control_file.h"

#include "last_error.h"
#include "sqlite_query.h"
#include "stored_rules.h"
#include "text_rules.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

namespace rightsstore {
namespace {
constexpr uint32_t kNoPlace = uint32_t(-1);

// The places of the licences by their ids (read in id order). A membership of a licence that is not there
// has none: it is not walked, as no licence's own walk would reach it.
class LicencePlaces {
public:
    explicit LicencePlaces(const std::vector<int64_t>& ids) : m_ids(ids) {
        // Ids are handed out from 1: a table by id answers at once, unless a damaged file holds ids far apart.
        if (!ids.empty() && ids.front() >= 0 && ids.back() < int64_t(4 * ids.size() + 1024)) {
            m_places.assign(size_t(ids.back()) + 1, kNoPlace);
            for (size_t k = 0; k < ids.size(); ++k)
                m_places[size_t(ids[k])] = uint32_t(k);
        }
    }
    // kNoPlace for an id without a licence.
    uint32_t operator()(int64_t id) const {
        if (!m_places.empty())
            return id >= 0 && uint64_t(id) < m_places.size() ? m_places[size_t(id)] : kNoPlace;
        const auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
        return it != m_ids.end() && *it == id ? uint32_t(it - m_ids.begin()) : kNoPlace;
    }

private:
    const std::vector<int64_t>& m_ids;
    std::vector<uint32_t> m_places;
};

// The members gathered as (licence place, entry) in the order they are to be listed within each licence, laid
// out licence by licence.
void layOutMembers(MemberTable& table) {
    const size_t nLicences = table.licences.size();
    table.first.assign(nLicences + 1, 0);
    for (const auto& row : table.rows)
        ++table.first[row.first + 1];
    for (size_t k = 0; k < nLicences; ++k)
        table.first[k + 1] += table.first[k];
    std::vector<uint32_t> next(table.first.begin(), table.first.end() - 1);
    table.members.resize(table.rows.size());
    for (const auto& row : table.rows)
        table.members[next[row.first]++] = row.second;
}
} // namespace

// The key is left out when its view has a null data pointer. For "licences" without a key the text
// is "The licences in", the control file's path and "could not be read".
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
    std::vector<int64_t> ids;
    return licencesWithIds(ids, rows);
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
    // An empty list alone is ambiguous. With no members, licenceExists tells a known licence,
    // which gives RM_OK, from an unknown one.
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
    // No anyRow is passed: a user without memberships does not exist in the store, so an unknown
    // name gives RM_OK and no rows.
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

int ControlFile::licencesWithIds(std::vector<int64_t>& ids, std::vector<std::string>& names) {
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(Sql::AllLicenceIds, statement))
        return rc;
    Query query(statement);
    std::vector<std::pair<int64_t, std::string>> rows;
    int rc;
    while ((rc = query.step()) == SQLITE_ROW)
        if (const std::string_view name = query.textAt(1); name.data())
            rows.emplace_back(query.integerAt(0), walkedName(name));
    if (rc != SQLITE_DONE)
        return failed(rc, walkFailure("licences", {}));
    // In the order of creation: ids are unique.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ids.reserve(rows.size());
    names.reserve(rows.size());
    for (auto& [id, name] : rows) {
        ids.push_back(id);
        names.push_back(std::move(name));
    }
    return RM_OK;
}

int ControlFile::licenceUsersAll(MemberTable& table) {
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(Sql::AllLicenceUsers, statement))
        return rc;
    Query query(statement);
    const LicencePlaces placeOf(table.licenceIds);
    std::string last; // the stored name of the last entry
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        const std::string_view name = query.textAt(0);
        if (!name.data())
            continue; // NULL
        const uint32_t place = placeOf(query.integerAt(1));
        if (place == kNoPlace)
            continue;
        if (table.entryAt.empty() || name != last) {
            last.assign(name);
            if (name.find('\0') == std::string_view::npos)
                table.addEntry(name);
            else
                table.addEntry(walkedName(name));
        }
        table.rows.emplace_back(place, uint32_t(table.entryAt.size() - 1));
    }
    if (rc != SQLITE_DONE)
        return failed(rc, walkFailure("users of the licences", {}));
    layOutMembers(table);
    return RM_OK;
}

int ControlFile::licenceInfobasesAll(MemberTable& table) {
    sqlite3_stmt* statement = nullptr;
    if (int rc = prepare(Sql::AllLicenceInfobases, statement))
        return rc;
    Query query(statement);
    // An infobase that several licences include under the same title is one entry: found by its identity, and
    // one of another title is an entry of its own.
    struct IdentityHash {
        size_t operator()(const std::array<uint64_t, 2>& id) const noexcept { return size_t(id[0] ^ (id[1] * 31)); }
    };
    std::unordered_multimap<std::array<uint64_t, 2>, uint32_t, IdentityHash> entryOf;
    const LicencePlaces placeOf(table.licenceIds);
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        if (query.isNull(1))
            continue;
        const uint32_t place = placeOf(query.integerAt(0));
        if (place == kNoPlace)
            continue;
        const bool titleIsText = query.isText(2); // asked first: reading a value as text changes its type
        const std::string_view identity = query.blobAt(1);
        const std::string_view title = query.textAt(2);
        if (const std::string problem = storedIdentityProblem(title, identity); !problem.empty())
            return fail(RM_E_FORMAT, walkFailure("infobases of licence", table.licences[place]) +
                                         ": the file is damaged. " + problem);
        // The titles are put in order by their bytes, as SQLite orders text; a title stored otherwise (which
        // SQLite would order after every text) is refused, and each licence's own walk answers instead.
        if (!titleIsText)
            return fail(RM_E_FORMAT, walkFailure("infobases of licence", table.licences[place]) +
                                         ": the file is damaged. The title of infobase " + quoted(title) +
                                         " is not stored as text.");
        std::array<uint64_t, 2> key;
        std::memcpy(key.data(), identity.data(), sizeof key);
        uint32_t entry = uint32_t(-1);
        for (auto [it, end] = entryOf.equal_range(key); it != end && entry == uint32_t(-1); ++it)
            if (table.entry(it->second) == title)
                entry = it->second;
        if (entry == uint32_t(-1)) {
            entry = uint32_t(table.entryAt.size());
            entryOf.emplace(key, entry);
            NFOID id;
            std::memcpy(&id, identity.data(), sizeof id);
            table.ids.push_back(id);
            table.addEntry(title);
        }
        table.rows.emplace_back(place, entry);
    }
    if (rc != SQLITE_DONE)
        return failed(rc, walkFailure("infobases of the licences", {}));
    layOutMembers(table);
    // Each licence's rows came by identity; its walk lists them by title, then identity (both by their bytes).
    const auto byTitle = [&](uint32_t a, uint32_t b) { return table.entry(a) < table.entry(b); };
    for (size_t k = 0; k + 1 < table.first.size(); ++k)
        std::stable_sort(table.members.begin() + table.first[k], table.members.begin() + table.first[k + 1], byTitle);
    return RM_OK;
}

int ControlFile::licenceMembers(bool infobases, MemberTable& table) {
    table.clear();
    if (int rc = licencesWithIds(table.licenceIds, table.licences))
        return rc;
    if (table.licenceIds.empty())
        return RM_NONE;
    return infobases ? licenceInfobasesAll(table) : licenceUsersAll(table);
}

} // namespace rightsstore
