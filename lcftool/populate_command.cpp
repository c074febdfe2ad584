// lcftool populate FILE CONTENT.json: adds the content's licences with their texts, users and infobases, logged
// in at level 1, and commits once at the end. Any failure leaves the file at its last committed state.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "console_text.h"
#include "password_input.h"
#include "populate_content.h"
#include "store_session.h"

namespace {

// Copies text into a record field; the content reader has made sure that it fits.
void PutField(char* field, size_t fieldSize, const std::string& text) {
    size_t n = std::min(text.size(), fieldSize - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

struct Counts {
    size_t licences = 0, users = 0, infobases = 0;
};

// Adds one licence (the number-th of the content file) with its members. On failure sets error naming the
// content file, the entry and the store's reason.
bool AddLicence(HLCF handle, const std::string& contentPath, size_t number, const ContentLicence& licence,
                Counts& counts, std::string& error) {
    const std::string where =
        "Content file " + Quoted(contentPath) + ", licence " + std::to_string(number) + " " + Quoted(licence.name);
    RMLICENSEA record;
    std::memset(&record, 0, sizeof record);
    record.dwSize = sizeof record;
    PutField(record.szName, sizeof record.szName, licence.name);
    PutField(record.szText1, sizeof record.szText1, licence.texts[0]);
    PutField(record.szText2, sizeof record.szText2, licence.texts[1]);
    PutField(record.szText3, sizeof record.szText3, licence.texts[2]);
    PutField(record.szText4, sizeof record.szText4, licence.texts[3]);
    if (int rc = RM_CreateLicenseA(handle, &record); rc != RM_OK) {
        error = where + ": the licence could not be created: " + StoreErrorText(rc);
        return false;
    }
    ++counts.licences;
    for (size_t i = 0; i < licence.users.size(); ++i) {
        const std::string& user = licence.users[i];
        if (int rc = RM_AddUserA(handle, licence.name.c_str(), user.c_str()); rc != RM_OK) {
            error = where + ", user " + std::to_string(i + 1) + " " + Quoted(user) +
                    ": the user could not be added: " + StoreErrorText(rc);
            return false;
        }
        ++counts.users;
    }
    for (size_t i = 0; i < licence.infobases.size(); ++i) {
        const ContentInfobase& infobase = licence.infobases[i];
        NFOID id = {};
        int rc = RM_AddInfobaseA(handle, licence.name.c_str(), infobase.path.c_str(), infobase.password.c_str(), &id);
        if (rc != RM_OK) {
            error = where + ", infobase " + std::to_string(i + 1) + " " + Quoted(infobase.path) +
                    ": the infobase could not be added: " + StoreErrorText(rc);
            return false;
        }
        ++counts.infobases;
    }
    return true;
}

} // namespace

int RunPopulate(const std::string& lcfPath, const std::string& contentPath) {
    std::string error;
    PopulateContent content;
    if (!LoadPopulateContent(contentPath, content, error))
        return Fail(error);

    SecretLine password;
    if (!ReadPasswordLine("level-1 password", password, error))
        return Fail(error);

    StoreSession store;
    if (store.Start(error) != RM_OK)
        return Fail(error);
    OpenControlFile file;
    if (file.Open(lcfPath, error) != RM_OK)
        return Fail(error);
    if (int rc = RM_LCFLoginA(file.Handle(), 1, password.c_str()); rc != RM_OK)
        return Fail(Sentence("Login at level 1 to {1} failed: {2}", {Quoted(lcfPath), StoreErrorText(rc)}));

    Counts counts;
    for (size_t i = 0; i < content.licences.size(); ++i)
        if (!AddLicence(file.Handle(), contentPath, i + 1, content.licences[i], counts, error))
            return Fail(error + " Nothing was changed in " + Quoted(lcfPath) + ".");
    if (file.CommitAndClose(error) != RM_OK)
        return Fail(Sentence("Could not save the changes to {1}: {2}", {Quoted(lcfPath), error}));

    std::printf("%s\n", Sentence("Added {1} licences, {2} user memberships and {3} infobase memberships to {4}.",
                                 {std::to_string(counts.licences), std::to_string(counts.users),
                                  std::to_string(counts.infobases), Quoted(lcfPath)})
                            .c_str());
    return 0;
}
