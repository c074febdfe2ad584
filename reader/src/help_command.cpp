/*
 * Turns the bytes of a help command into its parts, and an infobase name into a path. Input that
 * breaks a rule gives nullopt rather than a partial result.
 */
#include "help_command.h"

#include "utf8_text.h"

namespace {
constexpr std::string_view kPrefix = "[Help(\"";
constexpr std::string_view kSuffix = "\")]";
constexpr size_t kCommandMax = 64 * 1024;
} // namespace

std::optional<HelpCommand> ParseHelpCommand(std::string_view bytes) {
    if (!bytes.empty() && bytes.back() == '\0')
        bytes.remove_suffix(1);
    // The length test comes first, so prefix and suffix cannot overlap and the subtractions below
    // cannot wrap.
    if (bytes.size() > kCommandMax || bytes.size() < kPrefix.size() + kSuffix.size() ||
        bytes.substr(0, kPrefix.size()) != kPrefix || bytes.substr(bytes.size() - kSuffix.size()) != kSuffix)
        return std::nullopt;
    std::string_view inner = bytes.substr(kPrefix.size(), bytes.size() - kPrefix.size() - kSuffix.size());
    // An inner NUL would cut the request short where it is later read through c_str().
    if (inner.find('\0') != std::string_view::npos || !Utf8IsValid(inner))
        return std::nullopt;
    const size_t last = inner.rfind('|');
    // With last at 0, last - 1 would wrap to npos and the next rfind would find the same bar
    // again.
    if (last == std::string_view::npos || last == 0)
        return std::nullopt;
    const size_t middle = inner.rfind('|', last - 1);
    if (middle == std::string_view::npos)
        return std::nullopt;
    // For "a|b|TRUE|x" the infobase is "a|b"; for "a|TRUE|x|y" the flag reads "x" and the command
    // is refused.
    const std::string_view flag = inner.substr(middle + 1, last - middle - 1);
    if (flag != "TRUE" && flag != "FALSE")
        return std::nullopt;
    HelpCommand command{std::string(inner.substr(0, middle)), flag == "TRUE", std::string(inner.substr(last + 1))};
    if (command.infobase.empty())
        return std::nullopt;
    return command;
}

std::optional<std::string> ResolveInfobase(const std::string& infobase, const std::string& readerDir) {
    if (infobase.empty())
        return std::nullopt;
    if (infobase[0] == '/')
        return infobase;
    if (infobase.find('/') != std::string::npos || infobase == "." || infobase == ".." || readerDir.empty())
        return std::nullopt;
    return readerDir + (readerDir.back() == '/' ? "" : "/") + infobase;
}
