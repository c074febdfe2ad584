// The program ended from outside its menu keeps the session's changes: each termination signal, also with the
// login dialog open, and the display killed under it (a real Xvfb, started by the test). Each time the
// program's own change is in the file afterwards, and the program ended by itself, not by the signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "control_files.h"
#include "rmapi.h"
#include "test_dirs.h"

namespace {

constexpr int kTimeoutMs = 90000; // the program runs under the sanitizers, on a busy machine

// A child process with its standard output on a pipe and its standard error in a file.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
          const std::string& errorFile) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            const int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, STDERR_FILENO);
            for (const auto& [name, value] : env)
                setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(out[1]);
        m_out = out[0];
    }
    ~Child() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }
    // Reads standard output until a line equals `line`; false at its end or after the time-out.
    bool WaitForLine(const std::string& line) {
        std::string buffer;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char c;
            if (read(m_out, &c, 1) != 1)
                return false;
            if (c != '\n') {
                buffer += c;
                continue;
            }
            m_lines += buffer + "\n";
            if (buffer == line)
                return true;
            buffer.clear();
        }
        return false;
    }
    // The exit status, or minus the signal that ended it; 999 when it did not end within the time-out.
    int Wait() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 999;
    }
    pid_t Pid() const { return m_pid; }
    int Output() const { return m_out; }
    const std::string& Lines() const { return m_lines; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_lines;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> CommittedUsers(const std::string& path, const char* pszLicence) {
    std::vector<std::string> users;
    EXPECT_EQ(RM_Initialize(RM_INTERFACE_VERSION), 0);
    HLCF h = 0;
    EXPECT_EQ(RM_OpenLCFA(path.c_str(), &h), 0) << RM_GetErrorA();
    RM_IterateLicenseUsersA(
        h, pszLicence, "*", "", 0, 1,
        [](long context, const char* name) {
            reinterpret_cast<std::vector<std::string>*>(context)->push_back(name);
            return 1;
        },
        reinterpret_cast<long>(&users));
    RM_CloseLCF(h);
    RM_Terminate();
    return users;
}

class SessionEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = MakeAcmeControlFile(m_env.dir.path());
        ASSERT_FALSE(m_path.empty());
        m_errors = m_env.dir / "stderr.txt";
    }
    std::unique_ptr<Child> StartProgram(const char* pszMode,
                                        std::vector<std::pair<std::string, std::string>> env = {}) {
        // The program's own leaks are not what these tests look at; its exit status is.
        env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
        return std::make_unique<Child>(
            std::vector<std::string>{SESSION_END_PROGRAM, pszMode, m_path, kAdminPassword, "dana", "Sales"}, env,
            m_errors);
    }
    void ExpectTheChangeSaved() {
        EXPECT_EQ(CommittedUsers(m_path, "Sales"), (std::vector<std::string>{"alice", "carol", "dana"}));
    }

    IsolatedEnvironment m_env;
    std::string m_path;
    std::string m_errors;
};

TEST_F(SessionEndTest, EachSignalClosesAsFileExitAndKeepsTheChange) {
    struct Case {
        const char* what;
        int signo;
        const char* mode;
        const char* named;
    } const cases[] = {
        {"SIGTERM", SIGTERM, "change", "SIGTERM"},
        {"SIGHUP", SIGHUP, "change", "SIGHUP"},
        {"SIGINT", SIGINT, "change", "SIGINT"},
        {"SIGTERM with the login dialog open", SIGTERM, "login", "SIGTERM"},
        {"SIGHUP with the login dialog open", SIGHUP, "login", "SIGHUP"},
        {"SIGINT with the login dialog open", SIGINT, "login", "SIGINT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = m_env.dir / (std::string(c.named) + "-" + c.mode);
        std::filesystem::create_directories(dir);
        m_path = MakeAcmeControlFile(dir);
        ASSERT_FALSE(m_path.empty());
        std::unique_ptr<Child> program = StartProgram(c.mode);
        ASSERT_TRUE(program->WaitForLine("ready")) << program->Lines() << ReadFile(m_errors);
        ASSERT_EQ(kill(program->Pid(), c.signo), 0);
        EXPECT_EQ(program->Wait(), 0) << "it closes and ends by itself\n" << ReadFile(m_errors);
        const std::string errors = ReadFile(m_errors);
        EXPECT_NE(errors.find(std::string(c.named) + " received"), std::string::npos) << errors;
        ExpectTheChangeSaved();
    }
}

// A save that fails while the program ends unattended is told on standard error, as the close's box would
// tell it, and by the exit status: another program keeps reading the file for longer than the commit waits.
TEST_F(SessionEndTest, ASaveThatFailsAtTheEndIsToldOnStandardError) {
    std::unique_ptr<Child> program = StartProgram("change");
    ASSERT_TRUE(program->WaitForLine("ready")) << program->Lines() << ReadFile(m_errors);
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_path.c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM licence;", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(kill(program->Pid(), SIGTERM), 0);
    EXPECT_EQ(program->Wait(), 1) << "the lost changes are not told by the status: " << ReadFile(m_errors);
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    const std::string errors = ReadFile(m_errors);
    EXPECT_NE(errors.find("The changes to " + m_path + " could not be saved and are lost."), std::string::npos)
        << errors;
    EXPECT_EQ(CommittedUsers(m_path, "Sales"), (std::vector<std::string>{"alice", "carol"}));
}

// The display goes while the program runs, as at a desktop log-out, also with the login dialog open: Qt's
// X layer ends the process, after the documents have saved and closed their files.
TEST_F(SessionEndTest, TheDisplayKilledUnderTheProgramKeepsTheChange) {
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    for (const char* mode : {"change", "login"}) {
        SCOPED_TRACE(mode);
        const std::string dir = m_env.dir / (std::string("display-") + mode);
        std::filesystem::create_directories(dir);
        m_path = MakeAcmeControlFile(dir);
        ASSERT_FALSE(m_path.empty());
        // Xvfb picks a free display and writes its number to the descriptor given.
        int displayPipe[2];
        ASSERT_EQ(pipe2(displayPipe, 0), 0);
        const std::string fd = std::to_string(displayPipe[1]);
        const pid_t server = fork();
        if (server == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            close(displayPipe[0]);
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(displayPipe[1]);
        std::string display;
        for (char c; read(displayPipe[0], &c, 1) == 1 && c != '\n';)
            display += c;
        close(displayPipe[0]);
        ASSERT_FALSE(display.empty()) << "Xvfb gave no display";

        std::unique_ptr<Child> program = StartProgram(mode, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":" + display}});
        const bool ready = program->WaitForLine("ready");
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        ASSERT_TRUE(ready) << program->Lines() << ReadFile(m_errors);
        const int status = program->Wait();
        const std::string errors = ReadFile(m_errors);
        EXPECT_EQ(status, 1) << "Qt's X layer ends it, without a crash\n" << errors;
        EXPECT_NE(errors.find("the display is gone"), std::string::npos) << errors;
        ExpectTheChangeSaved();
    }
}

} // namespace
