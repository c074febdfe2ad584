// lcftool end to end: the real executable on real files, passwords through a pipe on standard input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>

#include "lcftool_runner.h"

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Runs the lcftool executable as a child process and judges it by its exit code, its two output
// streams and the files it leaves. Each test gets a fresh temporary folder from the fixture, makes
// a control file and often an infobase there through the tool itself, and then runs the commands
// under test. Results are read back through dump, through the raw bytes of the file, or by editing
// the SQLite database directly to make states the tool is then shown. Exit 0 stands for success, 1
// for a refused or failed operation and 2 for wrong usage. The locale tests change this process's
// environment.
constexpr const char kControlPasswords[] = "admin-pw\nusers-pw\n";
constexpr const char kInfobasePassword[] = "nfo-secret-7";

// Helpers that return a value use EXPECT, not ASSERT, because a fatal assertion can only stand in
// a function returning void. A failed helper therefore marks the test as failed but lets it run
// on.
class LcftoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable string
        // and m_dir may be taken from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "lcftool-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // The stream is a temporary that closes at the end of its statement, so the bytes are on file
    // before the path is handed to a child process. Binary mode keeps NUL and invalid bytes as
    // given. An existing file is truncated, which lets the loops below reuse one name such as
    // content.json for each case.
    std::string Write(const std::string& name, const std::string& text) const {
        fs::create_directories((m_dir / name).parent_path());
        std::ofstream(m_dir / name, std::ios::binary) << text;
        return Path(name);
    }

    // A file that cannot be opened reads as an empty string, so a comparison of before and after
    // also fails when a file that had content has disappeared.
    static std::string Read(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // A control file with the passwords "admin-pw" and "users-pw".
    std::string MakeControlFile(const std::string& name = "c.lcf") const {
        // The input has two lines because create reads the level-1 password first and the level-2
        // password second. Tests that populate later must give "admin-pw", the first of them.
        ToolResult r = RunLcftool({"create", Path(name)}, kControlPasswords);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return Path(name);
    }

    // The password goes in as a line on standard input while the title is an argument. Missing
    // parent folders are made first, so a name such as "nfo/ledger.nfo" works in an empty test
    // folder.
    std::string MakeInfobase(const std::string& name, const std::string& title) const {
        fs::create_directories((m_dir / name).parent_path());
        ToolResult r = RunLcftool({"mkinfobase", Path(name), "--title", title}, std::string(kInfobasePassword) + "\n");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return Path(name);
    }

    // Runs without any password. Output that is not JSON makes the parser throw, which also ends
    // the test as failed.
    static json Dump(const std::string& lcf) {
        ToolResult r = RunLcftool({"dump", lcf});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return json::parse(r.out);
    }

    fs::path m_dir;
};

// A set makes the comparison independent of the order in which the tool lists the names.
std::set<std::string> Names(const json& list) {
    return std::set<std::string>(list.begin(), list.end());
}

// Returns the identity of the first infobase with this title. With no match the result is empty,
// which the 32-digit pattern in the test below rejects, so a missing infobase cannot pass
// unnoticed.
std::string IdentityIn(const json& licence, const std::string& title) {
    for (const json& infobase : licence["infobases"])
        if (infobase["title"] == title)
            return infobase["identity"];
    return "";
}

