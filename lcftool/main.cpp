// lcftool: makes, fills, changes, shows, reports and checks licence control files through the rights store.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "console_text.h"
#include "entry_commands.h"
#include "rmadmin.h"

namespace {

constexpr int kExitUsage = 2;

constexpr const char kUsage[] =
    "Usage:\n"
    "  lcftool create FILE                    make a new control file\n"
    "  lcftool mkinfobase FILE --title TITLE  make a new infobase file\n"
    "  lcftool mkcontent FILE --title TITLE --list LIST\n"
    "                                         make a new public infobase file from plain source files\n"
    "  lcftool populate FILE CONTENT.json     add the licences, users and infobases of CONTENT.json\n"
    "  lcftool dump FILE                      print the control file as JSON\n"
    "  lcftool check FILE                     check the control file; exit status 0 when sound\n"
    "  lcftool passwd FILE --level 1|2        change the password of an access level\n"
    "  lcftool attach FILE --licence NAME (--user NAME | --infobase PATH)\n"
    "                                         add a user or an infobase to a licence\n"
    "  lcftool detach FILE --licence NAME (--user NAME | --infobase PATH)\n"
    "                                         remove a user or an infobase from a licence\n"
    "  lcftool report FILE --by licence|user|infobase --format csv|html\n"
    "                                         print the assignments for spreadsheets or browsers\n"
    "  lcftool licence add FILE NAME [--text N=TEXT]...\n"
    "                                         create a licence, with its texts 1 to 4\n"
    "  lcftool licence set-text FILE NAME --text N=TEXT...\n"
    "                                         change texts of a licence\n"
    "  lcftool licence delete FILE NAME       delete a licence\n"
    "  lcftool user delete FILE NAME          delete a user from every licence\n"
    "  lcftool infobase delete FILE PATH|IDENTITY\n"
    "                                         delete an infobase from every licence\n"
    "  lcftool infobase move FILE OLD-PATH NEW-PATH [--not-yet-installed]\n"
    "                                         move where licences include an infobase file\n"
    "  lcftool list licences|users|infobases FILE [--json]\n"
    "                                         print the names, one a line\n"
    "  lcftool COMMAND --help                 explain one command\n"
    "  lcftool --version                      show the version\n"
    "Passwords are read one per line from standard input (without echo on a terminal), never\n"
    "from the command line.\n";

int UsageError(const std::string& message) {
    std::fprintf(stderr, "lcftool: %s\n%s", message.c_str(), kUsage);
    return kExitUsage;
}

struct Option {
    std::string_view name;
    std::vector<std::string_view> values; // the values allowed; empty: any
};

struct Command {
    std::string_view name;
    size_t operands;             // exactly this many
    std::vector<Option> options; // each required
    std::vector<Option> oneOf;   // exactly one of these, when not empty
    std::string_view synopsis;
    std::string_view help;
};

const Command kCommands[] = {
    {"create",
     1,
     {},
     {},
     "FILE",
     "Makes a new control file, readable by its owner only. Reads the level-1 password, then the level-2\n"
     "password from standard input. Never overwrites an existing file.\n"},
    {"mkinfobase",
     1,
     {{"--title", {}}},
     {},
     "FILE --title TITLE",
     "Makes a new infobase file with TITLE and a fresh identity. Reads its password (not empty) from\n"
     "standard input. Never overwrites an existing file.\n"},
    {"mkcontent",
     1,
     {{"--title", {}}, {"--list", {}}},
     {},
     "FILE --title TITLE --list LIST",
     "Makes a new infobase file with TITLE, a fresh identity and one entry for each line of LIST:\n"
     "\"NAME PATH\", the path of a plain source file relative to LIST's folder (empty lines and lines\n"
     "starting with \"#\" are skipped). The file is readable by everyone; its content is read without\n"
     "its password. Reads the password (not empty) from standard input. Never overwrites an existing file.\n"},
    {"populate",
     2,
     {},
     {},
     "FILE CONTENT.json",
     "Adds the licences, users and infobases of the JSON content file, logged in at level 1 (the first\n"
     "line of standard input). Everything is saved at once at the end; on any error nothing is saved.\n"
     "Relative infobase paths are taken from the content file's folder.\n"},
    {"dump", 1, {}, {}, "FILE", "Prints the control file as JSON. Read-only, no login.\n"},
    {"check",
     1,
     {},
     {},
     "FILE",
     "Checks the control file: SQLite integrity and the store's own rules. Exit status 0 when sound.\n"},
    {"passwd",
     1,
     {{"--level", {"1", "2"}}},
     {},
     "FILE --level 1|2",
     "Changes the password of access level 1 or 2. Standard input, one per line: the password of a\n"
     "login that may change it (level 1 for either level, level 2 for its own), then the new password\n"
     "twice.\n"},
    {"attach",
     1,
     {{"--licence", {}}},
     {{"--user", {}}, {"--infobase", {}}},
     "FILE --licence NAME (--user NAME | --infobase PATH)",
     "Adds a user or an infobase file to the licence NAME and saves the file. Standard input: the\n"
     "level-1 password (the level-2 password will do for a user); for an infobase, then its own\n"
     "password. On a refusal the file is unchanged.\n"},
    {"detach",
     1,
     {{"--licence", {}}},
     {{"--user", {}}, {"--infobase", {}}},
     "FILE --licence NAME (--user NAME | --infobase PATH)",
     "Removes a user, or the infobase included under PATH, from the licence NAME and saves the file.\n"
     "Standard input: the level-1 password (the level-2 password will do for a user). On a refusal\n"
     "the file is unchanged.\n"},
    {"report",
     1,
     {{"--by", {"licence", "user", "infobase"}}, {"--format", {"csv", "html"}}},
     {},
     "FILE --by licence|user|infobase --format csv|html",
     "Prints the assignments of the control file on standard output: each licence with its four texts,\n"
     "users and infobases, each user with its licences, or each infobase with its licences. CSV starts\n"
     "with a byte-order mark and guards cells against formulas; HTML is a complete, escaped document.\n"
     "Read-only, no login.\n"},
};

int Run(const Command& command, const CommandArguments& args) {
    const std::vector<std::string>& ops = args.operands;
    auto option = [&](const char* name) { return args.options.count(name) ? args.options.at(name) : std::string(); };
    if (command.name == "create")
        return RunCreate(ops[0]);
    if (command.name == "mkinfobase")
        return RunMkInfobase(ops[0], option("--title"));
    if (command.name == "mkcontent")
        return RunMkContent(ops[0], option("--title"), option("--list"));
    if (command.name == "populate")
        return RunPopulate(ops[0], ops[1]);
    if (command.name == "dump")
        return RunDump(ops[0]);
    if (command.name == "passwd")
        return RunPasswd(ops[0], option("--level") == "1" ? 1 : 2);
    if (command.name == "attach" || command.name == "detach") {
        const bool isUser = args.options.count("--user") != 0;
        const Membership membership = {option("--licence"), isUser, option(isUser ? "--user" : "--infobase")};
        return command.name == "attach" ? RunAttach(ops[0], membership) : RunDetach(ops[0], membership);
    }
    if (command.name == "report")
        return RunReport(ops[0], option("--by"), option("--format"));
    return RunCheck(ops[0]);
}

// "--help" or "-h" among a command's arguments (before "--").
bool AsksForHelp(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            return false;
        if (arg == "--help" || arg == "-h")
            return true;
    }
    return false;
}

