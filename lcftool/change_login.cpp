/*
 * Turns one password into a login at level 1 or, where the change allows it, level 2, and words
 * the message when that fails. OpenForMembershipChange takes its steps in the order they depend on
 * each other: start the store, open the file, then log in on the file's handle. The caller passes
 * in both the store and the file, so they stay open for the change that follows.
 */
#include "change_login.h"

#include "commands.h"
#include "console_text.h"
#include "store_session.h"

int LoginForChange(HLCF handle, const std::string& lcfPath, const char* password, LoginNeed need, std::string& error) {
    int rc = RM_LCFLoginA(handle, 1, password);
    if (rc == RM_OK)
        return 1;
    // Only a wrong password leads on to level 2; another error ends here with the store's own
    // text.
    if (rc != RM_E_PASSWORD) {
        error = Sentence("Login to {1} failed: {2}", {Quoted(lcfPath), StoreErrorText(rc)});
        return 0;
    }
    if (need == LoginNeed::Level1) {
        error = Sentence("The password is not the level-1 password of {1}.", {Quoted(lcfPath)});
        return 0;
    }
    rc = RM_LCFLoginA(handle, 2, password);
    if (rc == RM_OK)
        return 2;
    error = rc == RM_E_PASSWORD
                ? Sentence("The password is neither the level-1 nor the level-2 password of {1}.", {Quoted(lcfPath)})
                : Sentence("Login to {1} failed: {2}", {Quoted(lcfPath), StoreErrorText(rc)});
    return 0;
}

std::string MemberText(const Membership& membership) {
    return Sentence(membership.isUser ? "user {1}" : "infobase {1}", {Quoted(membership.member)});
}

bool OpenForMembershipChange(StoreSession& store, OpenControlFile& file, const std::string& lcfPath, const char* login,
                             const Membership& membership, const std::string& refused, std::string& error) {
    if (store.Start(error) != RM_OK || file.Open(lcfPath, error) != RM_OK)
        return false;
    if (!LoginForChange(file.Handle(), lcfPath, login, membership.isUser ? LoginNeed::Level1Or2 : LoginNeed::Level1,
                        error)) {
        error = refused + error;
        return false;
    }
    return true;
}