// Two licences share the user Guest and the infobase Stock, and a third has neither users nor
// infobases. This shows that shared entries are kept once in the top-level lists yet appear under
// each licence, and that empty lists come back empty.
TEST_F(LcftoolTest, PopulateThenDumpGivesBackEverything) {
    const std::string lcf = MakeControlFile();
    const std::string ledger = MakeInfobase("nfo/ledger.nfo", "Ledger");
    const std::string stock = MakeInfobase("nfo/stock.nfo", "Stock");
    // One text for each of the four fields. The first has 127 characters, which must be accepted;
    // BadInputsFailWithoutCrashing gives the same field 128 and expects a refusal.
    const std::string longTexts[4] = {std::string(127, 'a'), std::string(127, 'b'), std::string(255, 'c'),
                                      std::string(1023, 'd')};
    // Infobase paths are relative to the content's own folder, not to the working directory.
    json content = {{"licences",
                     {{{"name", "Accounting 2026"},
                       {"texts", {"Finance", "ACC-1"}},
                       {"users", {"Jürgen Weiß", "Guest"}},
                       {"infobases",
                        {{{"path", "../nfo/ledger.nfo"}, {"password", kInfobasePassword}},
                         {{"path", "../nfo/stock.nfo"}, {"password", kInfobasePassword}}}}},
                      {{"name", "Warehouse"},
                       {"users", {"Guest", "Tomas Lind"}},
                       {"infobases", {{{"path", "../nfo/stock.nfo"}, {"password", kInfobasePassword}}}}},
                      {{"name", "Full texts"}, {"texts", longTexts}}}}};
    // The content lies in "content files" and the infobases in "nfo", both under m_dir, so
    // "../nfo/ledger.nfo" resolves only when taken from the content's folder. The space in the
    // folder name also has to survive as part of one argument.
    const std::string contentPath = Write("content files/content.json", content.dump());

    // populate is given just the level-1 password; the infobase passwords come from the content
    // file.
    ToolResult populate = RunLcftool({"populate", lcf, contentPath}, "admin-pw\n");
    ASSERT_EQ(populate.exitCode, 0) << populate.err;

    ToolResult dumpRun = RunLcftool({"dump", lcf});
    ASSERT_EQ(dumpRun.exitCode, 0) << dumpRun.err;
    // Neither the run that handled the passwords nor the one that lists the result may print them
    // on either stream.
    for (const ToolResult* r : {&populate, &dumpRun}) {
        EXPECT_THAT(r->out + r->err, Not(HasSubstr(kInfobasePassword)));
        EXPECT_THAT(r->out + r->err, Not(HasSubstr("admin-pw")));
    }
    const json dump = json::parse(dumpRun.out);
    const json& licences = dump["licences"];
    ASSERT_EQ(licences.size(), 3u);
    EXPECT_EQ(licences[0]["name"], "Accounting 2026");
    EXPECT_EQ(licences[1]["name"], "Warehouse");
    EXPECT_EQ(licences[2]["name"], "Full texts");
    // Texts that were not given come back as empty strings, so the list has four entries whatever
    // the input: two given texts become two texts and two empty ones.
    EXPECT_EQ(licences[0]["texts"], json({"Finance", "ACC-1", "", ""}));
    EXPECT_EQ(licences[1]["texts"], json({"", "", "", ""}));
    EXPECT_EQ(licences[2]["texts"], json(longTexts));
    EXPECT_EQ(Names(licences[0]["users"]), (std::set<std::string>{"Jürgen Weiß", "Guest"}));
    EXPECT_EQ(Names(licences[1]["users"]), (std::set<std::string>{"Guest", "Tomas Lind"}));
    EXPECT_TRUE(licences[2]["users"].empty());
    EXPECT_TRUE(licences[2]["infobases"].empty());

    ASSERT_EQ(licences[0]["infobases"].size(), 2u);
    ASSERT_EQ(licences[1]["infobases"].size(), 1u);
    // regex_match must cover the whole string, so this demands exactly 32 lowercase hexadecimal
    // digits and not merely a run of them somewhere.
    const std::regex hex32("[0-9a-f]{32}");
    const std::string ledgerId = IdentityIn(licences[0], "Ledger");
    const std::string stockId = IdentityIn(licences[0], "Stock");
    EXPECT_TRUE(std::regex_match(ledgerId, hex32)) << ledgerId;
    EXPECT_TRUE(std::regex_match(stockId, hex32)) << stockId;
    EXPECT_NE(ledgerId, stockId);
    EXPECT_EQ(IdentityIn(licences[1], "Stock"), stockId); // one infobase in two licences
    // The store keeps the infobase's absolute path with links resolved.
    for (const json& infobase : licences[0]["infobases"])
        EXPECT_EQ(infobase["path"], fs::canonical(infobase["title"] == "Ledger" ? ledger : stock).string());

    EXPECT_EQ(Names(dump["users"]), (std::set<std::string>{"Jürgen Weiß", "Guest", "Tomas Lind"}));
    // Pairs of title and identity tie the file-wide list to the identities found under the
    // licences, again without depending on order.
    std::set<std::pair<std::string, std::string>> infobases;
    for (const json& infobase : dump["infobases"])
        infobases.emplace(infobase["title"], infobase["identity"]);
    EXPECT_EQ(infobases, (std::set<std::pair<std::string, std::string>>{{"Ledger", ledgerId}, {"Stock", stockId}}));

    EXPECT_EQ(RunLcftool({"check", lcf}).exitCode, 0);
}

TEST_F(LcftoolTest, CreateTakesLevelOneThenLevelTwoAndMakesAPrivateFile) {
    const std::string lcf = MakeControlFile();
    struct stat st = {};
    ASSERT_EQ(stat(lcf.c_str(), &st), 0);
    // The mask keeps the permission bits alone: read and write for the owner, nothing for group
    // and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string content = Write("content.json", R"({"licences":[{"name":"L"}]})");
    // The refusal shows which of the two input lines became level 1. Had create swapped them,
    // "users-pw" would be accepted here.
    EXPECT_EQ(RunLcftool({"populate", lcf, content}, "users-pw\n").exitCode, 1);   // level 2's is not level 1's
    EXPECT_EQ(RunLcftool({"populate", lcf, content}, "admin-pw\r\n").exitCode, 0); // CR LF line end
}

