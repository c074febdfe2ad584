// lcftool dump FILE: the control file as JSON, opened read-only and without a login.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <vector>

#include "commands.h"
#include "console_text.h"
#include "store_session.h"

namespace {

using Json = nlohmann::ordered_json; // keys in the documented order: licences, users, infobases

// The store's enumeration callbacks get a long context; here it carries a pointer to the list to fill.
static_assert(sizeof(long) >= sizeof(void*));

// The identity is the key that InfobasePath later uses to fetch the path, while the title is just
// for display and error messages.
struct InfobaseEntry {
    NFOID id;
    std::string title;
};

// The context must be the address of a vector of strings, as made by Dumper::Context. A null name
// is stored as an empty string, because building a std::string from a null pointer is undefined.
int CollectName(long context, const char* name) {
    reinterpret_cast<std::vector<std::string>*>(context)->emplace_back(name ? name : "");
    return 1;
}

// The context must be the address of a vector of InfobaseEntry; a vector of another type would be
// corrupted by the cast. The entry starts zeroed, so a null id leaves zero bytes rather than
// indeterminate ones.
int CollectInfobase(long context, const NFOID* id, const char* title) {
    InfobaseEntry entry = {};
    if (id)
        entry.id = *id;
    entry.title = title ? title : "";
    reinterpret_cast<std::vector<InfobaseEntry>*>(context)->push_back(std::move(entry));
    return 1;
}

// An enumeration's result: 0 visited entries and 2 found none are both success.
bool WalkSucceeded(int rc) {
    return rc == RM_OK || rc == RM_NONE;
}

// The 16 identity bytes in memory order as 32 lowercase hex digits.
std::string IdentityHex(const NFOID& id) {
    static const char kDigits[] = "0123456789abcdef";
    unsigned char bytes[sizeof id];
    std::memcpy(bytes, &id, sizeof id);
    std::string hex;
    for (unsigned char b : bytes) {
        // The high half goes first: byte 0xa7 gives index 10, "a", then index 7, "7".
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

// A record field as text, never read past the field's end.
std::string FieldText(const char* field, size_t fieldSize) {
    // strnlen stops at the first NUL or at fieldSize, so a field filled to its last byte without a
    // terminator still comes back whole.
    return std::string(field, strnlen(field, fieldSize));
}

// Borrows the handle and keeps references to the path and the error text, so the open file and
// both strings must outlive it. A method that returns false has put the message in m_error.
class Dumper {
public:
    Dumper(HLCF handle, const std::string& lcfPath, std::string& error)
        : m_handle(handle), m_lcfPath(lcfPath), m_error(error) {}

    // Collects the licence names first and reads each licence once that walk has returned, so no
    // store call is made from inside a callback. The first failure ends the build, and out is
    // assigned only when everything has been read.
    bool Build(Json& out) {
        std::vector<std::string> licenceNames;
        if (!Walk(RM_IterateLicensesA(m_handle, "*", "", 0, 1, CollectName, Context(licenceNames)), "the licences"))
            return false;
        // Made an array explicitly, since a default Json is null: a file without licences then
        // shows [] and not null.
        Json licences = Json::array();
        for (const std::string& name : licenceNames) {
            Json licence;
            if (!DumpLicence(name, licence))
                return false;
            licences.push_back(std::move(licence));
        }

        std::vector<std::string> users;
        if (!Walk(RM_IterateUsersA(m_handle, "*", "", 0, 1, CollectName, Context(users)), "the users"))
            return false;
        std::vector<InfobaseEntry> infobases;
        if (!Walk(RM_IterateInfobasesA(m_handle, 0, 1, CollectInfobase, Context(infobases)), "the infobases"))
            return false;
        Json infobaseList = Json::array();
        for (const InfobaseEntry& infobase : infobases)
            infobaseList.push_back({{"title", infobase.title}, {"identity", IdentityHex(infobase.id)}});

        out = {{"licences", std::move(licences)}, {"users", users}, {"infobases", std::move(infobaseList)}};
        return true;
    }

private:
    // The callback casts this number back to a vector pointer, so the list's element type must
    // match the callback: strings for CollectName, InfobaseEntry for CollectInfobase.
    template <typename T> static long Context(T& list) { return reinterpret_cast<long>(&list); }

    // Takes the result of an enumeration that has already run as the argument, so the list is
    // filled by the time this judges it. The text in what completes the sentence "Could not list
    // ...".
    bool Walk(int rc, const std::string& what) {
        if (WalkSucceeded(rc))
            return true;
        m_error = "Could not list " + what + " of " + Quoted(m_lcfPath) + ": " + StoreErrorText(rc);
        return false;
    }

    bool DumpLicence(const std::string& name, Json& out) {
        const std::string where = "licence " + Quoted(name);
        RMLICENSEA record;
        std::memset(&record, 0, sizeof record);
        // Set after the memset, which would otherwise clear it again.
        record.dwSize = sizeof record;
        if (int rc = RM_ReadLicenseA(m_handle, name.c_str(), &record); rc != RM_OK) {
            m_error = "Could not read " + where + " of " + Quoted(m_lcfPath) + ": " + StoreErrorText(rc);
            return false;
        }
        std::vector<std::string> users;
        if (!Walk(RM_IterateLicenseUsersA(m_handle, name.c_str(), "*", "", 0, 1, CollectName, Context(users)),
                  "the users of " + where))
            return false;
        std::vector<InfobaseEntry> infobases;
        if (!Walk(RM_IterateLicenseInfobasesA(m_handle, name.c_str(), 0, 1, CollectInfobase, Context(infobases)),
                  "the infobases of " + where))
            return false;

        Json infobaseList = Json::array();
        for (const InfobaseEntry& infobase : infobases) {
            // The path is looked up per licence and identity, so it appears here and not in the
            // top-level infobase list.
            std::string path;
            if (!InfobasePath(name, infobase, path))
                return false;
            infobaseList.push_back(
                {{"title", infobase.title}, {"identity", IdentityHex(infobase.id)}, {"path", std::move(path)}});
        }
        // Four plain strings in braces become a JSON array, so texts has four places even when
        // some are empty, and a text keeps its position.
        out = {{"name", name},
               {"texts",
                {FieldText(record.szText1, sizeof record.szText1), FieldText(record.szText2, sizeof record.szText2),
                 FieldText(record.szText3, sizeof record.szText3), FieldText(record.szText4, sizeof record.szText4)}},
               {"users", users},
               {"infobases", std::move(infobaseList)}};
        return true;
    }

    bool InfobasePath(const std::string& licence, const InfobaseEntry& infobase, std::string& path) {
        std::vector<char> buffer(RMX_INFOBASE_PATH_MAX + 1);
        int rc = RMX_GetInfobasePathA(m_handle, licence.c_str(), &infobase.id, buffer.data(), buffer.size());
        if (rc != RM_OK) {
            m_error = "Could not read the path of infobase " + Quoted(infobase.title) + " in licence " +
                      Quoted(licence) + " of " + Quoted(m_lcfPath) + ": " + StoreErrorText(rc);
            return false;
        }
        path = FieldText(buffer.data(), buffer.size());
        return true;
    }

    HLCF m_handle;
    const std::string& m_lcfPath;
    std::string& m_error;
};

} // namespace

int RunDump(const std::string& lcfPath) {
    std::string error;
    StoreSession store;
    // The session starts before the file is opened. Being declared first, it is also destroyed
    // after the file object.
    if (store.Start(error) != RM_OK)
        return Fail(error);
    OpenControlFile file;
    if (file.Open(lcfPath, error, OpenControlFile::Mode::ReadOnly) != RM_OK)
        return Fail(error);
    // The whole document is built before anything is printed, so a failed read leaves no partial
    // JSON on standard output.
    Json dump;
    if (!Dumper(file.Handle(), lcfPath, error).Build(dump))
        return Fail(error);

    // Names that are not valid UTF-8 are shown with U+FFFD rather than ending the dump.
    std::cout << dump.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    // Output may sit in the stream's buffer, so a full disk might show only at the flush; testing
    // the stream earlier could miss it.
    std::cout.flush();
    if (!std::cout)
        return Fail("Could not write the dump of " + Quoted(lcfPath) + " to standard output.");
    return 0;
}
