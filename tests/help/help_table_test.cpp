// From a help request to the command the reader gets: the value of each help command, the topic table with
// the form reduction, the topic request, the command's bytes, and where the reader and the help infobase are.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "afxmsgs.h"
#include "afxres.h"
#include "mainfrm.h"
#include "module.h"
#include "nfohelp.h"
#include "registry.h"
#include "resource.h"
#include "test_env.h"

using test_env::TempDir;

namespace {
constexpr DWORD Cmd(UINT id) {
    return HID_BASE_COMMAND + id;
}
constexpr DWORD Res(UINT id) {
    return HID_BASE_RESOURCE + id;
}
constexpr DWORD FormControl(UINT templ, UINT control) {
    return 0x80000000u | (templ << 16) | control;
}
} // namespace

TEST(HelpTable, EveryContextFindsItsTopic) {
    const struct {
        DWORD context;
        UINT topic;
    } rows[] = {
        {Cmd(57667), 2500},
        {Cmd(57664), 2501},
        {Cmd(57600), 2502},
        {Cmd(57601), 2503},
        {Cmd(32772), 2504},
        {Cmd(32782), 2505},
        {Cmd(32790), 2507},
        {Cmd(57616), 2508},
        {Cmd(57665), 2509},
        {Cmd(57634), 2510},
        {Cmd(57637), 2511},
        {Cmd(32783), 2512},
        {Cmd(32779), 2513},
        {Cmd(32781), 2514},
        {Cmd(32784), 2515},
        {Cmd(32785), 2516},
        {Cmd(57648), 2519},
        {Cmd(57650), 2520},
        {Cmd(57651), 2521},
        {Cmd(57649), 2522},
        {Res(28676), 2523},
        {Res(102), 2524},
        {Res(137), 2534},
        {Res(163), 2535},
        {Res(103), 2536},
        {Res(132), 2537},
        {Res(149), 2538},
        {Res(135), 2539},
        {Res(133), 2540},
        {Res(10160), 2542},
        {Cmd(ID_EDIT_FIND), 2543},
        {Cmd(ID_EDIT_FIND_NEXT), 2543},
        {Cmd(ID_EDIT_FIND_PREVIOUS), 2543},
        {Res(IDD_FIND), 2543},
        {Cmd(ID_EDIT_RELOAD), 2544},
        {Cmd(33394), 2560},
        {Res(391), 2560},
        {HID_BASE_PROMPT + 1807, 2516},
        {HID_BASE_CONTROL + AFX_IDW_NOTICE_BAR, 2600},
        {Cmd(33450), 2580},
        {Cmd(33451), 2581},
        {Cmd(33452), 2582},
        {Res(2129), 2582},
        {Cmd(33453), 2583},
        {HID_BASE_PROMPT + 2124, 2583},
        // The status bar has no topic of its own.
        {HID_BASE_CONTROL + AFX_IDW_STATUS_BAR, 2500},
        // Every control of a form shares the form's topic.
        {FormControl(149, IDC_LICENSE_NAME), 2538},
        {FormControl(132, 0xFFFF), 2537},
        {FormControl(103, 0), 2536},
        // Contexts that no row names: the first row's topic.
        {Res(101), 2500},
        {HID_BASE_PROMPT + 208, 2500},
        {Cmd(57602), 2500},
        {0, 2500},
        {FormControl(150, 1), 2500},
        // The values of the help commands other than a context request.
        {1, 2500},
        {2, 2500},
        {3, 2500},
        {4, 2500},
    };
    for (const auto& r : rows)
        EXPECT_EQ(HelpTopicStringOf(r.context), r.topic) << std::hex << r.context;
    // The table's own examples.
    EXPECT_EQ(HelpContexts[0].dwContext, 0x1E143u);
    EXPECT_EQ(HelpContexts[20].dwContext, 0x27004u);
    EXPECT_EQ(HelpContextCount, 45u);
}

TEST(HelpTable, HelpCommandsGiveTheirValues) {
    const struct {
        UINT cmd;
        DWORD_PTR data;
        DWORD value;
    } rows[] = {{HELP_CONTEXT, 0x20095, 0x20095}, {HELP_CONTENTS, 0x20095, 2},
                {HELP_HELPONHELP, 7, 4},          {HELP_FINDER, 0, 3},
                {0x0002 /* quit */, 9, 1},        {0x0101 /* key */, 9, 1}};
    for (const auto& r : rows)
        EXPECT_EQ(CMainFrame::HelpValueOf(r.data, r.cmd), r.value) << r.cmd;
}

