// lcftool check FILE: the store's own check of a control file (SQLite integrity and its invariants).
#include <cstdio>

#include "commands.h"
#include "console_text.h"
#include "store_session.h"

int RunCheck(const std::string& lcfPath) {
    std::string error;
    StoreSession store;
    if (store.Start(error) != RM_OK)
        return Fail(error);
    int rc = RMX_CheckLCFA(lcfPath.c_str());
    if (rc != RM_OK)
        return Fail(StoreErrorText(rc));
    std::printf("%s is sound.\n", Quoted(lcfPath).c_str());
    return 0;
}