TEST_F(LcftoolTest, OnATerminalPasswordsAreAskedOnStandardErrorWithoutEcho) {
    if (!PseudoTerminalAvailable())
        GTEST_SKIP() << "no pseudo-terminal on this machine";
    std::string echo;
    // Each pair holds a prompt and the answer typed to it, in the order in which create must ask.
    // The echo string receives what the terminal showed of the typing and is checked apart from
    // the program's own output.
    ToolResult r = RunLcftoolOnTerminal({"create", Path("t.lcf")},
                                        {{"Level-1 password: ", "admin-pw"}, {"Level-2 password: ", "users-pw"}}, echo);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(echo, Not(HasSubstr("admin-pw")));
    EXPECT_THAT(echo, Not(HasSubstr("users-pw")));
    // "-pw" is the common ending of both passwords, so this one check covers each of them and a
    // partly shown one as well.
    EXPECT_THAT(r.out + r.err, Not(HasSubstr("-pw")));
    // Opening the file with the typed password proves that it was stored without the line end or
    // any other stray character.
    EXPECT_EQ(
        RunLcftool({"populate", Path("t.lcf"), Write("content.json", R"({"licences":[]})")}, "admin-pw\n").exitCode, 0);
}

TEST_F(LcftoolTest, CreateNeverOverwrites) {
    const std::string lcf = MakeControlFile();
    const std::string notes = Write("notes.txt", "not a control file");
    // The refusal must not depend on what the existing file is: a real control file and a plain
    // text file are both tried, and both must keep their bytes.
    for (const std::string& existing : {lcf, notes}) {
        const std::string before = Read(existing);
        ToolResult r = RunLcftool({"create", existing}, "other-1\nother-2\n");
        EXPECT_EQ(r.exitCode, 1) << existing;
        EXPECT_THAT(r.err, HasSubstr(existing));
        EXPECT_EQ(Read(existing), before);
    }
    // The first passwords still hold.
    EXPECT_EQ(RunLcftool({"populate", lcf, Write("content.json", R"({"licences":[]})")}, "admin-pw\n").exitCode, 0);
}