TEST(HelpTable, TheTopicRequestFillsOnlyItsOnePlaceholder) {
    const struct {
        const char* format;
        const char* topic;
        const char* request;
    } rows[] = {
        {"en/%s", "contents", "en/contents"},
        {"%s", "a%sb%d", "a%sb%d"},   // the topic is never read as a format
        {"%d %s %s", "x", "%d x %s"}, // only the first "%s" is filled
        {"100%% %s", "x", "100% x"},  //
        {"de/%s", "lizenzeditor", "de/lizenzeditor"},
        {"", "x", ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(FillTopicRequest(r.format, r.topic), r.request) << r.format;
}

TEST(HelpTable, TheCommandHasTheReadersFormAndItsNul) {
    const std::string nul(1, '\0');
    const std::string expected = "[Help(\"/opt/a|b\"c/Help.NFL|TRUE|en/licence-editor\")]" + nul;
    EXPECT_EQ(VelmorHelpCommand("/opt/a|b\"c/Help.NFL", TRUE, "en/licence-editor"), expected);
    EXPECT_EQ(VelmorHelpCommand("VelmorHlp.NFO", FALSE, "x"), "[Help(\"VelmorHlp.NFO|FALSE|x\")]" + nul);
}

TEST(HelpTable, TheReaderComesFromTheRegistryWithoutItsQuotes) {
    test_env::IsolatedXdg xdg;
    const struct {
        const char* value;
        const char* path;
    } rows[] = {
        {"\"/opt/velmor/velmorhelp\"", "/opt/velmor/velmorhelp"},
        {"/opt/velmor/velmorhelp", "/opt/velmor/velmorhelp"},
        {"\"/opt/with space/velmorhelp", "/opt/with space/velmorhelp"},
        {"/opt/velmorhelp -x", "/opt/velmorhelp -x"}, // nothing after the path is parsed
        {"velmorhelp", "velmorhelp"},                 // given back; the program starts only absolute paths
    };
    char path[4096];
    DWORD cb = sizeof path;
    EXPECT_FALSE(VelmorHelpFindExecutable(path, &cb));
    EXPECT_STREQ(path, "");
    for (const auto& r : rows) {
        HKEY hKey = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "Infobase\\shell\\open\\command", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &hKey, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(r.value), DWORD(strlen(r.value) + 1));
        RegCloseKey(hKey);
        cb = sizeof path;
        EXPECT_TRUE(VelmorHelpFindExecutable(path, &cb)) << r.value;
        EXPECT_STREQ(path, r.path);
    }
}

TEST(HelpTable, TheHelpInfobaseIsLookedForBesideTheModule) {
    // A module of our own in a folder of the test's own: first without, then with Help.NFL beside it.
    TempDir dir;
    const std::string module = dir / "QvrENU4.dll";
    std::filesystem::copy_file(std::string(TOLVANE_BIN_DIR) + "/QvrENU4.dll", module);
    HMODULE h = LoadLibraryExA(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(h, nullptr);
    char path[4096] = "unchanged";
    DWORD cb = sizeof path;
    EXPECT_FALSE(VelmorHelpFindInfobase(h, path, &cb));
    test_env::WriteFile(dir / "Help.NFL", "x");
    test_env::WriteFile(dir / "help.nfl", "x"); // another name on this file system
    cb = sizeof path;
    ASSERT_TRUE(VelmorHelpFindInfobase(h, path, &cb));
    EXPECT_EQ(std::string(path), dir / "Help.NFL");
    EXPECT_EQ(cb, DWORD(std::strlen(path)));
    // A short buffer takes what fits, with its terminator.
    char shortPath[8];
    cb = sizeof shortPath;
    ASSERT_TRUE(VelmorHelpFindInfobase(h, shortPath, &cb));
    EXPECT_EQ(cb, 7u);
    EXPECT_EQ(std::string(shortPath), (dir / "Help.NFL").substr(0, 7));
    FreeLibrary(h);
}
