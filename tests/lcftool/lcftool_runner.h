// Runs the built lcftool with arguments and a text on its standard input, and collects what it did.
#pragma once

#include <string>
#include <vector>

struct ToolResult {
    int exitCode = -1; // the exit status when the tool exited normally
    int signal = 0;    // the signal that ended it, else 0
    std::string out;   // standard output
    std::string err;   // standard error

    // A crash: ended by a signal, or a sanitizer report on standard error.
    bool Crashed() const;
};

// Runs TOLVANE_BIN_DIR/lcftool args... with input written to a pipe on its standard input.
ToolResult RunLcftool(const std::vector<std::string>& args, const std::string& input = "");

// A prompt the tool shows on standard error and the line typed in answer.
struct TerminalAnswer {
    std::string prompt;
    std::string line;
};

// Whether this machine can hand out a pseudo-terminal (some containers cannot).
bool PseudoTerminalAvailable();

// Runs lcftool with a pseudo-terminal on its standard input: each answer is typed once its prompt has
// appeared on standard error. terminalEcho receives everything the terminal showed back.
ToolResult RunLcftoolOnTerminal(const std::vector<std::string>& args, const std::vector<TerminalAnswer>& answers,
                                std::string& terminalEcho);