TEST_F(LcftoolTest, FailedPopulateCommitsNothingAndNamesTheEntry) {
    // One control file serves all the cases. Because each case must leave it without licences and
    // users, a partial commit would show at once in that case's dump.
    const std::string lcf = MakeControlFile();
    MakeInfobase("ledger.nfo", "Ledger");
    // Every content file starts with a licence that would succeed; the failure comes after it.
    const std::string good = R"({"name":"Good","users":["Anna"],"infobases":[{"path":"ledger.nfo","password":")" +
                             std::string(kInfobasePassword) + R"("}]})";
    // A case adds one faulty entry behind the good one; "named" lists the pieces the error must
    // contain so that the user can find the entry.
    struct Case {
        const char* label;
        std::string second;
        std::vector<std::string> named;
    } cases[] = {
        {"wrong infobase password",
         R"({"name":"Sales","infobases":[{"path":"ledger.nfo","password":"wrong"}]})",
         {"Sales", Path("ledger.nfo")}},
        {"missing infobase file",
         R"({"name":"Sales","infobases":[{"path":"gone.nfo","password":"x"}]})",
         {"Sales", Path("gone.nfo")}},
        {"user twice in one licence", R"({"name":"Sales","users":["Bo","Bo"]})", {"Sales", "Bo"}},
        {"user name with a control character",
         R"({"name":"Sales","users":["Bo\u0007"]})",
         {"Sales", "user 1 \"Bo\\x07\""}},
        {"licence twice", R"({"name":"Good"})", {"Good"}},
        {"empty licence name", R"({"name":""})", {"\"\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The good entry comes first, so it has been dealt with, or could have been, when the
        // second one fails. In the case "licence twice" the second entry repeats the good one's
        // name.
        const std::string content = Write("content.json", R"({"licences":[)" + good + "," + c.second + "]}");
        ToolResult r = RunLcftool({"populate", lcf, content}, "admin-pw\n");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_FALSE(r.Crashed()) << r.err;
        // The content file and the entry, by its place and its name.
        EXPECT_THAT(r.err, HasSubstr("Content file \"" + content + "\", licence 2 "));
        for (const std::string& name : c.named)
            EXPECT_THAT(r.err, HasSubstr(name));
        // The good entry's infobase password is in the same content file, so an error that quoted
        // its surroundings could reveal it.
        EXPECT_THAT(r.err, Not(HasSubstr(kInfobasePassword)));
        const json dump = Dump(lcf);
        // Users are checked apart from licences, since the good entry brings the user Anna: an
        // undone licence with a user left behind would still be a partial commit.
        EXPECT_TRUE(dump["licences"].empty()) << dump.dump();
        EXPECT_TRUE(dump["users"].empty()) << dump.dump();
    }
}

TEST_F(LcftoolTest, UsageErrorsExitTwo) {
    // These lists have a missing or unknown command, too few or too many arguments, an option
    // without its value, a repeated option or one the command does not take.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"create"},
        {"create", "a.lcf", "b.lcf"},
        {"mkinfobase", "a.nfo"},
        {"mkinfobase", "a.nfo", "--title"},
        {"mkinfobase", "a.nfo", "--title", "T", "extra"},
        {"mkinfobase", "a.nfo", "--title", "T", "--title", "U"},
        {"populate", "a.lcf"},
        {"dump"},
        {"dump", "a.lcf", "--password", "x"},
        {"check", "a.lcf", "b.lcf"},
    };
    // The test makes none of the files named here. Exit 2 where a missing file would give 1 means
    // that the arguments are judged before the files.
    for (const auto& args : cases) {
        ToolResult r = RunLcftool(args);
        EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(args) << r.err;
        EXPECT_THAT(r.err, HasSubstr("Usage"));
    }
    EXPECT_EQ(RunLcftool({"--help"}).exitCode, 0);
    const ToolResult version = RunLcftool({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // LCFTOOL_VERSION is a macro holding a string literal, joined to its neighbours at compile
    // time, so the tool's version must agree with the one this test was built with.
    EXPECT_EQ(version.out, "lcftool " LCFTOOL_VERSION "\n");
}

TEST_F(LcftoolTest, BadInputsFailWithoutCrashing) {
    const std::string lcf = MakeControlFile();
    const std::string nfo = MakeInfobase("ledger.nfo", "Ledger");
    // A content file without faults, so that the row with a missing control file can fail for that
    // reason alone.
    const std::string validContent = Write("valid.json", R"({"licences":[{"name":"A"}]})");
    // It stands directly before the raw control character in one row, where a parser message
    // quoting the text around the error would show it.
    const std::string secret = "content-secret-41";
    // There are two kinds of row. One gives content and gets its populate command in the loop; the
    // other leaves content empty and brings its own arguments. Both kinds are well-formed
    // commands, so failure must give exit 1 and not the 2 of a usage error.
    struct Case {
        const char* label;
        std::string content; // the populate content; empty: the row runs its own command
        std::vector<std::string> args = {};
        // By default the correct level-1 password, so a row with bad content fails because of the
        // content. Rows about passwords replace it.
        std::string input = "admin-pw\n";
    } cases[] = {
        {"not JSON", "{\"licences\": [", {}},
        {"password with a raw control character",
         "{\"licences\":[{\"name\":\"A\",\"infobases\":[{\"path\":\"ledger.nfo\",\"password\":\"" + secret +
             "\x01\"}]}]}"},
        {"invalid UTF-8", "{\"licences\":[{\"name\":\"A\xff\"}]}"},
        {"top level an array", "[]"},
        {"no licences", "{}"},
        {"unknown key", R"({"licences":[{"name":"A","user":["Bo"]}]})"},
        {"licences not a list", R"({"licences":{"name":"A"}})"},
        {"name a number", R"({"licences":[{"name":7}]})"},
        {"user a number", R"({"licences":[{"name":"A","users":["Bo",3]}]})"},
        {"texts an object", R"({"licences":[{"name":"A","texts":{"a":"b"}}]})"},
        {"five texts", R"({"licences":[{"name":"A","texts":["1","2","3","4","5"]}]})"},
        {"text too long for its field", R"({"licences":[{"name":"A","texts":[")" + std::string(128, 'x') + "\"]}]}"},
        {"NUL inside a name", R"({"licences":[{"name":"A\u0000B"}]})"},
        {"huge licence name", R"({"licences":[{"name":")" + std::string(1 << 20, 'n') + "\"}]}"},
        {"huge user name", R"({"licences":[{"name":"A","users":[")" + std::string(1 << 20, 'u') + "\"]}]}"},
        {"infobase without password", R"({"licences":[{"name":"A","infobases":[{"path":"ledger.nfo"}]}]})"},
        {"empty infobase password", R"({"licences":[{"name":"A","infobases":[{"path":"ledger.nfo","password":""}]}]})"},
        {"infobase password a number",
         R"({"licences":[{"name":"A","infobases":[{"path":"ledger.nfo","password":12}]}]})"},
        {"deep nesting",
         R"({"licences":[{"name":"A","texts":[)" + std::string(100000, '[') + std::string(100000, ']') + "]}]}"},
        {"wrong level-1 password", R"({"licences":[]})", {}, "users-pw\n"},
        {"no password on stdin", R"({"licences":[]})", {}, ""},
        {"missing content file", "", {"populate", lcf, Path("none.json")}},
        {"content is a folder", "", {"populate", lcf, Path("")}},
        {"populate a missing control file", "", {"populate", Path("none.lcf"), validContent}},
        {"dump a missing file", "", {"dump", Path("none.lcf")}},
        {"dump an infobase file", "", {"dump", nfo}},
        {"dump a folder", "", {"dump", Path("")}},
        {"check a missing file", "", {"check", Path("none.lcf")}},
        {"create without passwords", "", {"create", Path("new.lcf")}, ""},
        {"create with one password", "", {"create", Path("new.lcf")}, "only-one\n"},
        {"create in a missing folder", "", {"create", Path("no/such/new.lcf")}, "a\nb\n"},
        {"mkinfobase with an empty password", "", {"mkinfobase", Path("new.nfo"), "--title", "T"}, "\n"},
        {"mkinfobase over an existing file", "", {"mkinfobase", nfo, "--title", "T"}, "pw\n"},
        {"password longer than the reader takes", "", {"create", Path("new.lcf")}, std::string(10000, 'p') + "\nb\n"},
    };
    // The reference is not const because the loop fills in the arguments of the content rows.
    for (Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.content.empty())
            c.args = {"populate", lcf, Write("content.json", c.content)};
        ToolResult r = RunLcftool(c.args, c.input);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        // Checked apart from the exit code, so that a death by signal, for instance from recursion
        // on the 100,000 nested brackets, is reported as such.
        EXPECT_FALSE(r.Crashed()) << r.err;
        EXPECT_THAT(r.err, HasSubstr("lcftool: "));
        EXPECT_THAT(r.err, Not(HasSubstr(secret)));
        EXPECT_LT(r.err.size(), 2000u); // a huge name is cut in the message
    }
    // Several rows try to create new.lcf with no password, one password or one of 10,000
    // characters. A refusal must come without leaving a file behind, or the next attempt would
    // fail because the file exists.
    EXPECT_FALSE(fs::exists(Path("new.lcf")));
    EXPECT_FALSE(fs::exists(Path("new.nfo")));
    // The rows before shared one control file; it must still be empty after all the refused
    // content.
    EXPECT_TRUE(Dump(lcf)["licences"].empty());
}

