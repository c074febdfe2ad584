// Splits a command's arguments into file operands and "--name VALUE" options.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct CommandArguments {
    std::vector<std::string> operands;
    std::map<std::string, std::string> options; // "--title" -> value
};

// Parses argv[first..argc). Every option takes a value ("--name VALUE" or "--name=VALUE"); only the
// options in knownOptions are accepted, each at most once; "--" ends the options. On a usage error
// returns false and sets error to one sentence.
bool ParseCommandArguments(int argc, char** argv, int first, const std::vector<std::string_view>& knownOptions,
                           CommandArguments& parsed, std::string& error);
