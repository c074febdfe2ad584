// Every program and library the build makes loads only from its own folder and carries the hardening of a
// distribution package. Resource libraries (*.dll) hold no code and are read as data, so they are exempt.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "elf_facts.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> BuiltBinaries() {
    std::vector<std::string> out;
    for (const fs::directory_entry& e : fs::directory_iterator(TOLVANE_BIN_DIR))
        if (e.is_regular_file() && e.path().extension() != ".dll" && ReadElfFacts(e.path()).readable)
            out.push_back(e.path());
    return out;
}

bool IsOwnedProduct(const std::string& path) {
    const std::string name = fs::path(path).filename();
    return name == "tolvane" || name == "lcftool" || name == "librightsstore.so" || name == "libnetuser.so";
}

TEST(BuiltBinaries, LoadOnlyFromTheirFolderAndCarryTheHardening) {
    const std::vector<std::string> binaries = BuiltBinaries();
    ASSERT_GE(binaries.size(), 4u);
    for (const std::string& path : binaries) {
        SCOPED_TRACE(path);
        const ElfFacts facts = ReadElfFacts(path);
        for (const std::string& entry : facts.runPath)
            EXPECT_TRUE(entry == "$ORIGIN" || (!entry.empty() && entry[0] == '/'))
                << "run path entry \"" << entry << "\": the loader reads it relative to the current directory";
        EXPECT_TRUE(facts.bindNow) << "BIND_NOW";
        EXPECT_TRUE(facts.relro) << "RELRO";
        EXPECT_TRUE(facts.sharedObject) << "position-independent";
        if (facts.hasInterpreter) {
            EXPECT_TRUE(facts.pieFlag) << "a position-independent executable";
        }
    }
    for (const std::string& path : binaries) {
        if (IsOwnedProduct(path)) {
            EXPECT_TRUE(ReadElfFacts(path).undefinedSymbols.count("__stack_chk_fail")) << path << ": stack protector";
        }
    }
}

// Runs a program in a folder and returns its exit status (-1 when it did not exit normally).
int RunIn(const std::string& folder, const std::string& program) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) == 0) {
            const char* argv[] = {program.c_str(), nullptr};
            execv(program.c_str(), const_cast<char* const*>(argv));
        }
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A library planted in the working directory under the name of every library that the store needs beyond the
// C and C++ runtimes is never loaded: its code would write the marker.
TEST(BuiltBinaries, ALibraryPlantedInTheWorkingDirectoryNeverRuns) {
    test_env::TempDir work;
    const std::string lcftool = std::string(TOLVANE_BIN_DIR) + "/lcftool";
    std::vector<std::string> planted;
    for (const std::string& name : ReadElfFacts(std::string(TOLVANE_BIN_DIR) + "/librightsstore.so").needed) {
        bool runtime = false;
        for (const char* prefix : {"libc.", "libm.", "libstdc++", "libgcc_s", "ld-linux", "libasan", "libubsan"})
            runtime |= name.rfind(prefix, 0) == 0;
        if (!runtime) {
            fs::copy_file(PLANTED_LIBRARY_PATH, work / name);
            planted.push_back(name);
        }
    }
    ASSERT_FALSE(planted.empty());
    test_env::ScopedEnv marker("TOLVANE_PLANTED_MARKER", work / "marker");

    EXPECT_EQ(RunIn(work.path(), lcftool), 2) << "the usage, from the system's libraries";
    EXPECT_FALSE(fs::exists(work / "marker")) << "a library planted in the working directory ran";
}

} // namespace
