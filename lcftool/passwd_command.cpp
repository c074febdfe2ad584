// lcftool passwd FILE --level 1|2: a new password for an access level. Standard input: the password of a
// login that may change it (level 1 for either level, level 2 for its own), then the new password twice.
#include <cstdio>
#include <cstring>

#include "change_login.h"
#include "commands.h"
#include "console_text.h"
#include "password_input.h"
#include "store_session.h"

int RunPasswd(const std::string& lcfPath, int level) {
    std::string error;
    SecretLine login, replacement, repeated;
    if (!ReadPasswordLine("current password", login, error) || !ReadPasswordLine("new password", replacement, error) ||
        !ReadPasswordLine("new password again", repeated, error))
        return Fail(error);
    const std::string refused =
        Sentence("The password for level {1} of {2} was not changed: ", {std::to_string(level), Quoted(lcfPath)});
    if (replacement.size() != repeated.size() ||
        std::memcmp(replacement.c_str(), repeated.c_str(), replacement.size()) != 0)
        return Fail(refused + Sentence("the two new passwords differ."));
    if (replacement.empty())
        return Fail(refused + Sentence("the new password is empty."));

    StoreSession store;
    if (store.Start(error) != RM_OK)
        return Fail(error);
    OpenControlFile file;
    if (file.Open(lcfPath, error) != RM_OK)
        return Fail(error);
    const int loggedIn = LoginForChange(file.Handle(), lcfPath, login.c_str(),
                                        level == 1 ? LoginNeed::Level1 : LoginNeed::Level1Or2, error);
    if (loggedIn == 0)
        return Fail(refused + error);
    // Level 1 may set either password; a level's own login proves its current password.
    const int rc = loggedIn == level ? RM_SetLCFPasswordA(file.Handle(), level, login.c_str(), replacement.c_str())
                                     : RMX_ResetLCFPasswordA(file.Handle(), level, replacement.c_str());
    if (rc != RM_OK)
        return Fail(StoreErrorText(rc));
    if (file.CommitAndClose(error) != RM_OK)
        return Fail(Sentence("Could not save the new password to {1}: {2}", {Quoted(lcfPath), error}));
    std::printf(
        "%s\n",
        Sentence("The password for level {1} of {2} was changed.", {std::to_string(level), Quoted(lcfPath)}).c_str());
    return 0;
}
