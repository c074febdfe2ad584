#include "password_input.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The terminal's settings while echo is off, for the signal handler to put back.
struct termios s_savedTerminal;
volatile sig_atomic_t s_echoOff = 0;
constexpr int kRestoreSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RestoreTerminalAndReraise(int sig) {
    if (s_echoOff)
        tcsetattr(STDIN_FILENO, TCSANOW, &s_savedTerminal);
    signal(sig, SIG_DFL);
    raise(sig);
}

// Turns echo off on the terminal for its lifetime; an interrupt in between still gets echo back.
class EchoOff {
public:
    EchoOff() {
        if (tcgetattr(STDIN_FILENO, &s_savedTerminal) != 0)
            return;
        struct sigaction action = {};
        action.sa_handler = RestoreTerminalAndReraise;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kRestoreSignals); ++i)
            sigaction(kRestoreSignals[i], &action, &m_previous[i]);
        struct termios silent = s_savedTerminal;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        silent.c_lflag |= ECHONL; // the Enter key still moves to the next line
        s_echoOff = tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent) == 0;
        m_active = true;
    }
    ~EchoOff() {
        if (!m_active)
            return;
        if (s_echoOff)
            tcsetattr(STDIN_FILENO, TCSANOW, &s_savedTerminal);
        s_echoOff = 0;
        for (size_t i = 0; i < std::size(kRestoreSignals); ++i)
            sigaction(kRestoreSignals[i], &m_previous[i], nullptr);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    struct sigaction m_previous[std::size(kRestoreSignals)] = {};
    bool m_active = false;
};

// Reads byte by byte straight from the descriptor, so that no stdio buffer keeps a copy of the
// password and the next password line stays unread for the next call.
int ReadByte(char& c) {
    for (;;) {
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno != EINTR)
            return -1;
    }
}

} // namespace

SecretLine::~SecretLine() {
    WipeSecret(m_buffer, sizeof m_buffer);
}

void WipeSecret(void* data, size_t size) {
    if (data && size)
        explicit_bzero(data, size);
}

bool ReadPasswordLine(const char* what, SecretLine& line, std::string& error) {
    WipeSecret(line.m_buffer, sizeof line.m_buffer);
    line.m_length = 0;

    // Echo goes off before the prompt appears, so nothing typed after the prompt is ever shown.
    std::optional<EchoOff> echoOff;
    if (isatty(STDIN_FILENO)) {
        echoOff.emplace();
        std::fprintf(stderr, "%c%s: ", std::toupper(static_cast<unsigned char>(what[0])), what + 1);
        std::fflush(stderr);
    }

    bool gotAny = false;
    bool tooLong = false;
    int readError = 0;
    char c = 0;
    for (;;) {
        int n = ReadByte(c);
        if (n < 0) {
            readError = errno;
            break;
        }
        if (n == 0)
            break;
        gotAny = true;
        if (c == '\n')
            break;
        if (line.m_length + 1 < SecretLine::kCapacity)
            line.m_buffer[line.m_length++] = c;
        else
            tooLong = true; // keep reading to the end of the line, but refuse it below
    }
    c = 0;
    echoOff.reset();

    if (line.m_length > 0 && line.m_buffer[line.m_length - 1] == '\r')
        line.m_buffer[--line.m_length] = '\0';

    if (readError) {
        error = std::string("Could not read the ") + what + " from standard input: " + std::strerror(readError) + ".";
    } else if (!gotAny) {
        error = std::string("Standard input ended before the ") + what + ".";
    } else if (tooLong) {
        error = std::string("The ") + what + " is longer than " + std::to_string(SecretLine::kCapacity - 1) + " bytes.";
    } else {
        return true;
    }
    WipeSecret(line.m_buffer, sizeof line.m_buffer);
    line.m_length = 0;
    return false;
}
