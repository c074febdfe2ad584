// lcftool attach FILE --licence NAME (--user NAME | --infobase PATH): adds a user or an infobase file to a
// licence. Standard input: the level-1 password (level 2 will do for a user), then for an infobase its own
// password. The change is committed at once; a refusal leaves the file as it was.
#include <cstdio>

#include "change_login.h"
#include "commands.h"
#include "console_text.h"
#include "password_input.h"
#include "store_session.h"

int RunAttach(const std::string& lcfPath, const Membership& membership) {
    std::string error;
    SecretLine login, infobasePassword;
    if (!ReadPasswordLine("control file password", login, error) ||
        (!membership.isUser && !ReadPasswordLine("infobase password", infobasePassword, error)))
        return Fail(error);

    const std::string what = MemberText(membership);
    const std::string refused =
        Sentence("Could not attach {1} to licence {2} in {3}: ", {what, Quoted(membership.licence), Quoted(lcfPath)});
    StoreSession store;
    OpenControlFile file;
    if (!OpenForMembershipChange(store, file, lcfPath, login.c_str(), membership, refused, error))
        return Fail(error);

    int rc = RM_OK;
    if (membership.isUser) {
        rc = RM_AddUserA(file.Handle(), membership.licence.c_str(), membership.member.c_str());
    } else {
        NFOID id = {};
        rc = RM_AddInfobaseA(file.Handle(), membership.licence.c_str(), membership.member.c_str(),
                             infobasePassword.c_str(), &id);
    }
    if (rc != RM_OK)
        return Fail(refused + StoreErrorText(rc));
    if (file.CommitAndClose(error) != RM_OK)
        return Fail(refused + error);
    std::printf("%s\n", Sentence("Attached {1} to licence {2}.", {what, Quoted(membership.licence)}).c_str());
    return 0;
}
