// Another program that changes a licence of a control file and commits, as a second administrator would
// while tolvane has the file open. The level-1 password comes on standard input.
//   other_program FILE texts LICENCE TEXT1 TEXT2 TEXT3 TEXT4
//   other_program FILE delete LICENCE
// Exit status 0 when the change is committed, 1 with the store's text otherwise, 2 for a usage error.
#include <cstdio>
#include <iostream>
#include <string>

#include "rmapi.h"

namespace {

int Fail(const char* what) {
    const char* text = RM_GetErrorA();
    std::cerr << what << ": " << (text ? text : "no text") << "\n";
    return 1;
}

void CopyText(char* dest, size_t size, const char* text) {
    std::snprintf(dest, size, "%s", text);
}

int Change(HLCF hLCF, int argc, char** argv) {
    const std::string command = argv[2];
    if (command == "delete" && argc == 4)
        return RM_RemoveLicenseA(hLCF, argv[3]) == RM_OK ? 0 : Fail("delete");
    if (command != "texts" || argc != 8)
        return 2;
    RMLICENSEA record{};
    record.dwSize = sizeof record;
    if (RM_ReadLicenseA(hLCF, argv[3], &record) != RM_OK)
        return Fail("read");
    CopyText(record.szText1, sizeof record.szText1, argv[4]);
    CopyText(record.szText2, sizeof record.szText2, argv[5]);
    CopyText(record.szText3, sizeof record.szText3, argv[6]);
    CopyText(record.szText4, sizeof record.szText4, argv[7]);
    return RM_WriteLicenseA(hLCF, &record) == RM_OK ? 0 : Fail("write");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4)
        return 2;
    std::string password;
    std::getline(std::cin, password);
    if (RM_Initialize(RM_INTERFACE_VERSION) != RM_OK)
        return Fail("initialise");
    HLCF hLCF = 0;
    int result = 1;
    if (RM_OpenLCFA(argv[1], &hLCF) != RM_OK)
        result = Fail("open");
    else if (RM_LCFLoginA(hLCF, 1, password.c_str()) != RM_OK)
        result = Fail("login");
    else if ((result = Change(hLCF, argc, argv)) == 0 && RM_CommitLCF(hLCF) != RM_OK)
        result = Fail("commit");
    if (hLCF)
        RM_CloseLCF(hLCF);
    RM_Terminate();
    return result;
}
