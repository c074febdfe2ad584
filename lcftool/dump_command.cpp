// lcftool dump FILE: the control file as JSON, opened read-only and without a login.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <vector>

#include "commands.h"
#include "console_text.h"
#include "store_session.h"
#include "store_walks.h"

namespace {

using Json = nlohmann::ordered_json; // keys in the documented order: licences, users, infobases

using report::CollectInfobase;
using report::CollectName;
using report::FieldText;
using report::IdentityHex;
using report::WalkContext;
using report::WalkSucceeded;
using InfobaseEntry = report::WalkedInfobase;

class Dumper {
public:
    Dumper(HLCF handle, const std::string& lcfPath, std::string& error)
        : m_handle(handle), m_lcfPath(lcfPath), m_error(error) {}

    bool Build(Json& out) {
        std::vector<std::string> licenceNames;
        if (!Walk(RM_IterateLicensesA(m_handle, "*", "", 0, 1, CollectName, WalkContext(licenceNames)),
                  "Could not list the licences of {1}: {2}"))
            return false;
        Json licences = Json::array();
        for (const std::string& name : licenceNames) {
            Json licence;
            if (!DumpLicence(name, licence))
                return false;
            licences.push_back(std::move(licence));
        }

        std::vector<std::string> users;
        if (!Walk(RM_IterateUsersA(m_handle, "*", "", 0, 1, CollectName, WalkContext(users)),
                  "Could not list the users of {1}: {2}"))
            return false;
        std::vector<InfobaseEntry> infobases;
        if (!Walk(RM_IterateInfobasesA(m_handle, 0, 1, CollectInfobase, WalkContext(infobases)),
                  "Could not list the infobases of {1}: {2}"))
            return false;
        Json infobaseList = Json::array();
        for (const InfobaseEntry& infobase : infobases)
            infobaseList.push_back({{"title", infobase.title}, {"identity", IdentityHex(infobase.id)}});

        out = {{"licences", std::move(licences)}, {"users", users}, {"infobases", std::move(infobaseList)}};
        return true;
    }

private:
    // The sentence names the file as {1} and the store's text as {2}, a licence as {3}.
    bool Walk(int rc, const char* sentence, const std::string& licence = "") {
        if (WalkSucceeded(rc))
            return true;
        m_error = Sentence(sentence, {Quoted(m_lcfPath), StoreErrorText(rc), Quoted(licence)});
        return false;
    }

    bool DumpLicence(const std::string& name, Json& out) {
        RMLICENSEA record;
        std::memset(&record, 0, sizeof record);
        record.dwSize = sizeof record;
        if (int rc = RM_ReadLicenseA(m_handle, name.c_str(), &record); rc != RM_OK) {
            m_error = Sentence("Could not read licence {1} of {2}: {3}",
                               {Quoted(name), Quoted(m_lcfPath), StoreErrorText(rc)});
            return false;
        }
        std::vector<std::string> users;
        if (!Walk(RM_IterateLicenseUsersA(m_handle, name.c_str(), "*", "", 0, 1, CollectName, WalkContext(users)),
                  "Could not list the users of licence {3} of {1}: {2}", name))
            return false;
        std::vector<InfobaseEntry> infobases;
        if (!Walk(RM_IterateLicenseInfobasesA(m_handle, name.c_str(), 0, 1, CollectInfobase, WalkContext(infobases)),
                  "Could not list the infobases of licence {3} of {1}: {2}", name))
            return false;

        Json infobaseList = Json::array();
        for (const InfobaseEntry& infobase : infobases) {
            std::string path;
            if (!InfobasePath(name, infobase, path))
                return false;
            infobaseList.push_back(
                {{"title", infobase.title}, {"identity", IdentityHex(infobase.id)}, {"path", std::move(path)}});
        }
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
            m_error = Sentence("Could not read the path of infobase {1} in licence {2} of {3}: {4}",
                               {Quoted(infobase.title), Quoted(licence), Quoted(m_lcfPath), StoreErrorText(rc)});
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
    if (store.Start(error) != RM_OK)
        return Fail(error);
    OpenControlFile file;
    if (file.Open(lcfPath, error, OpenControlFile::Mode::ReadOnly) != RM_OK)
        return Fail(error);
    Json dump;
    if (!Dumper(file.Handle(), lcfPath, error).Build(dump))
        return Fail(error);

    // Names that are not valid UTF-8 are shown with U+FFFD rather than ending the dump.
    std::cout << dump.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    std::cout.flush();
    if (!std::cout)
        return Fail(Sentence("Could not write the dump of {1} to standard output.", {Quoted(lcfPath)}));
    return 0;
}
