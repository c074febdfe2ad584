// lcftool licence add|set-text|delete, user delete, infobase delete|move and list: one change a person makes in
// the program, or the names a script reads, without a content file. The changing commands read the
// control-file password from standard input (level 1; level 2 will do for a user), commit once at the end
// and leave the file as it was on any refusal.
#include "entry_commands.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "change_login.h"
#include "console_text.h"
#include "password_input.h"
#include "store_session.h"
#include "store_walks.h"

namespace {

constexpr int kExitUsage = 2;

using Json = nlohmann::ordered_json;

static_assert(sizeof(long) >= sizeof(void*));

// One command of this file: its two words, its operands after FILE, and its help.
struct EntryCommand {
    std::string_view kind;   // "licence", "user", "infobase", "list"
    std::string_view action; // "add", "set-text", "delete"; for list the kind listed
    std::string_view synopsis;
    std::string_view help;
};

const EntryCommand kEntryCommands[] = {
    {"licence", "add", "FILE NAME [--text N=TEXT]...",
     "Creates the licence NAME, its texts 1 to 4 empty except those given with --text (N is 1 to 4;\n"
     "at most 127, 127, 255 and 1023 bytes). Standard input: the level-1 password. On a refusal the\n"
     "file is unchanged.\n"},
    {"licence", "set-text", "FILE NAME --text N=TEXT [--text N=TEXT]...",
     "Sets the texts given with --text of the licence NAME (N is 1 to 4; at most 127, 127, 255 and 1023\n"
     "bytes; an empty TEXT empties the text); the other texts stay. Standard input: the level-1 password.\n"
     "On a refusal the file is unchanged.\n"},
    {"licence", "delete", "FILE NAME",
     "Deletes the licence NAME with its memberships; its users and infobases stay in the other licences.\n"
     "Standard input: the level-1 password. On a refusal the file is unchanged.\n"},
    {"user", "delete", "FILE NAME",
     "Deletes the user NAME from the control file: detaches it from every licence that includes it.\n"
     "Standard input: the level-1 or the level-2 password. On a refusal the file is unchanged.\n"},
    {"infobase", "delete", "FILE PATH|IDENTITY",
     "Deletes an infobase from the control file: detaches it from every licence that includes it. The\n"
     "infobase is named by its identity (32 hex digits, as list and dump print it) or by a path under\n"
     "which a licence includes it. Standard input: the level-1 password. On a refusal the file is\n"
     "unchanged.\n"},
    {"infobase", "move", "FILE OLD-PATH NEW-PATH [--not-yet-installed]",
     "Moves every licence's inclusion of the infobase file at OLD-PATH to NEW-PATH, for when infobase\n"
     "files move to another folder. NEW-PATH must be an existing infobase file of the same identity; it\n"
     "is kept as its real path, links resolved. Only for packaging, --not-yet-installed takes a NEW-PATH\n"
     "that does not exist yet (the files are installed there later): it must then be absolute, without\n"
     "\".\" or \"..\" parts, and is kept as given. Standard input: the level-1 password. On a refusal\n"
     "the file is unchanged.\n"},
    {"list", "licences", "FILE [--json]",
     "Prints the names of the licences, one a line, in creation order; with --json a JSON array of them.\n"
     "Read-only, no login.\n"},
    {"list", "users", "FILE [--json]",
     "Prints the names of the users, one a line, in the order of their bytes; with --json a JSON array of\n"
     "them. Read-only, no login.\n"},
    {"list", "infobases", "FILE [--json]",
     "Prints the infobases, one a line: the identity (32 hex digits), a tab and the title; with --json a\n"
     "JSON array of objects with identity, title and the paths under which licences include it.\n"
     "Read-only, no login.\n"},
};

int UsageError(const EntryCommand* command, const std::string& message) {
    std::fprintf(stderr, "lcftool: %s\n", message.c_str());
    if (command)
        std::fprintf(stderr, "Usage: lcftool %s %s %s\n", std::string(command->kind).c_str(),
                     std::string(command->action).c_str(), std::string(command->synopsis).c_str());
    else
        std::fputs("See \"lcftool --help\" for the commands.\n", stderr);
    return kExitUsage;
}

// The arguments after the two words: operands, the --text values by number, and --json.
struct EntryArguments {
    std::vector<std::string> operands;
    std::map<int, std::string> texts;
    bool json = false;
    bool notYetInstalled = false;
};

// The most bytes each of the four texts may have (the record's field less its terminating NUL).
constexpr size_t kTextMax[4] = {sizeof(RMLICENSEA::szText1) - 1, sizeof(RMLICENSEA::szText2) - 1,
                                sizeof(RMLICENSEA::szText3) - 1, sizeof(RMLICENSEA::szText4) - 1};

bool ParseText(const std::string& value, EntryArguments& args, std::string& error) {
    const size_t eq = value.find('=');
    if (eq != 1 || value[0] < '1' || value[0] > '4') {
        error = "Option \"--text\" takes N=TEXT with N from 1 to 4, not " + Quoted(value) + ".";
        return false;
    }
    const int n = value[0] - '0';
    if (!args.texts.emplace(n, value.substr(2)).second) {
        error = "Text " + std::to_string(n) + " is given twice.";
        return false;
    }
    return true;
}

bool ParseEntryArguments(int argc, char** argv, bool takesTexts, bool takesJson, bool takesNotYetInstalled,
                         EntryArguments& args, std::string& error) {
    bool options = true;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && takesJson && arg == "--json") {
            args.json = true;
        } else if (options && takesNotYetInstalled && arg == "--not-yet-installed") {
            args.notYetInstalled = true;
        } else if (options && takesTexts && (arg == "--text" || arg.rfind("--text=", 0) == 0)) {
            std::string value;
            if (arg == "--text") {
                if (i + 1 >= argc) {
                    error = "Option \"--text\" needs a value.";
                    return false;
                }
                value = argv[++i];
            } else {
                value = arg.substr(7);
            }
            if (!ParseText(value, args, error))
                return false;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            error = "Unknown option " + Quoted(arg) + ".";
            return false;
        } else {
            args.operands.push_back(arg);
        }
    }
    return true;
}