TEST_F(LcftoolTest, CheckPassesASoundFileAndFailsDamagedCopies) {
    const std::string lcf = MakeControlFile();
    MakeInfobase("ledger.nfo", "Ledger");
    // With 400 users the database spreads over several pages, so the damage below hits stored data
    // and not just a nearly empty file.
    json users = json::array();
    for (int i = 0; i < 400; ++i)
        users.push_back("user " + std::to_string(i));
    json content = {{"licences",
                     {{{"name", "Big"},
                       {"users", users},
                       {"infobases", {{{"path", "ledger.nfo"}, {"password", kInfobasePassword}}}}}}}};
    ASSERT_EQ(RunLcftool({"populate", lcf, Write("content.json", content.dump())}, "admin-pw\n").exitCode, 0);
    ToolResult sound = RunLcftool({"check", lcf});
    EXPECT_EQ(sound.exitCode, 0) << sound.err;

    const std::string original = Read(lcf);
    // The damage cuts at bytes 100 and 4096 and at half the size. This floor keeps those offsets
    // inside the file; half of it is then more than 8,000 bytes.
    ASSERT_GT(original.size(), 16384u);
    // The copies fail in different ways: one is too short, one keeps its first 4096 bytes and its
    // length but has nonsense after them, one loses the 100-byte SQLite header. The empty one
    // matters because SQLite itself takes a file of zero bytes for a valid new database.
    struct Damage {
        const char* label;
        std::string bytes;
    } damages[] = {
        {"cut in half", original.substr(0, original.size() / 2)},
        {"pages overwritten", original.substr(0, 4096) + std::string(original.size() - 4096, '\xA5')},
        {"header overwritten", std::string(100, 'x') + original.substr(100)},
        {"empty", ""},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.label);
        const std::string copy = Write("damaged.lcf", d.bytes);
        ToolResult r = RunLcftool({"check", copy});
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_FALSE(r.Crashed()) << r.err;
        EXPECT_THAT(r.err, HasSubstr("lcftool: "));
    }
}

