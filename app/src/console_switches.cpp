/*
 * Answers help and version requests on the terminal. The arguments are scanned in order and the
 * first recognised switch decides, so a later one has no effect. Help is a fixed text, while the
 * version answer looks up two strings in the executable's own version block through
 * OwnVersionText, which opens the block afresh on each call. main() asks here before AfxWinMain
 * and ends the program when the result is true.
 */
#include "console_switches.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "module.h"
#include "version.h"

namespace {

constexpr const char kUsage[] =
    "Usage: tolvane [-lLOCALE] [FILE]\n"
    "Shows a licence control file as a tree by licence, by infobase or by user; after a login, attaches\n"
    "and detaches users and infobases and edits licences.\n"
    "\n"
    "  FILE             the licence control file to open\n"
    "  -lLOCALE         the user-interface language as a locale number: -l1031 German, -l1033 English\n"
    "  /dde FILE        open FILE in the running tolvane, or in a new one when none runs (the desktop's\n"
    "                   way of opening a file)\n"
    "  /register        register this program for .lcf files in your home folder (desktop entry,\n"
    "                   MIME type and icons; an installed tolvane keeps them) and exit\n"
    "  /unregister      remove that registration from your home folder and exit\n"
    "  -h, --help       show this help and exit\n"
    "      --version    show the version and exit\n"
    "\n"
    "lcftool(1) changes control files from scripts; \"man tolvane\" has the details.\n";

// A text of the English table of the executable's own version block; empty when it has none.
std::string OwnVersionText(const char* pszName) {
    char szPath[MAX_PATH] = "";
    const DWORD nLength = GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    // GetModuleFileNameA returns the buffer size when it had to cut the path, so only lengths from
    // 1 to MAX_PATH - 1 are used.
    if (nLength == 0 || nLength >= MAX_PATH)
        return {};
    DWORD dwHandle = 0;
    const DWORD dwSize = GetFileVersionInfoSizeA(szPath, &dwHandle);
    if (dwSize == 0)
        return {};
    std::unique_ptr<char[]> block(new (std::nothrow) char[dwSize]);
    if (!block || !GetFileVersionInfoA(szPath, dwHandle, dwSize, block.get()))
        return {};
    void* pValue = nullptr;
    UINT nValue = 0;
    // 0409 is the language and 04b0 the code page, 1200 in hexadecimal: the same table the about
    // box reads.
    const std::string key = std::string("\\StringFileInfo\\040904b0\\") + pszName;
    if (!VerQueryValueA(block.get(), key.c_str(), &pValue, &nValue) || !pValue)
        return {};
    // Copied, because pValue points into block, which is freed on return.
    return std::string(static_cast<const char*>(pValue), nValue);
}

} // namespace

bool AnswerConsoleSwitch(int argc, char* const argv[], std::FILE* out) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // "tolvane -- --help" stops here and starts the program, whereas "tolvane FILE --help"
        // still prints the usage.
        if (std::strcmp(a, "--") == 0)
            return false;
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0 || std::strcmp(a, "-?") == 0) {
            std::fputs(kUsage, out);
            return true;
        }
        if (std::strcmp(a, "--version") == 0) {
            const std::string version = OwnVersionText("ProductVersion");
            const std::string copyright = OwnVersionText("LegalCopyright");
            // Without a version string the switch still counts as answered and the program does
            // not start.
            std::fprintf(out, "tolvane %s\n", version.empty() ? "(no version block)" : version.c_str());
            if (!copyright.empty())
                std::fprintf(out, "%s\n", copyright.c_str());
            return true;
        }
    }
    return false;
}