// Texts that fit their fields, or a refusal naming the first that does not.
bool TextsFit(const EntryArguments& args, const std::string& refused, std::string& error) {
    for (const auto& [n, text] : args.texts)
        if (text.size() > kTextMax[n - 1]) {
            error = refused + "text " + std::to_string(n) + " has " + std::to_string(text.size()) +
                    " bytes; it may have at most " + std::to_string(kTextMax[n - 1]) + ".";
            return false;
        }
    return true;
}

void SetTexts(RMLICENSEA& record, const EntryArguments& args) {
    char* const fields[4] = {record.szText1, record.szText2, record.szText3, record.szText4};
    for (const auto& [n, text] : args.texts) {
        std::memset(fields[n - 1], 0, kTextMax[n - 1] + 1);
        std::memcpy(fields[n - 1], text.data(), text.size());
    }
}

using report::CollectInfobase;
using report::CollectName;
using report::IdentityHex;
using report::WalkSucceeded;
using InfobaseRow = report::WalkedInfobase;

bool ParseIdentity(const std::string& text, NFOID& id) {
    if (text.size() != 2 * sizeof id)
        return false;
    unsigned char bytes[sizeof id];
    for (size_t i = 0; i < sizeof id; ++i) {
        int value = 0;
        for (char c : {text[2 * i], text[2 * i + 1]}) {
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return false;
            value = value * 16 + digit;
        }
        bytes[i] = static_cast<unsigned char>(value);
    }
    std::memcpy(&id, bytes, sizeof id);
    return true;
}