// Damaged and hostile files: each is refused or reported clearly, naming the file, without a hang, without
// raw bad bytes in the message, and without changing the file.
TEST_F(LcftoolTest, DamagedFilesAreReportedClearlyAndLeftAsTheyAre) {
    // Edits the database through SQLite, past the tool's own checks. A failed statement is only an
    // EXPECT, so the handle is still closed; a failed open leaves this lambda but not the test.
    const auto rawSql = [](const std::string& lcf, const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(lcf.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    // One command with its expected result. Exit 0 can be right even on a damaged file: dump shows
    // a strange name in escaped form, while check reports the same name as a fault.
    struct Run {
        std::vector<std::string> args; // FILE: the control file, CONTENT: one with 1e400, GOOD: a sound one
        int exitCode;
        std::vector<std::string> inError; // FILE stands for the control file
    };
    // The damage is applied once, after the control file has been filled, and then the runs follow
    // one another on the same file.
    struct Case {
        const char* label;
        std::function<void(const std::string& lcf)> damage;
        std::vector<Run> runs;
        std::vector<std::string> neverShown = {}; // in standard output or error
    } cases[] = {
        {"a FIFO where the journal goes",
         [](const std::string& lcf) { ASSERT_EQ(mkfifo((lcf + "-journal").c_str(), 0600), 0); },
         {{{"dump", "FILE"}, 1, {"FILE-journal", "not a regular file"}},
          {{"check", "FILE"}, 1, {"FILE-journal", "not a regular file"}}}},
        {"a licence name edited to hold an invalid byte",
         [&](const std::string& lcf) { rawSql(lcf, "UPDATE licence SET name = name || CAST(x'FF' AS TEXT)"); },
         {{{"dump", "FILE"}, 0, {}}, {{"check", "FILE"}, 1, {"FILE", "\"Sales\\xFF\"", "not valid UTF-8"}}},
         {"Sales\xFF"}},
        {"a licence name edited to hold a direction override",
         [&](const std::string& lcf) { rawSql(lcf, "UPDATE licence SET name = 'Sales' || char(0x202E) || 'txe'"); },
         {{{"dump", "FILE"}, 0, {}}, {{"check", "FILE"}, 1, {"FILE", "Sales\\u{202E}txe", "direction"}}}},
        {"an infobase path of 5,000 bytes",
         [&](const std::string& lcf) {
             // 2,500 zero bytes give 5,000 hexadecimal digits, each replaced by "p"; with the
             // leading slash the path has 5,001 bytes, the number expected in the message.
             rawSql(lcf, "UPDATE licence_infobase SET path = '/' || replace(hex(zeroblob(2500)), '0', 'p')");
         },
         {{{"dump", "FILE"}, 1, {"FILE", "5001 bytes long; at most 4095 bytes are kept"}},
          {{"check", "FILE"}, 1, {"FILE", "5001 bytes long; at most 4095 bytes are kept"}}}},
        {"a number out of range in a content file",
         [](const std::string&) {},
         {{{"populate", "FILE", "CONTENT"}, 1, {"Content file", "CONTENT", "number"}}},
         {"1e400", "Unexpected", "nfo-secret"}},
        {"a file in write-ahead-log mode",
         [&](const std::string& lcf) { rawSql(lcf, "PRAGMA journal_mode = WAL"); },
         {{{"dump", "FILE"}, 1, {"FILE", "write-ahead-log mode"}},
          {{"check", "FILE"}, 1, {"FILE", "write-ahead-log mode"}},
          {{"populate", "FILE", "GOOD"}, 1, {"FILE", "write-ahead-log mode"}}}},
    };
    const std::string ledger = MakeInfobase("ledger.nfo", "Ledger");
    // Numbers the control files, as damage stays in a file and must not reach the next case.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string lcf = MakeControlFile("damaged" + std::to_string(n++) + ".lcf");
        const std::string good = Write("good.json", R"({"licences":[{"name":"Sales","users":["Anna"],"infobases":[)"
                                                    R"({"path":"ledger.nfo","password":"nfo-secret-7"}]}]})");
        ASSERT_EQ(RunLcftool({"populate", lcf, good}, "admin-pw\n").exitCode, 0);
        c.damage(lcf);
        // 1e400 is valid JSON syntax but beyond the range of a double. The infobase password
        // follows in the same text, so the error is also checked for not showing it.
        const std::string content = Write("content.json", R"({"licences":[{"name":"A","texts":[1e400],"infobases":[)"
                                                          R"({"path":"ledger.nfo","password":"nfo-secret-7"}]}]})");
        // Read after the damage, so the comparison below sees only what the tool changes.
        const std::string before = Read(lcf);
        // Puts the real paths in place of the words, also inside longer text: "FILE-journal"
        // becomes the control file's path with "-journal" behind it. A path must not contain its
        // own word, or the search would find it again without end.
        const auto expand = [&](std::string text) {
            for (const auto& [word, value] :
                 {std::pair{"CONTENT", content}, std::pair{"GOOD", good}, std::pair{"FILE", lcf}})
                for (size_t at; (at = text.find(word)) != std::string::npos;)
                    text.replace(at, std::strlen(word), value);
            return text;
        };
        for (const Run& run : c.runs) {
            std::vector<std::string> args;
            for (const std::string& arg : run.args)
                args.push_back(expand(arg));
            SCOPED_TRACE(args[0]);
            ToolResult r = RunLcftool(args, "admin-pw\n");
            EXPECT_EQ(r.exitCode, run.exitCode) << r.err;
            EXPECT_FALSE(r.Crashed()) << r.err;
            for (const std::string& part : run.inError)
                EXPECT_THAT(r.err, HasSubstr(expand(part)));
            for (const std::string& secret : c.neverShown)
                EXPECT_THAT(r.out + r.err, Not(HasSubstr(secret)));
            // Compared after each run, so the trace names the command that changed the file.
            EXPECT_EQ(Read(lcf), before) << "the file was changed";
        }
        // SQLite makes these two files beside a database it uses in write-ahead-log mode. rawSql's
        // close removes its own, so one found here would come from the tool.
        EXPECT_FALSE(fs::exists(lcf + "-wal"));
        EXPECT_FALSE(fs::exists(lcf + "-shm"));
    }
}

} // namespace

