/*
 * Starts real programs with StartProcess and checks their arguments, exit codes and start
 * failures. Attached children are collected with WaitForProcess, while the detached one is
 * followed through a file it writes, which WaitForFile polls for. The scripts need a shell, and
 * the detached one also needs /proc.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "lasterror.h"
#include "process.h"
#include "test_env.h"

namespace {

// Waits (without judging how long it took) until a file written by a detached process is complete.
bool WaitForFile(const std::string& path) {
    // 2000 tries with 10 ms between them give up after about 20 seconds or more.
    for (int i = 0; i < 2000; ++i) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST(Process, PassesArgumentsAsTheyAreWithoutAShell) {
    test_env::TempDir dir;
    const std::string out = dir / "out";
    // If a shell parsed this text, it would run echo and create the file pwned.
    const std::string tricky = "a b; echo injected > " + (dir / "pwned") + " $(id) `id` \"'*";
    pid_t pid = 0;
    // The argument sh after the script becomes $0, so tricky is $1 and out is $2. The quotes
    // around $1 keep the script's own shell from splitting it.
    ASSERT_TRUE(StartProcess("/bin/sh", {"-c", "printf %s \"$1\" > \"$2\"; exit 7", "sh", tricky, out}, FALSE, &pid));
    ASSERT_GT(pid, 0);
    int code = -1;
    ASSERT_TRUE(WaitForProcess(pid, INFINITE, &code));
    EXPECT_EQ(code, 7);
    EXPECT_EQ(test_env::ReadFile(out), tricky);
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST(Process, FindsABareNameThroughThePathAndReportsAMissingProgram) {
    pid_t pid = 0;
    ASSERT_TRUE(StartProcess("sh", {"-c", "exit 3"}, FALSE, &pid));
    int code = -1;
    ASSERT_TRUE(WaitForProcess(pid, INFINITE, &code));
    EXPECT_EQ(code, 3);

    EXPECT_FALSE(StartProcess("/nonexistent/program", {}, FALSE, &pid));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOENT));
    // The variable still held the first child's id, so 0 shows that a failed start resets it.
    EXPECT_EQ(pid, 0);
}

TEST(Process, ADetachedProgramRunsInItsOwnSessionWithoutInput) {
    test_env::TempDir dir;
    const std::string out = dir / "stat";
    pid_t pid = 0;
    // The script writes to a .tmp name and renames it last, so the file is complete once its final
    // name exists. $$ is the shell's own process id, and field 6 of its stat line is the session.
    ASSERT_TRUE(StartProcess("/bin/sh",
                             {"-c",
                              "readlink /proc/$$/fd/0 > \"$1.tmp\"; cut -d' ' -f6 /proc/$$/stat >> \"$1.tmp\";"
                              "mv \"$1.tmp\" \"$1\"",
                              "sh", out},
                             TRUE, &pid));
    ASSERT_TRUE(WaitForFile(out));
    std::istringstream lines(test_env::ReadFile(out));
    std::string stdinTarget, session;
    std::getline(lines, stdinTarget);
    std::getline(lines, session);
    EXPECT_EQ(stdinTarget, "/dev/null");
    EXPECT_EQ(session, std::to_string(pid)) << "setsid makes the program the leader of a new session";
    EXPECT_NE(getsid(0), pid);
}