bool SameIdentity(const NFOID& a, const NFOID& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The path as the store keeps it: absolute, with links resolved as far as the path exists.
std::string StoredForm(const std::string& path) {
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? path : resolved.string();
}

std::string InfobasePath(HLCF handle, const std::string& licence, const NFOID& id, int& rc) {
    std::vector<char> path(RMX_INFOBASE_PATH_MAX + 1);
    rc = RMX_GetInfobasePathA(handle, licence.c_str(), &id, path.data(), path.size());
    return rc == RM_OK ? std::string(path.data(), strnlen(path.data(), path.size())) : std::string();
}

// A changing command: reads the password, starts the store, opens the file and logs in as the change needs.
bool OpenForChange(StoreSession& store, OpenControlFile& file, const std::string& lcfPath, LoginNeed need,
                   const std::string& refused, std::string& error) {
    SecretLine login;
    if (!ReadPasswordLine("control file password", login, error))
        return false;
    if (store.Start(error) != RM_OK || file.Open(lcfPath, error) != RM_OK)
        return false;
    if (!LoginForChange(file.Handle(), lcfPath, login.c_str(), need, error)) {
        error = refused + error;
        return false;
    }
    return true;
}

int Commit(OpenControlFile& file, const std::string& refused, const std::string& done) {
    std::string error;
    if (file.CommitAndClose(error) != RM_OK)
        return Fail(refused + error);
    std::printf("%s\n", done.c_str());
    return 0;
}

int RunLicenceAdd(const std::string& lcfPath, const std::string& name, const EntryArguments& args) {
    const std::string refused = Sentence("Could not add licence {1} to {2}: ", {Quoted(name), Quoted(lcfPath)});
    std::string error;
    if (!TextsFit(args, refused, error))
        return Fail(error);
    StoreSession store;
    OpenControlFile file;
    if (!OpenForChange(store, file, lcfPath, LoginNeed::Level1, refused, error))
        return Fail(error);
    RMLICENSEA record = {};
    record.dwSize = sizeof record;
    if (name.size() >= sizeof record.szName)
        return Fail(refused + "the name has " + std::to_string(name.size()) + " bytes; it may have at most " +
                    std::to_string(sizeof record.szName - 1) + ".");
    std::memcpy(record.szName, name.data(), name.size());
    SetTexts(record, args);
    if (int rc = RM_CreateLicenseA(file.Handle(), &record); rc != RM_OK)
        return Fail(refused + StoreErrorText(rc));
    return Commit(file, refused, Sentence("Added licence {1}.", {Quoted(name)}));
}

int RunLicenceSetText(const std::string& lcfPath, const std::string& name, const EntryArguments& args) {
    const std::string refused =
        Sentence("Could not set the texts of licence {1} in {2}: ", {Quoted(name), Quoted(lcfPath)});
    std::string error;
    if (!TextsFit(args, refused, error))
        return Fail(error);
    StoreSession store;
    OpenControlFile file;
    if (!OpenForChange(store, file, lcfPath, LoginNeed::Level1, refused, error))
        return Fail(error);
    RMLICENSEA record = {};
    record.dwSize = sizeof record;
    if (int rc = RM_ReadLicenseA(file.Handle(), name.c_str(), &record); rc != RM_OK)
        return Fail(refused + StoreErrorText(rc));
    SetTexts(record, args);
    if (int rc = RM_WriteLicenseA(file.Handle(), &record); rc != RM_OK)
        return Fail(refused + StoreErrorText(rc));
    return Commit(file, refused, Sentence("Set the texts of licence {1}.", {Quoted(name)}));
}

int RunLicenceDelete(const std::string& lcfPath, const std::string& name) {
    const std::string refused = Sentence("Could not delete licence {1} from {2}: ", {Quoted(name), Quoted(lcfPath)});
    std::string error;
    StoreSession store;
    OpenControlFile file;
    if (!OpenForChange(store, file, lcfPath, LoginNeed::Level1, refused, error))
        return Fail(error);
    if (int rc = RM_RemoveLicenseA(file.Handle(), name.c_str()); rc != RM_OK)
        return Fail(refused + StoreErrorText(rc));
    return Commit(file, refused, Sentence("Deleted licence {1}.", {Quoted(name)}));
}

int RunUserDelete(const std::string& lcfPath, const std::string& name) {
    const std::string refused = Sentence("Could not delete user {1} from {2}: ", {Quoted(name), Quoted(lcfPath)});
    std::string error;
    StoreSession store;
    OpenControlFile file;
    if (!OpenForChange(store, file, lcfPath, LoginNeed::Level1Or2, refused, error))
        return Fail(error);
    std::vector<std::string> licences;
    const int walk =
        RM_IterateUserLicensesA(file.Handle(), name.c_str(), CollectName, reinterpret_cast<long>(&licences));
    if (!WalkSucceeded(walk))
        return Fail(refused + StoreErrorText(walk));
    if (licences.empty())
        return Fail(refused + Sentence("no licence includes that user."));
    for (const std::string& licence : licences)
        if (int rc = RM_RemoveUserA(file.Handle(), licence.c_str(), name.c_str()); rc != RM_OK)
            return Fail(refused + StoreErrorText(rc));
    return Commit(
        file, refused,
        Sentence(licences.size() == 1 ? "Deleted user {1} from {2} licence." : "Deleted user {1} from {2} licences.",
                 {Quoted(name), std::to_string(licences.size())}));
}

// The identities the argument names: its identity, or those that some licence includes under its path.
int FindInfobases(HLCF handle, const std::string& named, std::vector<NFOID>& found, std::string& error) {
    std::vector<InfobaseRow> all;
    int rc = RM_IterateInfobasesA(handle, 0, 1, CollectInfobase, reinterpret_cast<long>(&all));
    if (!WalkSucceeded(rc)) {
        error = StoreErrorText(rc);
        return rc;
    }
    NFOID wantedId = {};
    const bool byIdentity = ParseIdentity(named, wantedId);
    const std::string wantedPath = byIdentity ? std::string() : StoredForm(named);
    for (const InfobaseRow& row : all) {
        if (byIdentity) {
            if (SameIdentity(row.id, wantedId))
                found.push_back(row.id);
            continue;
        }
        std::vector<std::string> licences;
        rc = RM_IterateInfobaseLicensesA(handle, &row.id, CollectName, reinterpret_cast<long>(&licences));
        if (!WalkSucceeded(rc)) {
            error = StoreErrorText(rc);
            return rc;
        }
        for (const std::string& licence : licences) {
            const std::string path = InfobasePath(handle, licence, row.id, rc);
            if (rc != RM_OK) {
                error = StoreErrorText(rc);
                return rc;
            }
            if (path == wantedPath) {
                found.push_back(row.id);
                break;
            }
        }
    }
    if (found.empty()) {
        error = byIdentity ? "no licence includes an infobase of that identity."
                           : "no licence includes an infobase at that path.";
        return RM_E_NOTFOUND;
    }
    return RM_OK;
}

int RunInfobaseDelete(const std::string& lcfPath, const std::string& named) {
    const std::string refused = Sentence("Could not delete infobase {1} from {2}: ", {Quoted(named), Quoted(lcfPath)});
    std::string error;
    StoreSession store;
    OpenControlFile file;
    if (!OpenForChange(store, file, lcfPath, LoginNeed::Level1, refused, error))
        return Fail(error);
    std::vector<NFOID> ids;
    if (FindInfobases(file.Handle(), named, ids, error) != RM_OK)
        return Fail(refused + error);
    size_t detached = 0;
    for (const NFOID& id : ids) {
        std::vector<std::string> licences;
        const int walk =
            RM_IterateInfobaseLicensesA(file.Handle(), &id, CollectName, reinterpret_cast<long>(&licences));
        if (!WalkSucceeded(walk))
            return Fail(refused + StoreErrorText(walk));
        for (const std::string& licence : licences) {
            if (int rc = RM_RemoveInfobaseA(file.Handle(), licence.c_str(), &id); rc != RM_OK)
                return Fail(refused + StoreErrorText(rc));
            ++detached;
        }
    }
    return Commit(
        file, refused,
        Sentence(detached == 1 ? "Deleted infobase {1} from {2} licence." : "Deleted infobase {1} from {2} licences.",
                 {Quoted(named), std::to_string(detached)}));
}

int RunInfobaseMove(const std::string& lcfPath, const std::string& oldPath, const std::string& newPath,
                    bool notYetInstalled) {
    const std::string refused =
        Sentence("Could not move infobase {1} to {2} in {3}: ", {Quoted(oldPath), Quoted(newPath), Quoted(lcfPath)});
    std::string error;
    StoreSession store;
    OpenControlFile file;
    if (!OpenForChange(store, file, lcfPath, LoginNeed::Level1, refused, error))
        return Fail(error);
    // The new path goes to the store as given: it resolves an existing file itself, and takes a file not yet
    // installed only in its plain absolute form.
    const int rc = RMX_MoveInfobasePathA(file.Handle(), StoredForm(oldPath).c_str(), newPath.c_str(),
                                         notYetInstalled ? RMX_MOVE_NOT_YET_PLACED : 0u);
    if (rc != RM_OK)
        return Fail(StoreErrorText(rc));
    return Commit(file, refused, Sentence("Moved infobase {1} to {2}.", {Quoted(oldPath), Quoted(newPath)}));
}

int RunList(const std::string& lcfPath, std::string_view what, bool json) {
    std::string error;
    StoreSession store;
    OpenControlFile file;
    if (store.Start(error) != RM_OK || file.Open(lcfPath, error, OpenControlFile::Mode::ReadOnly) != RM_OK)
        return Fail(error);
    const HLCF handle = file.Handle();
    std::string out;
    if (what == "infobases") {
        std::vector<InfobaseRow> rows;
        int rc = RM_IterateInfobasesA(handle, 0, 1, CollectInfobase, reinterpret_cast<long>(&rows));
        if (!WalkSucceeded(rc))
            return Fail(StoreErrorText(rc));
        Json list = Json::array();
        for (const InfobaseRow& row : rows) {
            if (!json) {
                out += IdentityHex(row.id) + "\t" + row.title + "\n";
                continue;
            }
            std::vector<std::string> licences;
            rc = RM_IterateInfobaseLicensesA(handle, &row.id, CollectName, reinterpret_cast<long>(&licences));
            if (!WalkSucceeded(rc))
                return Fail(StoreErrorText(rc));
            std::set<std::string> seen;
            Json paths = Json::array();
            for (const std::string& licence : licences) {
                const std::string path = InfobasePath(handle, licence, row.id, rc);
                if (rc != RM_OK)
                    return Fail(StoreErrorText(rc));
                if (seen.insert(path).second)
                    paths.push_back(path);
            }
            list.push_back({{"identity", IdentityHex(row.id)}, {"title", row.title}, {"paths", paths}});
        }
        if (json)
            out = list.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    } else {
        std::vector<std::string> names;
        const int rc = what == "licences"
                           ? RM_IterateLicensesA(handle, "*", "", 0, 1, CollectName, reinterpret_cast<long>(&names))
                           : RM_IterateUsersA(handle, "*", "", 0, 1, CollectName, reinterpret_cast<long>(&names));
        if (!WalkSucceeded(rc))
            return Fail(StoreErrorText(rc));
        if (json) {
            out = Json(names).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
        } else {
            for (const std::string& name : names)
                out += name + "\n";
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (std::fflush(stdout) != 0)
        return Fail(Sentence("Could not write the list to standard output."));
    return 0;
}

} // namespace

bool IsEntryCommand(std::string_view name) {
    for (const EntryCommand& command : kEntryCommands)
        if (command.kind == name)
            return true;
    return false;
}

int RunEntryCommand(int argc, char** argv) {
    const std::string_view kind = argv[1];
    if (argc < 3)
        return UsageError(nullptr, "\"" + std::string(kind) + "\" needs a second word.");
    const std::string_view action = argv[2];
    if (action == "--help" || action == "-h") {
        // "lcftool licence --help": the commands of that first word.
        for (const EntryCommand& c : kEntryCommands)
            if (c.kind == kind)
                std::printf("Usage: lcftool %s %s %s\n", std::string(c.kind).c_str(), std::string(c.action).c_str(),
                            std::string(c.synopsis).c_str());
        std::printf("See \"lcftool %s COMMAND --help\" for each.\n", std::string(kind).c_str());
        return 0;
    }
    const EntryCommand* command = nullptr;
    for (const EntryCommand& c : kEntryCommands)
        if (c.kind == kind && c.action == action)
            command = &c;
    if (!command)
        return UsageError(nullptr, "Unknown command " + Quoted(std::string(kind) + " " + std::string(action)) + ".");
    for (int i = 3; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h") {
            std::printf("Usage: lcftool %s %s %s\n\n%s", std::string(kind).c_str(), std::string(action).c_str(),
                        std::string(command->synopsis).c_str(), std::string(command->help).c_str());
            return 0;
        }
    }
    const bool takesTexts = kind == "licence" && action != "delete";
    const bool isList = kind == "list";
    EntryArguments args;
    std::string error;
    const bool isMove = kind == "infobase" && action == "move";
    if (!ParseEntryArguments(argc, argv, takesTexts, isList, isMove, args, error))
        return UsageError(command, error);
    const size_t operands = isList ? 1 : isMove ? 3 : 2;
    if (args.operands.size() != operands)
        return UsageError(command, args.operands.size() < operands ? "Too few arguments." : "Too many arguments.");
    for (const std::string& operand : args.operands)
        if (operand.empty())
            return UsageError(command, "An argument is empty.");
    if (action == "set-text" && args.texts.empty())
        return UsageError(command, "Give at least one \"--text N=TEXT\".");
    const std::string& lcfPath = args.operands[0];
    if (isList)
        return RunList(lcfPath, action, args.json);
    const std::string& name = args.operands[1];
    if (kind == "user")
        return RunUserDelete(lcfPath, name);
    if (isMove)
        return RunInfobaseMove(lcfPath, name, args.operands[2], args.notYetInstalled);
    if (kind == "infobase")
        return RunInfobaseDelete(lcfPath, name);
    if (action == "add")
        return RunLicenceAdd(lcfPath, name, args);
    if (action == "set-text")
        return RunLicenceSetText(lcfPath, name, args);
    return RunLicenceDelete(lcfPath, name);
}
