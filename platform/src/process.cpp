/*
 * Starts child processes with posix_spawn and waits for them with waitpid. A detached child is
 * collected by a thread of its own, so WaitForProcess is meant for children started without
 * bDetached.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "lasterror.h"

extern char** environ;

BOOL StartProcess(const char* pszPath, const std::vector<std::string>& args, BOOL bDetached, pid_t* pPid) {
    if (pPid)
        *pPid = 0;
    if (pszPath == nullptr || *pszPath == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The array borrows the strings of pszPath and args, which outlive the spawn call; the null
    // entry ends it.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(pszPath));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
    if (bDetached) {
        // A session of its own separates the child from the caller's terminal.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    pid_t pid = 0;
    // A path with a slash is used as it is; a bare name is searched in PATH.
    int rc = std::strchr(pszPath, '/') ? posix_spawn(&pid, pszPath, &actions, &attr, argv.data(), environ)
                                       : posix_spawnp(&pid, pszPath, &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        // posix_spawn returns the error number instead of setting errno.
        SetLastError(static_cast<DWORD>(rc));
        return FALSE;
    }
    if (bDetached) {
        // Nobody else waits for it: collect its exit status so that it does not stay behind as a zombie.
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    if (pPid)
        *pPid = pid;
    return TRUE;
}

BOOL WaitForProcess(pid_t pid, DWORD dwTimeoutMs, int* pExitCode) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(dwTimeoutMs == INFINITE ? 0 : dwTimeoutMs);
    for (;;) {
        int status = 0;
        // With a finite timeout the call must not block, so the loop polls; a timeout of 0 still
        // checks once.
        pid_t r = waitpid(pid, &status, dwTimeoutMs == INFINITE ? 0 : WNOHANG);
        if (r == pid) {
            // Death by a signal is reported as in a shell: signal 9 gives 137.
            if (pExitCode)
                *pExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return TRUE;
        }
        if (r < 0 && errno != EINTR) {
            SetLastError(static_cast<DWORD>(errno));
            return FALSE;
        }
        if (r == 0) {
            if (Clock::now() >= deadline) {
                // The child keeps running and can be waited for again.
                SetLastError(ERROR_TIMEOUT);
                return FALSE;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}