std::string Joined(const std::vector<std::string_view>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i)
        out += (i == 0 ? "" : i + 1 == values.size() ? " or " : ", ") + std::string(values[i]);
    return out;
}

int RunCommand(const Command& command, int argc, char** argv) {
    const std::string usage = "Usage: lcftool " + std::string(command.name) + " " + std::string(command.synopsis);
    if (AsksForHelp(argc, argv)) {
        std::printf("%s\n\n%s", usage.c_str(), std::string(command.help).c_str());
        return 0;
    }
    std::vector<std::string_view> known;
    for (const std::vector<Option>* list : {&command.options, &command.oneOf})
        for (const Option& option : *list)
            known.push_back(option.name);
    CommandArguments args;
    std::string error;
    if (!ParseCommandArguments(argc, argv, 2, known, args, error))
        return UsageError(error + " " + usage);
    if (args.operands.size() != command.operands)
        return UsageError((args.operands.size() < command.operands ? "Too few arguments. " : "Too many arguments. ") +
                          usage);
    for (const Option& option : command.options)
        if (!args.options.count(std::string(option.name)))
            return UsageError("Option \"" + std::string(option.name) + "\" is missing. " + usage);
    if (!command.oneOf.empty()) {
        size_t given = 0;
        for (const Option& option : command.oneOf)
            given += args.options.count(std::string(option.name));
        if (given != 1)
            return UsageError("Give exactly one of \"" + std::string(command.oneOf[0].name) + "\" and \"" +
                              std::string(command.oneOf[1].name) + "\". " + usage);
    }
    for (const std::vector<Option>* list : {&command.options, &command.oneOf})
        for (const Option& option : *list) {
            auto given = args.options.find(std::string(option.name));
            if (given == args.options.end())
                continue;
            if (!option.values.empty() &&
                std::find(option.values.begin(), option.values.end(), given->second) == option.values.end())
                return UsageError("Option \"" + std::string(option.name) + "\" takes " + Joined(option.values) +
                                  ", not " + Quoted(given->second) + ". " + usage);
        }
    for (const std::string& operand : args.operands)
        if (operand.empty())
            return UsageError("A file name is empty. " + usage);
    return Run(command, args);
}

int Main(int argc, char** argv) {
    if (argc < 2)
        return UsageError("No command given.");
    const std::string_view name = argv[1];
    if (name == "help" || name == "--help" || name == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (name == "--version") {
        std::printf("lcftool %s\n", LCFTOOL_VERSION);
        return 0;
    }
    if (IsEntryCommand(name))
        return RunEntryCommand(argc, argv);
    for (const Command& command : kCommands)
        if (command.name == name)
            return RunCommand(command, argc, argv);
    return UsageError("Unknown command " + Quoted(name) + ".");
}

// The store's texts and lcftool's own sentences follow the user's locale for messages (LC_ALL, else LC_MESSAGES, else
// LANG): German for a German locale, English otherwise.
void ChooseStoreLanguage() {
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) {
            locale = value;
            break;
        }
    const bool german = locale && locale[0] == 'd' && locale[1] == 'e' &&
                        (locale[2] == '\0' || locale[2] == '_' || locale[2] == '.' || locale[2] == '@');
    RMX_SetLanguage(german ? 1031 : 1033);
    SetGermanSentences(german);
}

} // namespace

int main(int argc, char** argv) {
    ChooseStoreLanguage();
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail("Out of memory.");
    } catch (const std::exception& e) {
        return Fail(std::string("Unexpected failure: ") + e.what());
    }
}
