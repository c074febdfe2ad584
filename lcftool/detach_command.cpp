// lcftool detach FILE --licence NAME (--user NAME | --infobase PATH): removes a user or an infobase from a
// licence. Standard input: the level-1 password (level 2 will do for a user). An infobase is named by the
// path under which the licence includes it; the file itself need not exist any more.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "change_login.h"
#include "commands.h"
#include "console_text.h"
#include "password_input.h"
#include "store_session.h"

namespace {

int CollectIdentity(long context, const NFOID* id, const char*) {
    if (id)
        reinterpret_cast<std::vector<NFOID>*>(context)->push_back(*id);
    return 1;
}

// The path as the store keeps it: absolute, with links resolved as far as the path exists.
std::string StoredForm(const std::string& path) {
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? path : resolved.string();
}

// The identity of the infobase that the licence includes under path; RM_E_NOTFOUND with error set when none.
int FindInfobase(HLCF handle, const Membership& membership, NFOID& found, std::string& error) {
    std::vector<NFOID> ids;
    int rc = RM_IterateLicenseInfobasesA(handle, membership.licence.c_str(), 0, 1, CollectIdentity,
                                         reinterpret_cast<long>(&ids));
    if (rc != RM_OK && rc != RM_NONE) {
        error = StoreErrorText(rc);
        return rc;
    }
    const std::string wanted = StoredForm(membership.member);
    for (const NFOID& id : ids) {
        std::vector<char> path(RMX_INFOBASE_PATH_MAX + 1);
        if (rc = RMX_GetInfobasePathA(handle, membership.licence.c_str(), &id, path.data(), path.size()); rc != RM_OK) {
            error = StoreErrorText(rc);
            return rc;
        }
        if (wanted == std::string(path.data(), strnlen(path.data(), path.size()))) {
            found = id;
            return RM_OK;
        }
    }
    error = Sentence("the licence includes no infobase at that path.");
    return RM_E_NOTFOUND;
}

} // namespace

int RunDetach(const std::string& lcfPath, const Membership& membership) {
    std::string error;
    SecretLine login;
    if (!ReadPasswordLine("control file password", login, error))
        return Fail(error);

    const std::string what = MemberText(membership);
    const std::string refused =
        Sentence("Could not detach {1} from licence {2} in {3}: ", {what, Quoted(membership.licence), Quoted(lcfPath)});
    StoreSession store;
    OpenControlFile file;
    if (!OpenForMembershipChange(store, file, lcfPath, login.c_str(), membership, refused, error))
        return Fail(error);

    int rc = RM_OK;
    if (membership.isUser) {
        rc = RM_RemoveUserA(file.Handle(), membership.licence.c_str(), membership.member.c_str());
    } else {
        NFOID id = {};
        if (FindInfobase(file.Handle(), membership, id, error) != RM_OK)
            return Fail(refused + error);
        rc = RM_RemoveInfobaseA(file.Handle(), membership.licence.c_str(), &id);
    }
    if (rc != RM_OK)
        return Fail(refused + StoreErrorText(rc));
    if (file.CommitAndClose(error) != RM_OK)
        return Fail(refused + error);
    std::printf("%s\n", Sentence("Detached {1} from licence {2}.", {what, Quoted(membership.licence)}).c_str());
    return 0;
}