// A missing control file gives a message that comes from the store and needs no setup. LC_ALL
// outranks LC_MESSAGES, which outranks LANG: "C.UTF-8" in the first gives English although the
// other two say German. Language codes are compared whole, so "de" is German and "dexter" is not.
TEST_F(LcftoolTest, TheStoresTextsFollowTheLocaleForMessages) {
    const std::string missing = Path("missing.lcf");
    const std::string german = "lcftool: Die Steuerdatei " + missing + " gibt es nicht.\n";
    const std::string english = "lcftool: Control file " + missing + " does not exist.\n";
    const struct {
        // A null pointer means that the variable is to be absent. The expected text is held by
        // reference, so the two strings above must outlive the table.
        const char *all, *messages, *lang;
        const std::string& expected;
    } rows[] = {
        {nullptr, nullptr, "de_DE.UTF-8", german}, {nullptr, nullptr, "de", german},
        {nullptr, "de_AT.UTF-8", "C", german},     {"C.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", english},
        {"de_CH.UTF-8", nullptr, "en_GB", german}, {nullptr, nullptr, "en_US.UTF-8", english},
        {nullptr, nullptr, nullptr, english},      {nullptr, nullptr, "dexter", english},
    };
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // The values are copied, since setenv may invalidate the pointers getenv returned. The flags
    // keep an unset variable apart from one set to the empty string.
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i)
        if ((had[i] = std::getenv(names[i]) != nullptr))
            saved[i] = std::getenv(names[i]);
    for (const auto& row : rows) {
        const char* values[] = {row.all, row.messages, row.lang};
        for (int i = 0; i < 3; ++i)
            values[i] ? ::setenv(names[i], values[i], 1) : ::unsetenv(names[i]);
        ToolResult r = RunLcftool({"dump", missing});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, row.expected) << (row.lang ? row.lang : "(no LANG)");
    }
    // Later tests inherit this environment. The loop above uses only EXPECT, which does not leave
    // the function, so the variables are put back even after a mismatch.
    for (int i = 0; i < 3; ++i)
        had[i] ? ::setenv(names[i], saved[i].c_str(), 1) : ::unsetenv(names[i]);
}

