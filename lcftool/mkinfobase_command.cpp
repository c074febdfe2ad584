// lcftool mkinfobase FILE --title TITLE: a new infobase file with its password from standard input.
#include <filesystem>

#include "commands.h"
#include "console_text.h"
#include "password_input.h"
#include "store_session.h"

int RunMkInfobase(const std::string& infobasePath, const std::string& title) {
    std::error_code ec;
    if (std::filesystem::symlink_status(infobasePath, ec).type() != std::filesystem::file_type::not_found && !ec)
        return Fail(Sentence("Refused to create infobase file {1}: the file exists already.", {Quoted(infobasePath)}));

    std::string error;
    SecretLine password;
    if (!ReadPasswordLine("infobase password", password, error))
        return Fail(error);
    // The program's password prompt never accepts an empty answer, so such a file could never be added.
    if (password.empty())
        return Fail(Sentence("Refused to create infobase file {1}: the password is empty.", {Quoted(infobasePath)}));

    StoreSession store;
    if (store.Start(error) != RM_OK)
        return Fail(error);
    int rc = RMX_CreateInfobaseFileA(infobasePath.c_str(), title.c_str(), password.c_str());
    if (rc != RM_OK)
        return Fail(StoreErrorText(rc));
    return 0;
}
