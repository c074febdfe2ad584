/*
 * Starts lcftool as a child process, on a pipe or a pseudo-terminal, and turns its output and its
 * end into a ToolResult. Both ways of running it go through Spawn, then poll until standard output
 * and standard error have both ended, and only then call Wait for the exit status. A closed pipe
 * end is kept as -1, which poll skips and which ends the loops. Failing system calls in the set-up
 * or in poll are thrown as std::runtime_error.
 */
#include "lcftool_runner.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Owns both ends. Pass it by reference: a copy would close the same descriptors a second time.
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() {
        // Close-on-exec leaves the tool just the duplicates made in Spawn. If it inherited the
        // write end of its own input, it would never see the end of that input.
        if (pipe2(fd, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2 failed");
    }
    ~Pipe() { CloseBoth(); }
    void Close(int i) {
        if (fd[i] >= 0)
            close(fd[i]);
        // Makes a second Close harmless, so the destructor can follow explicit closing.
        fd[i] = -1;
    }
    void CloseBoth() {
        Close(0);
        Close(1);
    }
};

// Starts lcftool with the given descriptor as its standard input and pipes on its outputs.
pid_t Spawn(const std::vector<std::string>& args, int stdinFd, Pipe& out, Pipe& err) {
    // A tool that exits without reading its input must not kill the test with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);

    const std::string tool = std::string(TOLVANE_BIN_DIR) + "/lcftool";
    // The pointers borrow from tool and args, which must live until posix_spawn returns.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(tool.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // An ignored signal stays ignored across exec, so SIGPIPE is set back to its default for the
    // tool.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int rc = posix_spawn(&pid, tool.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        throw std::runtime_error("cannot start " + tool);
    // While the parent held these write ends, the read ends would never report their end and the
    // polling would not finish.
    out.Close(1);
    err.Close(1);
    return pid;
}

// Reads what is ready on fd into sink; closes the pipe end at its end.
void Drain(Pipe& pipe, std::string& sink) {
    char buffer[65536];
    // One read per call, made after poll has reported the end readable. An interrupted read leaves
    // it open for the next round.
    ssize_t n = read(pipe.fd[0], buffer, sizeof buffer);
    if (n > 0)
        sink.append(buffer, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR)
        pipe.Close(0);
}

void Wait(pid_t pid, ToolResult& result) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit status 3 gives exitCode 3 and signal 0; death by signal 11 leaves exitCode at -1.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
}

bool Readable(const pollfd& p) {
    // A hang-up without data must count too, because the read that follows returns 0 and closes
    // the end.
    return p.fd >= 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

} // namespace

bool ToolResult::Crashed() const {
    // A sanitizer may end the tool with an ordinary exit status, so its text is searched for as
    // well.
    return signal != 0 || err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos;
}

ToolResult RunLcftool(const std::vector<std::string>& args, const std::string& input) {
    Pipe in, out, err;
    pid_t pid = Spawn(args, in.fd[0], out, err);
    in.Close(0);

    // Feed the input and drain both outputs together, so that no pipe fills up and stalls the tool.
    ToolResult result;
    size_t written = 0;
    if (input.empty())
        in.Close(1);
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        pollfd fds[3] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}, {in.fd[1], POLLOUT, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        if (Readable(fds[0]))
            Drain(out, result.out);
        if (Readable(fds[1]))
            Drain(err, result.err);
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            // At most PIPE_BUF bytes, which a writable pipe takes without blocking.
            size_t chunk = std::min<size_t>(input.size() - written, PIPE_BUF);
            // With a PIPE_BUF of 4096, an input of 10003 bytes goes out as 4096, 4096 and 1811.
            ssize_t n = write(in.fd[1], input.data() + written, chunk);
            if (n > 0)
                written += static_cast<size_t>(n);
            if ((n < 0 && errno != EINTR) || written == input.size())
                in.Close(1); // done, or the tool closed its input
        }
    }
    // The tool may have closed both outputs with input still unsent; closing here lets it see the
    // end of input before Wait blocks.
    in.Close(1);
    Wait(pid, result);
    return result;
}

bool PseudoTerminalAvailable() {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return false;
    close(master);
    return true;
}

ToolResult RunLcftoolOnTerminal(const std::vector<std::string>& args, const std::vector<TerminalAnswer>& answers,
                                std::string& terminalEcho) {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0)
        throw std::runtime_error("cannot open the pseudo-terminal");
    Pipe out, err;
    pid_t pid = Spawn(args, slave, out, err);
    // From here on the tool alone holds this side of the terminal.
    close(slave);

    ToolResult result;
    size_t next = 0;       // the answer to type next
    size_t searchFrom = 0; // where in standard error its prompt may start
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        pollfd fds[3] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}, {master, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("poll failed");
        }
        if (Readable(fds[0]))
            Drain(out, result.out);
        if (Readable(fds[1]))
            Drain(err, result.err);
        if (fds[2].revents & POLLIN) {
            char buffer[4096];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0)
                terminalEcho.append(buffer, static_cast<size_t>(n));
        }
        if (next < answers.size()) {
            size_t at = result.err.find(answers[next].prompt, searchFrom);
            if (at != std::string::npos) {
                std::string typed = answers[next].line + "\n";
                // Typing waits for the prompt, because text typed while echo is still on would be
                // shown back.
                if (write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size()))
                    throw std::runtime_error("cannot type on the pseudo-terminal");
                // Moves past this prompt, so the same prompt asked again needs a second
                // appearance: an 18-character prompt found at 0 gives 18.
                searchFrom = at + answers[next].prompt.size();
                ++next;
            }
        }
    }
    Wait(pid, result);
    // What the terminal still holds to show.
    for (;;) {
        pollfd p = {master, POLLIN, 0};
        char buffer[4096];
        // A zero timeout takes what is already there without waiting for more.
        if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
            break;
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        terminalEcho.append(buffer, static_cast<size_t>(n));
    }
    close(master);
    return result;
}
