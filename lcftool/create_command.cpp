// lcftool create FILE: a new control file with the level-1 and level-2 passwords from standard input.
#include <filesystem>

#include "commands.h"
#include "console_text.h"
#include "password_input.h"
#include "store_session.h"

int RunCreate(const std::string& lcfPath) {
    // The store refuses to overwrite in any case; asking first spares typing two passwords for nothing.
    std::error_code ec;
    if (std::filesystem::symlink_status(lcfPath, ec).type() != std::filesystem::file_type::not_found && !ec)
        return Fail(Sentence("Refused to create {1}: the file exists already.", {Quoted(lcfPath)}));

    std::string error;
    SecretLine level1, level2;
    if (!ReadPasswordLine("level-1 password", level1, error) || !ReadPasswordLine("level-2 password", level2, error))
        return Fail(error);

    StoreSession store;
    if (store.Start(error) != RM_OK)
        return Fail(error);
    int rc = RMX_CreateLCFA(lcfPath.c_str(), level1.c_str(), level2.c_str());
    if (rc != RM_OK)
        return Fail(StoreErrorText(rc));
    return 0;
}
