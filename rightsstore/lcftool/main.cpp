// lcftool: makes, fills, shows and checks licence control files through the rights store.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "command_line.h"
#include "commands.h"
#include "console_text.h"

namespace {

// Differs from the 1 that Fail returns, so a script can tell a wrong command line from a command
// that failed.
constexpr int kExitUsage = 2;

constexpr const char kUsage[] =
    "Usage:\n"
    "  lcftool create FILE                    make a new control file; reads the level-1, then the\n"
    "                                         level-2 password from standard input\n"
    "  lcftool mkinfobase FILE --title TITLE  make a new infobase file; reads its password from\n"
    "                                         standard input\n"
    "  lcftool populate FILE CONTENT.json        add the licences, users and infobases of CONTENT.json;\n"
    "                                         reads the level-1 password from standard input\n"
    "  lcftool dump FILE                      print the control file as JSON\n"
    "  lcftool check FILE                     check the control file; exit status 0 when sound\n"
    "Passwords are read one per line from standard input (without echo on a terminal), never\n"
    "from the command line.\n";

// Writes to standard error, so a mistyped command puts nothing into redirected output; asking for
// help prints the same text to standard output instead.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "lcftool: %s\n%s", message.c_str(), kUsage);
    return kExitUsage;
}

// Main checks the arguments against this row before Run indexes them.
struct Command {
    std::string_view name;
    size_t operands;                       // exactly this many
    std::vector<std::string_view> options; // each required
    std::string_view operandNames;
};

// The operand counts must cover the indexes Run uses: populate has 2 because Run reads ops[1]. A
// new command needs a row here and a branch in Run.
const Command kCommands[] = {
    {"create", 1, {}, "FILE"},
    {"mkinfobase", 1, {"--title"}, "FILE --title TITLE"},
    {"populate", 2, {}, "FILE CONTENT.json"},
    {"dump", 1, {}, "FILE"},
    {"check", 1, {}, "FILE"},
};

// Relies on Main's checks: the operands are indexed without a bounds test, and at() throws when
// the title is missing.
int Run(const Command& command, const CommandArguments& args) {
    const std::vector<std::string>& ops = args.operands;
    if (command.name == "create")
        return RunCreate(ops[0]);
    if (command.name == "mkinfobase")
        return RunMkInfobase(ops[0], args.options.at("--title"));
    if (command.name == "populate")
        return RunPopulate(ops[0], ops[1]);
    if (command.name == "dump")
        return RunDump(ops[0]);
    // Reached by every name without a branch above, so a row added to the table alone would run
    // the check.
    return RunCheck(ops[0]);
}

int Main(int argc, char** argv) {
    if (argc < 2)
        return UsageError("No command given.");
    const std::string_view name = argv[1];
    if (name == "help" || name == "--help" || name == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    for (const Command& command : kCommands) {
        if (command.name != name)
            continue;
        const std::string usage = "Usage: lcftool " + std::string(name) + " " + std::string(command.operandNames);
        CommandArguments args;
        std::string error;
        // Index 2 is the first argument after the program's name and the command's.
        if (!ParseCommandArguments(argc, argv, 2, command.options, args, error))
            return UsageError(error + " " + usage);
        if (args.operands.size() != command.operands)
            return UsageError(
                (args.operands.size() < command.operands ? "Too few arguments. " : "Too many arguments. ") + usage);
        // Tests presence only, not the value.
        for (std::string_view option : command.options)
            if (!args.options.count(std::string(option)))
                return UsageError("Option \"" + std::string(option) + "\" is missing. " + usage);
        // An argument given as "" still counts as an operand, so the count check above lets it
        // through.
        for (const std::string& operand : args.operands)
            if (operand.empty())
                return UsageError("A file name is empty. " + usage);
        return Run(command, args);
    }
    // The name is raw command-line text, so it is quoted: control characters become question marks
    // and a long name is cut.
    return UsageError("Unknown command " + Quoted(name) + ".");
}

} // namespace

int main(int argc, char** argv) {
    // std::bad_alloc derives from std::exception, so its handler has to come first to be reached.
    // Both handlers end with exit code 1.
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail("Out of memory.");
    } catch (const std::exception& e) {
        return Fail(std::string("Unexpected failure: ") + e.what());
    }
}
