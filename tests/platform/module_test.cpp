/*
 * Loads real shared libraries and checks their handles, symbols, file names and error texts. Small
 * helpers turn a module or the last error into a plain value that the tests compare. LastErrorText
 * depends on the error state left by the failing call, so it has to run before another call
 * replaces that state. Copies and broken files live in a temporary directory, while the prepared
 * libraries are named by macros.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "lasterror.h"
#include "module.h"
#include "test_env.h"

namespace {

std::string ModuleFileName(HMODULE h) {
    char buf[MAX_PATH];
    // The string is built from the returned length, not from a terminator.
    DWORD n = GetModuleFileNameA(h, buf, sizeof buf);
    return std::string(buf, n);
}

std::string LastErrorText() {
    char buf[512];
    GetSystemErrorText(GetLastError(), buf, sizeof buf);
    return buf;
}

int CallAnswer(HMODULE h) {
    auto fn = reinterpret_cast<int (*)()>(GetProcAddress(h, "platform_test_module_answer"));
    // A missing symbol gives -1, so a failed lookup shows up as a mismatch with 42 instead of a
    // call through null.
    return fn ? fn() : -1;
}

} // namespace

TEST(Module, LoadsByPathAndKnowsItsFileName) {
    test_env::TempDir dir;
    const std::string copy = dir / "QvrENU4.dll";
    // The library is copied under a .dll name, so the load works on a full path without the usual
    // .so ending, and the reported name can be compared with copy exactly.
    std::filesystem::copy_file(TEST_MODULE_PATH, copy);
    HMODULE h = LoadLibraryA(copy.c_str());
    ASSERT_NE(h, nullptr) << LastErrorText();
    EXPECT_EQ(CallAnswer(h), 42);
    EXPECT_EQ(ModuleFileName(h), copy);
    EXPECT_EQ(GetProcAddress(h, "no_such_symbol"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(h));
}

TEST(Module, LoadsABareNameThroughTheLibrarySearchPathWithOrWithoutItsExtension) {
    std::string file = TEST_MODULE_FILE_NAME; // found beside the test through its run path
    // Drops three characters; the next assertion confirms that they were .so.
    std::string bare = file.substr(0, file.size() - 3);
    ASSERT_EQ(file.substr(bare.size()), ".so");
    for (const std::string& name : {file, bare}) {
        HMODULE h = LoadLibraryA(name.c_str());
        ASSERT_NE(h, nullptr) << name << ": " << LastErrorText();
        EXPECT_EQ(CallAnswer(h), 42);
        // The name with its extension is expected for both spellings, so the bare one must have
        // been completed during the load.
        EXPECT_EQ(std::filesystem::path(ModuleFileName(h)).filename(), file);
        EXPECT_EQ(GetModuleHandleA(name.c_str()), h) << "an already loaded module is found by name";
        FreeLibrary(h);
    }
}

TEST(Module, FailuresKeepTheLoadersReasonAsTheErrorText) {
    test_env::TempDir dir;
    const std::string missing = dir / "QvrDEU4.dll";
    EXPECT_EQ(LoadLibraryA(missing.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_NE(LastErrorText().find(missing), std::string::npos) << LastErrorText();

    const std::string broken = dir / "QvrFRA4.dll";
    test_env::WriteFile(broken, "this is not a shared library, just some text that is long enough to be read");
    EXPECT_EQ(LoadLibraryA(broken.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
    EXPECT_NE(LastErrorText().find(broken), std::string::npos) << LastErrorText();

    // Setting the code directly must not bring back the reason of an earlier failed load.
    SetLastError(ERROR_MOD_NOT_FOUND);
    EXPECT_NE(LastErrorText().find("could not be found"), std::string::npos) << "without a detail, the generic text";
    char small[8];
    SetLastError(ENOENT);
    // A buffer of 8 holds 7 characters and the NUL, so the text is cut to "No such" and 7 is
    // returned.
    EXPECT_EQ(GetSystemErrorText(ENOENT, small, sizeof small), 7u);
    EXPECT_STREQ(small, "No such");
}

TEST(Module, TheExecutablesNameComesFromTheSystem) {
    char exe[PATH_MAX];
    // readlink adds no NUL, so one byte is kept back for it.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = '\0';
    EXPECT_EQ(ModuleFileName(nullptr), exe);
    EXPECT_EQ(ModuleFileName(GetModuleHandleA(nullptr)), exe);

    char cut[8];
    // A cut name returns the buffer size, 8, and not the 7 characters stored before the NUL; the
    // last error tells the caller about the cut.
    EXPECT_EQ(GetModuleFileNameA(nullptr, cut, sizeof cut), sizeof cut);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(cut), std::string(exe).substr(0, 7));
}

TEST(Module, AsDataReadsADataOnlyLibraryWithoutRunningItAndRefusesEveryOther) {
    test_env::TempDir dir;
    test_env::WriteFile(dir / "notes.dll", "plain text, not a library");
    struct Case {
        std::string path;
        DWORD error; // 0: loads
        // The reason is the tail of the expected message; where it is empty for a failing row, the
        // text is not checked.
        std::string why;
    } const cases[] = {
        {DATA_MODULE_PATH, 0, ""},
        {TEST_MODULE_PATH, ERROR_BAD_EXE_FORMAT, "it holds code"},
        {NEEDS_LIBRARY_PATH, ERROR_BAD_EXE_FORMAT, "it needs other libraries"},
        {RELOCATED_DATA_PATH, ERROR_BAD_EXE_FORMAT, "it needs relocations when loaded"},
        {dir / "notes.dll", ERROR_BAD_EXE_FORMAT, "it is not a shared library"},
        {dir / "missing.dll", ERROR_MOD_NOT_FOUND, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HMODULE h = LoadLibraryExA(c.path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (c.error == 0) {
            ASSERT_NE(h, nullptr) << LastErrorText();
            const auto* blob = static_cast<const char*>(GetProcAddress(h, "QvrResources"));
            ASSERT_NE(blob, nullptr);
            // Four bytes are taken by length, so the check does not rely on a NUL in the blob.
            EXPECT_EQ(std::string(blob, 4), "QVRS");
            EXPECT_EQ(GetProcAddress(h, "NoSuchSymbol"), nullptr);
            EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
            EXPECT_EQ(ModuleFileName(h), c.path);
            EXPECT_TRUE(FreeLibrary(h));
            continue;
        }
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(GetLastError(), c.error);
        if (!c.why.empty()) {
            EXPECT_EQ(LastErrorText(), c.path + " cannot be read as a resource library: " + c.why + ".");
        }
    }
}