// lcftool's own sentences, those that frame the store's refusals and those that tell what was done, are in the
// language of the store's texts: all German under a German locale, all English otherwise.
TEST_F(LcftoolTest, ItsOwnSentencesFollowTheLocaleAsTheStoresTextsDo) {
    const std::string lcf = MakeControlFile();
    // Only the exit code is checked here, because the language of the message still depends on the
    // environment the test was started in.
    ASSERT_EQ(RunLcftool({"licence", "add", lcf, "Sales"}, "admin-pw\n").exitCode, 0);
    // The tool's own sentence puts the path in quotation marks and the store's does not; the
    // expected errors contain both forms.
    const std::string file = "\"" + lcf + "\"";
    // The rows depend on their order. The first attaches dana, so the second and third fail on the
    // same duplicate in two languages; the fourth deletes the licence, so the fifth can add it
    // again.
    const struct {
        const char* lang;
        std::vector<std::string> args;
        int exitCode;
        std::string out, err;
    } rows[] = {
        {"de_DE.UTF-8",
         {"attach", lcf, "--licence", "Sales", "--user", "dana"},
         0,
         "Der Benutzer \"dana\" wurde zur Lizenz \"Sales\" hinzugefügt.\n",
         ""},
        {"de_DE.UTF-8",
         {"attach", lcf, "--licence", "Sales", "--user", "dana"},
         1,
         "",
         "lcftool: Der Benutzer \"dana\" kann in " + file +
             " nicht zur Lizenz \"Sales\" hinzugefügt werden: Der Benutzer \"dana\" gehört in " + lcf +
             " schon zur Lizenz \"Sales\".\n"},
        {"C.UTF-8",
         {"attach", lcf, "--licence", "Sales", "--user", "dana"},
         1,
         "",
         "lcftool: Could not attach user \"dana\" to licence \"Sales\" in " + file +
             ": User \"dana\" is already in licence \"Sales\" of " + lcf + ".\n"},
        {"de_DE.UTF-8", {"licence", "delete", lcf, "Sales"}, 0, "Die Lizenz \"Sales\" wurde gelöscht.\n", ""},
        {"C.UTF-8", {"licence", "add", lcf, "Sales"}, 0, "Added licence \"Sales\".\n", ""},
    };
    const char* saved = std::getenv("LANG");
    const std::string savedLang = saved ? saved : "";
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    // The two variables that outrank LANG were removed, so LANG alone decides the language in each
    // row.
    for (const auto& row : rows) {
        ::setenv("LANG", row.lang, 1);
        ToolResult r = RunLcftool(row.args, "admin-pw\n");
        EXPECT_EQ(r.exitCode, row.exitCode) << row.lang << " " << row.args[0] << ": " << r.err;
        // Both streams are compared in full: a success must write nothing to standard error, and a
        // failure nothing to standard output.
        EXPECT_EQ(r.out, row.out) << row.lang << " " << row.args[0];
        EXPECT_EQ(r.err, row.err) << row.lang << " " << row.args[0];
    }
    saved ? ::setenv("LANG", savedLang.c_str(), 1) : ::unsetenv("LANG");
}

// A stored name holding a NUL byte (only an edit of the database makes one): dump and report show that entry
// with the NUL escaped and go on with the rest, instead of failing for the whole file.
TEST_F(LcftoolTest, ANameWithANulByteIsShownEscaped) {
    const std::string lcf = MakeControlFile();
    MakeInfobase("ledger.nfo", "Ledger");
    // The licence Other stays undamaged behind the edited one, to show that the listing goes on
    // past it.
    const std::string content =
        Write("content.json", R"({"licences":[{"name":"Sales","users":["Anna","Bo"],)"
                              R"("infobases":[{"path":"ledger.nfo","password":")" +
                                  std::string(kInfobasePassword) + R"("}]},{"name":"Other"}]})");
    ASSERT_EQ(RunLcftool({"populate", lcf, content}, "admin-pw\n").exitCode, 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(lcf.c_str(), &db), SQLITE_OK);
    // The NUL is built with char(0) because sqlite3_exec takes a C string, which a real NUL would
    // end. "Sales" becomes six characters with the NUL in the middle.
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE licence SET name = 'Sa' || char(0) || 'les' WHERE name = 'Sales';"
                           "UPDATE licence_user SET user_name = 'B' || char(0) || 'o' WHERE user_name = 'Bo';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    const ToolResult dumped = RunLcftool({"dump", lcf});
    ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
    const json dump = json::parse(dumped.out);
    ASSERT_EQ(dump["licences"].size(), 2u) << dump.dump();
    // The C++ literal holds one backslash followed by x00: the parsed name has visible characters
    // where the stored one has the NUL.
    EXPECT_EQ(dump["licences"][0]["name"], "Sa\\x00les");
    EXPECT_EQ(dump["licences"][0]["users"], (json{"Anna", "B\\x00o"}));
    EXPECT_EQ(dump["licences"][0]["infobases"].size(), 1u);
    EXPECT_EQ(dump["licences"][1]["name"], "Other");
    // However the report is grouped, the edited licence must appear, since it has both users and
    // an infobase. The second check looks through the raw output, so an unescaped NUL anywhere in
    // it is found.
    for (const char* by : {"licence", "user", "infobase"}) {
        const ToolResult r = RunLcftool({"report", lcf, "--by", by, "--format", "csv"});
        EXPECT_EQ(r.exitCode, 0) << by << ": " << r.err;
        EXPECT_THAT(r.out, HasSubstr("\"Sa\\x00les\"")) << by;
        EXPECT_EQ(r.out.find('\0'), std::string::npos) << by;
    }
}
