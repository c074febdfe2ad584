/*
 * Tests how a resource library is chosen by language and loaded, using real files in temporary
 * directories. Each test builds a ProgramDir, whose copied library acts as the program's own
 * module, sets LANG and where needed a registry value, and then calls the loader through
 * ProgramDir::Load or directly. The fixture clears LC_ALL and LC_MESSAGES, which would otherwise
 * take precedence over LANG. What counts is the file name of the loaded library, the locale number
 * left in the caller's variable and the error text.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lasterror.h"
#include "localeloader.h"
#include "module.h"
#include "registry.h"
#include "test_env.h"

using test_env::ScopedEnv;
using test_env::TempDir;

namespace {

constexpr const char* kRegKey = "Software\\Velmor\\4\\DefaultLocale";
// The first %s takes the language's abbreviation and the second the rest of the name: DEU followed
// by 4.dll gives the QvrDEU4.dll expected below.
constexpr const char* kPattern = "Qvr%s%s";

// A program directory in a temporary folder with its own registry: "the executable" is a copy of the stand-in
// library loaded from there, so its module file name, and with it the place libraries are looked for, is there.
class ProgramDir {
public:
    ProgramDir() {
        std::filesystem::create_directory(m_bin);
        std::filesystem::copy_file(TEST_RESOURCE_PATH, m_bin + "/tolvane");
        // Loading by full path gives the module a file name inside m_bin, the directory Load later
        // compares with.
        m_instance = LoadLibraryExA((m_bin + "/tolvane").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_NE(m_instance, nullptr);
    }
    ~ProgramDir() {
        // The members are destroyed after this body, so all handles are released while m_xdg and
        // its directory still exist.
        for (HMODULE h : m_loaded)
            FreeLibrary(h);
        if (m_instance)
            FreeLibrary(m_instance);
    }
    // A copy would free the same handles a second time.
    ProgramDir(const ProgramDir&) = delete;
    ProgramDir& operator=(const ProgramDir&) = delete;

    const std::string& bin() const { return m_bin; }
    HMODULE instance() const { return m_instance; }

    // All names get identical contents, so tests can tell the libraries apart by file name alone.
    // copy_file throws when the target exists, so a name can be installed once per directory.
    void Install(const std::vector<std::string>& names) {
        for (const std::string& n : names)
            std::filesystem::copy_file(TEST_RESOURCE_PATH, m_bin + "/" + n);
    }

    void SetRegistryLocale(const std::string& value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kRegKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The null name selects the key's unnamed value. The size counts the terminating NUL, so
        // "1031" is stored as 5 bytes.
        ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // Runs the loader; returns the file name of the library it loaded, "" for none.
    std::string Load(const char* cmdLine, LCID& lcid, std::string* error = nullptr) {
        // The sentinel shows whether the loader wrote a text. After a success, a caller that
        // passed error receives "untouched".
        char text[1024] = "untouched";
        HMODULE h = Locale_LoadResourceDLL(m_instance, cmdLine, kRegKey, kPattern, &lcid, text, sizeof text);
        if (error)
            *error = text;
        if (h == nullptr)
            return "";
        // Stored before the checks below, so the destructor frees the handle even when one of them
        // fails.
        m_loaded.push_back(h);
        EXPECT_STREQ(text, "untouched") << "the error text is written only on failure";
        char path[MAX_PATH];
        GetModuleFileNameA(h, path, sizeof path);
        EXPECT_EQ(std::filesystem::path(path).parent_path(), m_bin) << "loaded from beside the executable";
        return std::filesystem::path(path).filename();
    }

private:
    test_env::IsolatedXdg m_xdg;
    // Initialised from m_xdg, which must therefore stay declared before it.
    std::string m_bin = m_xdg.dir / "bin";
    HMODULE m_instance = nullptr;
    std::vector<HMODULE> m_loaded;
};

class LoaderTest : public ::testing::Test {
protected:
    ScopedEnv m_lcAll{"LC_ALL", std::nullopt};
    ScopedEnv m_lcMessages{"LC_MESSAGES", std::nullopt};
};

// One situation and its outcome. The expected locale can belong to another language than the
// expected library: with fr_FR and no French library, English is loaded but 1036 stays stored.
struct Case {
    const char* what;
    std::vector<std::string> installed;
    const char* lang;
    const char* cmdLine;
    std::optional<std::string> registry;
    // What the caller's variable holds before the call; 0 means that no locale is preset.
    LCID preset;
    const char* expectedLibrary;
    LCID expectedLocale;
};

// The rows fix two orders. The locale comes from the preset, then the -l switch, then the
// registry, then the user's environment. The library is then the one for that locale, for its
// primary language, for English, or failing these whichever is found.
TEST_F(LoaderTest, ChoosesTheLibraryByTheOrderOfPreferences) {
    const std::vector<std::string> deEn{"QvrDEU4.dll", "QvrENU4.dll"};
    // The low ten bits of a locale number are its primary language: 2055 is 0x807 and 1031 is
    // 0x407, both language 7, so de_CH takes the German library and keeps 2055. With only
    // QvrFRA4.dll for a Japanese user, the number becomes that library's 1036. The overlong
    // registry value has 4 + 61 = 65 characters, 66 bytes with its NUL, and is passed over for the
    // user's 1031.
    const Case cases[] = {
        {"user locale", deEn, "de_DE.UTF-8", nullptr, std::nullopt, 0, "QvrDEU4.dll", 1031},
        {"switch", deEn, "de_DE.UTF-8", "tolvane -l1033 /srv/acme.lcf", std::nullopt, 0, "QvrENU4.dll", 1033},
        {"capital switch", deEn, "de_DE.UTF-8", "tolvane -L1033", std::nullopt, 0, "QvrENU4.dll", 1033},
        {"switch with blanks and sign", deEn, "de_DE.UTF-8", "-l  +1033x", std::nullopt, 0, "QvrENU4.dll", 1033},
        {"registry", deEn, "en_US.UTF-8", "", std::string("1031"), 0, "QvrDEU4.dll", 1031},
        {"switch before registry", deEn, "en_US.UTF-8", "-l1033", std::string("1031"), 0, "QvrENU4.dll", 1033},
        {"preset first", deEn, "en_US.UTF-8", "-l1033", std::nullopt, 1031, "QvrDEU4.dll", 1031},
        {"primary language", {"QvrDEU4.dll"}, "de_CH.UTF-8", nullptr, std::nullopt, 0, "QvrDEU4.dll", 2055},
        {"English", deEn, "fr_FR.UTF-8", nullptr, std::nullopt, 0, "QvrENU4.dll", 1036},
        {"any library", {"QvrFRA4.dll"}, "ja_JP.UTF-8", nullptr, std::nullopt, 0, "QvrFRA4.dll", 1036},
        {"'-l' inside a path", deEn, "de_DE.UTF-8", "tolvane /tmp/my-lists/acme.lcf", std::string("1033"), 0,
         "QvrENU4.dll", 1033},
        {"registry value not a number", deEn, "de_DE.UTF-8", nullptr, std::string("German"), 0, "QvrDEU4.dll", 1031},
        {"registry value over 64 bytes", deEn, "de_DE.UTF-8", nullptr, "1033" + std::string(61, ' '), 0, "QvrDEU4.dll",
         1031},
        {"unnamed switch locale", deEn, "de_DE.UTF-8", "-l99999", std::nullopt, 0, "QvrDEU4.dll", 1031},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramDir dir; // a fresh program directory and registry for every case
        ScopedEnv lang("LANG", std::string(c.lang));
        dir.Install(c.installed);
        if (c.registry)
            dir.SetRegistryLocale(*c.registry);
        LCID lcid = c.preset;
        // Load changes lcid, so it has to run before the next line checks it.
        EXPECT_EQ(dir.Load(c.cmdLine, lcid), c.expectedLibrary);
        EXPECT_EQ(lcid, c.expectedLocale);
    }
}

TEST_F(LoaderTest, WithoutAnyLibraryTheMessageNamesTheEnglishLibrary) {
    ProgramDir dir;
    ScopedEnv lang("LANG", std::string("de_DE.UTF-8"));
    LCID lcid = 0;
    std::string error;
    EXPECT_EQ(dir.Load(nullptr, lcid, &error), "");
    const std::string head = "Unable to load the user interface resource library:\r\n" + dir.bin() + "/QvrENU4.dll\r\n";
    // Only the head is compared, because the system's text after it depends on the platform.
    ASSERT_EQ(error.substr(0, head.size()), head) << error;
    EXPECT_GT(error.size(), head.size()) << "followed by the system's text";
    EXPECT_EQ(lcid, 1031u) << "the stored value is the user's locale; the English try does not store";

    // A library whose abbreviation is not in the table: the search finds it, the user's locale is tried again.
    dir.Install({"QvrXYZ4.dll"});
    // Without this reset, the 1031 left by the first call would count as a preset.
    lcid = 0;
    EXPECT_EQ(dir.Load(nullptr, lcid, &error), "");
    // The first line has 51 characters, so its line break sits at 51 and 52. Searching from 60
    // skips it and finds the break that ends the path.
    EXPECT_EQ(error.substr(0, error.find("\r\n", 60)),
              "Unable to load the user interface resource library:\r\n" + dir.bin() + "/QvrDEU4.dll");
    EXPECT_EQ(lcid, 1031u);

    char small[16];
    // Sixteen bytes hold 15 characters and the NUL, which is exactly "Unable to load " with its
    // blank.
    EXPECT_EQ(Locale_LoadResourceDLL(dir.instance(), nullptr, kRegKey, kPattern, &lcid, small, sizeof small), nullptr);
    EXPECT_STREQ(small, "Unable to load ") << "cut to the buffer";
    // The locale pointer and the text buffer may both be null when the size is 0; the failure then
    // shows in the result alone.
    EXPECT_EQ(Locale_LoadResourceDLL(dir.instance(), nullptr, kRegKey, kPattern, nullptr, nullptr, 0), nullptr);
}

TEST_F(LoaderTest, TriesOneLocaleBesideTheModuleAndNamesThePathItTried) {
    ProgramDir dir;
    dir.Install({"QvrDEU4.dll"});
    HMODULE instance = dir.instance();
    const std::string& bin = dir.bin();
    char path[MAX_PATH] = "before";
    EXPECT_EQ(LoadLocaleDLL(instance, 0, kPattern, path, sizeof path), nullptr);
    EXPECT_STREQ(path, "before") << "no name for the locale: no path is built";
    // There is no fallback at this level: the German library is present, yet asking for 1033 fails
    // and still reports the path that was tried.
    EXPECT_EQ(LoadLocaleDLL(instance, 1033, kPattern, path, sizeof path), nullptr);
    EXPECT_EQ(path, bin + "/QvrENU4.dll");
    HMODULE h = LoadLocaleDLL(instance, 1031, kPattern, path, sizeof path);
    EXPECT_NE(h, nullptr);
    EXPECT_EQ(path, bin + "/QvrDEU4.dll");
    // This handle did not come through ProgramDir::Load, so the destructor does not know it and
    // the test must free it.
    FreeLibrary(h);

    char built[MAX_PATH];
    // Name and extension are joined as given, so the dot has to be part of the extension.
    EXPECT_TRUE(BuildModuleRelativeFileName(instance, "Help", ".NFL", built, sizeof built));
    EXPECT_EQ(built, bin + "/Help.NFL");
    // Eight bytes cannot hold the directory and the name; the result is then an empty string, not
    // a cut path.
    EXPECT_FALSE(BuildModuleRelativeFileName(instance, "Help", "NFL", built, 8));
    EXPECT_STREQ(built, "");
}

// A library with code, planted beside the program under a language's name and in the working directory under
// every bare spelling of that name, is refused with a message and never runs, and English is taken instead.
TEST_F(LoaderTest, APlantedLibraryWithCodeIsRefusedAndNeverRuns) {
    ProgramDir dir;
    dir.Install({"QvrENU4.dll"});
    ScopedEnv lang("LANG", std::string("de_DE.UTF-8"));
    TempDir work;
    const std::string marker = work / "marker";
    // The marker's path is passed in the environment, and the file's existence at the end is taken
    // as proof that the planted code ran.
    ScopedEnv markerEnv("TOLVANE_PLANTED_MARKER", marker);
    std::filesystem::copy_file(PLANTED_LIBRARY_PATH, dir.bin() + "/QvrDEU4.dll");
    for (const char* name : {"QvrDEU4", "QvrDEU4.so", "QvrDEU4.dll"})
        std::filesystem::copy_file(PLANTED_LIBRARY_PATH, work / name);
    const std::string oldCwd = std::filesystem::current_path();
    // From here on, a search by bare name would meet the planted copies in the working directory.
    ASSERT_EQ(chdir(work.path().c_str()), 0);

    char path[MAX_PATH] = "";
    HMODULE h = LoadLocaleDLL(dir.instance(), 1031, kPattern, path, sizeof path);
    // Read straight after the failed load, before another call can replace the code.
    DWORD code = GetLastError();
    char why[512];
    GetSystemErrorText(code, why, sizeof why);
    LCID lcid = 0;
    std::string loaded = dir.Load(nullptr, lcid);
    // The results are gathered first and checked after this return, so a failed check cannot leave
    // the process in the temporary directory.
    ASSERT_EQ(chdir(oldCwd.c_str()), 0);

    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(code, ERROR_BAD_EXE_FORMAT);
    EXPECT_STREQ(why, (dir.bin() + "/QvrDEU4.dll cannot be read as a resource library: it holds code.").c_str());
    EXPECT_EQ(loaded, "QvrENU4.dll");
    EXPECT_FALSE(std::filesystem::exists(marker)) << "the planted library's code ran";
}

} // namespace
