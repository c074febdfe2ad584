// The reader's execute command: [Help("infobase|TRUE|topic request")], with or without a trailing NUL byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct HelpCommand {
    std::string infobase; // an absolute path, or a bare file name to be found beside the reader
    bool bFlag = false;   // TRUE: bring the reader's window to the front
    std::string request;  // the topic asked for
};

// The command's parts, or nothing when the bytes are not such a command. The parts are split at the last two
// "|", so an infobase path may itself hold "|" or a double quote.
std::optional<HelpCommand> ParseHelpCommand(std::string_view bytes);

// The file an infobase name stands for: an absolute path as it is, a bare name (no "/") in readerDir; nothing
// for anything else.
std::optional<std::string> ResolveInfobase(const std::string& infobase, const std::string& readerDir);
