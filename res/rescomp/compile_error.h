// A compile error: where it is and what is wrong. The compiler stops at the first one.
#pragma once

#include <stdexcept>
#include <string>

struct CompileError : std::runtime_error {
    CompileError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": error: " + message) {}
};
