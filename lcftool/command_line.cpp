/*
 * Walks the arguments once, left to right, and sorts each into operands or options. The first
 * usage error ends the walk, and whatever was sorted before it stays in parsed.
 */
#include "command_line.h"

#include <algorithm>

bool ParseCommandArguments(int argc, char** argv, int first, const std::vector<std::string_view>& knownOptions,
                           CommandArguments& parsed, std::string& error) {
    bool optionsEnded = false;
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        // "-" alone is an operand, as is everything after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            parsed.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        // Splits at the first equals sign, so "--title=a=b" gives the value "a=b", and "--title="
        // gives an empty value without taking the next argument.
        if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        if (std::find(knownOptions.begin(), knownOptions.end(), name) == knownOptions.end()) {
            error = "Unknown option \"" + name + "\".";
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                error = "Option \"" + name + "\" needs a value.";
                return false;
            }
            // The next argument is the value whatever it looks like: after "--title", a "--" is
            // the title and does not end the options.
            value = argv[++i];
        }
        if (!parsed.options.emplace(name, value).second) {
            error = "Option \"" + name + "\" is given more than once.";
            return false;
        }
    }
    return true;
}
