// lcftool's one-change commands (licence add, set-text, delete; user delete; infobase delete, move) and list, run
// as the real executable, with the control file read back through the store afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "lcftool_runner.h"
#include "rmapi.h"
#include "test_env.h"

using ::testing::HasSubstr;

namespace {

// Drives the lcftool executable through the commands that change one thing in a control file, and
// checks exit status, messages and file contents. The fixture builds a small control file in a
// temporary folder with the tool itself; the tests then run the tool on it and read the file back
// in this process through the RM_ functions. The loops that change the file write a saved copy of
// its bytes back before each row, so rows do not affect one another. Status 0 stands for a change
// made, 1 for a refusal and 2 for a usage error, and after 1 or 2 the bytes must be as before.
constexpr const char kLevel1[] = "admin-pw";
constexpr const char kLevel2[] = "users-pw";
constexpr const char kNfoPassword[] = "nfo-pw";

// Binary mode keeps the bytes as they are, so two results can be compared to prove a file
// unchanged. A file that cannot be opened gives an empty string, not an error, so a lost control
// file shows up as a mismatch with the saved bytes.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The callers pass the address of a string vector as context, which needs a long as wide as a
// pointer. The name is copied into the vector. Returning 1 lets the iteration go on: Sales yields
// both Anna and Bo.
int CollectName(long context, const char* name) {
    reinterpret_cast<std::vector<std::string>*>(context)->push_back(name);
    return 1;
}

// Same scheme for the infobase iteration. The identity is dropped and only the title kept, so
// expected contents can be written as fixed text.
int CollectTitle(long context, const NFOID*, const char* title) {
    reinterpret_cast<std::vector<std::string>*>(context)->push_back(title);
    return 1;
}

// Licence "Sales" (users Anna and Bo, infobase Ledger) and licence "Empty" (user Bo, infobase Ledger).
class LcftoolEntriesTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, though TearDown still runs. The
    // order matters: populate needs the control file from create and the infobase file that
    // content.json names. create reads two lines, the level-1 password and then the level-2 one.
    void SetUp() override {
        ASSERT_EQ(RM_Initialize(RM_INTERFACE_VERSION), 0);
        ASSERT_EQ(Run({"create", m_lcf}, std::string(kLevel1) + "\n" + kLevel2 + "\n").exitCode, 0);
        ASSERT_EQ(Run({"mkinfobase", m_ledger, "--title", "Ledger"}, std::string(kNfoPassword) + "\n").exitCode, 0);
        // The same entry goes into both licences, so the tests can tell one shared infobase from
        // two separate ones.
        const std::string ledger = R"({"path":"ledger.nfo","password":")" + std::string(kNfoPassword) + R"("})";
        // The stream is a temporary, destroyed at the end of the statement, which flushes and
        // closes the file before populate reads it.
        std::ofstream(m_dir / "content.json")
            << R"({"licences":[{"name":"Sales","texts":["Finance","","",""],"users":["Anna","Bo"],"infobases":[)"
            << ledger << R"(]},{"name":"Empty","users":["Bo"],"infobases":[)" << ledger << "]}]}";
        ASSERT_EQ(Run({"populate", m_lcf, m_dir / "content.json"}, std::string(kLevel1) + "\n").exitCode, 0);
    }
    void TearDown() override { RM_Terminate(); }

    // Checks for a crash with EXPECT, because ASSERT can only be used in functions that return
    // void.
    static ToolResult Run(const std::vector<std::string>& args, const std::string& input = "") {
        ToolResult r = RunLcftool(args, input);
        EXPECT_FALSE(r.Crashed()) << r.err;
        return r;
    }

    // Every licence as "Name[text1|text2|text3|text4] users | infobase titles", one a line.
    std::string Contents() const {
        // Reading takes no login here. The file is opened anew on each call, so the result shows
        // what the tool last wrote. The start state gives "Sales[Finance|||] Anna Bo | Ledger" and
        // "Empty[|||] Bo | Ledger", each ended by a newline.
        HLCF handle = 0;
        EXPECT_EQ(RM_OpenLCFA(m_lcf.c_str(), &handle), 0);
        std::vector<std::string> licences;
        RM_IterateLicensesA(handle, "*", "", 0, 1, CollectName, reinterpret_cast<long>(&licences));
        std::string shown;
        for (const std::string& licence : licences) {
            // Zeroed so that the four texts are empty strings if the read fails. dwSize has to be
            // set before the call, as it tells the store how large the caller's record is.
            RMLICENSEA record = {};
            record.dwSize = sizeof record;
            EXPECT_EQ(RM_ReadLicenseA(handle, licence.c_str(), &record), 0);
            std::vector<std::string> users, infobases;
            RM_IterateLicenseUsersA(handle, licence.c_str(), "*", "", 0, 1, CollectName,
                                    reinterpret_cast<long>(&users));
            RM_IterateLicenseInfobasesA(handle, licence.c_str(), 0, 1, CollectTitle,
                                        reinterpret_cast<long>(&infobases));
            shown += licence + "[" + record.szText1 + "|" + record.szText2 + "|" + record.szText3 + "|" +
                     record.szText4 + "]";
            for (const std::string& user : users)
                shown += " " + user;
            // The bar is written even when there are no users or infobases, so a new licence such
            // as Nord 2027 ends in "] |".
            shown += " |";
            for (const std::string& title : infobases)
                shown += " " + title;
            shown += "\n";
        }
        RM_CloseLCF(handle);
        return shown;
    }

    // Takes the text before the first tab of the listing. That is the ledger's identity as long as
    // the ledger is the first infobase listed, so call this before a test changes the file.
    std::string LedgerIdentity() const {
        ToolResult r = Run({"list", "infobases", m_lcf});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out.substr(0, r.out.find('\t'));
    }

    // Must stay above the two paths: members are initialised in the order they are declared, and
    // both paths are built from m_dir.
    test_env::TempDir m_dir;
    std::string m_lcf = m_dir / "c.lcf";
    std::string m_ledger = m_dir / "ledger.nfo";
};

} // namespace

// Bo and the ledger are each in both licences but expected once, so the listings give distinct
// entries and not memberships. The licences come in the order populate was given them, Sales
// before Empty, not alphabetically.
TEST_F(LcftoolEntriesTest, ListPrintsOneEntryALineOrJson) {
    const std::string identity = LedgerIdentity();
    ASSERT_EQ(identity.size(), 32u);
    const struct {
        std::vector<std::string> args;
        std::string out;
    } rows[] = {
        {{"list", "licences", m_lcf}, "Sales\nEmpty\n"},
        {{"list", "users", m_lcf}, "Anna\nBo\n"},
        {{"list", "infobases", m_lcf}, identity + "\tLedger\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args[1]);
        ToolResult r = Run(row.args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, row.out);
    }
    ToolResult names = Run({"list", "licences", m_lcf, "--json"});
    EXPECT_EQ(nlohmann::json::parse(names.out), nlohmann::json({"Sales", "Empty"}));
    ToolResult infobases = Run({"list", "infobases", m_lcf, "--json"});
    const nlohmann::json shown = nlohmann::json::parse(infobases.out);
    // Has to be an ASSERT: shown is const, and indexing a const json array past its end is
    // undefined.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["identity"], identity);
    EXPECT_EQ(shown[0]["title"], "Ledger");
    // canonical resolves links in the temporary folder's path. Comparing with m_ledger itself
    // could fail where that folder lies behind a link.
    EXPECT_EQ(shown[0]["paths"], nlohmann::json({std::filesystem::canonical(m_ledger).string()}));
}

TEST_F(LcftoolEntriesTest, EachCommandMakesItsOneChangeOrRefusesWithTheFileUnchanged) {
    const std::string admin = std::string(kLevel1) + "\n";
    const std::string users = std::string(kLevel2) + "\n";
    // Contents and identity are taken before the loop, as some rows remove the ledger and the
    // table itself needs the identity.
    const std::string start = Contents();
    const std::string identity = LedgerIdentity();
    // The rows use both spellings of an option: "--text 1=Nord AS" and "--text=4=Renew...", where
    // the option's value begins after the first equals sign and the text after the second. A text
    // of 128 characters is one above the limit of 127. Level 2 may delete a user, but is refused
    // for adding or deleting a licence and for deleting an infobase. Deleting a user or an
    // infobase takes it out of both licences and leaves the licences themselves in place.
    struct Case {
        const char* label;
        std::vector<std::string> args; // the two words; the file follows, then the rest
        std::string input;
        int exitCode;
        std::string contents; // the licences afterwards; empty: as at the start
        const char* message;  // in standard error on a refusal
    } cases[] = {
        {"add a licence with two texts",
         {"licence", "add", "Nord 2027", "--text", "1=Nord AS", "--text=4=Renew in\nDecember."},
         admin,
         0,
         "Sales[Finance|||] Anna Bo | Ledger\nEmpty[|||] Bo | Ledger\nNord 2027[Nord AS|||Renew in\nDecember.] |\n",
         ""},
        {"add a licence that exists", {"licence", "add", "Sales"}, admin, 1, "", "Sales"},
        {"add a licence at level 2", {"licence", "add", "Nord"}, users, 1, "", "not the level-1 password"},
        {"add a licence with a text too long",
         {"licence", "add", "Nord", "--text", "2=" + std::string(128, 'x')},
         admin,
         1,
         "",
         "at most 127"},
        {"set one text, keep the others",
         {"licence", "set-text", "Sales", "--text", "3=Oslo"},
         admin,
         0,
         "Sales[Finance||Oslo|] Anna Bo | Ledger\nEmpty[|||] Bo | Ledger\n",
         ""},
        {"empty a text",
         {"licence", "set-text", "Sales", "--text", "1="},
         admin,
         0,
         "Sales[|||] Anna Bo | Ledger\nEmpty[|||] Bo | Ledger\n",
         ""},
        {"set a text of no licence", {"licence", "set-text", "Nord", "--text", "1=x"}, admin, 1, "", "Nord"},
        {"delete a licence", {"licence", "delete", "Empty"}, admin, 0, "Sales[Finance|||] Anna Bo | Ledger\n", ""},
        {"delete a licence at level 2", {"licence", "delete", "Empty"}, users, 1, "", "not the level-1 password"},
        {"delete a user from every licence at level 2",
         {"user", "delete", "Bo"},
         users,
         0,
         "Sales[Finance|||] Anna | Ledger\nEmpty[|||] | Ledger\n",
         ""},
        {"delete a user no licence has", {"user", "delete", "Carl"}, admin, 1, "", "no licence includes that user"},
        {"delete an infobase by its path",
         {"infobase", "delete", m_ledger},
         admin,
         0,
         "Sales[Finance|||] Anna Bo |\nEmpty[|||] Bo |\n",
         ""},
        {"delete an infobase by its identity",
         {"infobase", "delete", identity},
         admin,
         0,
         "Sales[Finance|||] Anna Bo |\nEmpty[|||] Bo |\n",
         ""},
        {"delete an infobase at level 2", {"infobase", "delete", m_ledger}, users, 1, "", "not the level-1 password"},
        {"delete an infobase at no path", {"infobase", "delete", m_dir / "other.nfo"}, admin, 1, "", "at that path"},
        {"a wrong password", {"user", "delete", "Bo"}, "guess\n", 1, "", "neither the level-1 nor the level-2"},
        {"no password", {"licence", "delete", "Empty"}, "", 1, "", "password"},
    };
    const std::string bytes = ReadFile(m_lcf);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Truncates first, as the last row may have left a longer file. The temporary stream
        // closes at the semicolon, so the tool finds the complete file.
        std::ofstream(m_lcf, std::ios::binary | std::ios::trunc) << bytes;
        std::vector<std::string> args = {c.args[0], c.args[1], m_lcf};
        // The file goes between the two command words and the rest: licence, add, Sales is run as
        // licence add c.lcf Sales. Each row therefore needs at least two words.
        args.insert(args.end(), c.args.begin() + 2, c.args.end());
        ToolResult r = Run(args, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        // Applies to successes and refusals alike, and to both output streams.
        EXPECT_THAT(r.out + r.err, ::testing::Not(HasSubstr(kLevel1)));
        if (c.exitCode == 0) {
            EXPECT_EQ(Contents(), c.contents);
        } else {
            EXPECT_THAT(r.err, HasSubstr(c.message));
            // Stricter than comparing contents: a rewrite that kept the licences but changed a
            // single byte would fail here.
            EXPECT_EQ(ReadFile(m_lcf), bytes);
            EXPECT_EQ(Contents(), start);
        }
    }
}

// A move gives the infobase a new path in both licences that include it. Normally the new file
// must exist and hold the same infobase. With --not-yet-installed the file may be missing, and the
// path is then judged by its spelling: absolute, without "." or ".." parts and without a trailing
// slash.
TEST_F(LcftoolEntriesTest, InfobaseMoveMovesEveryInclusionOrRefusesWithTheFileUnchanged) {
    const std::string admin = std::string(kLevel1) + "\n";
    std::filesystem::create_directory(m_dir / "moved");
    const std::string copy = m_dir / "moved/ledger.nfo";
    // The copy has the same bytes, so it counts as the same infobase. other.nfo is made by
    // mkinfobase below and counts as a different one.
    std::filesystem::copy_file(m_ledger, copy);
    // The target comes first, the link second. A move to link/ledger.nfo must be stored as
    // moved/ledger.nfo.
    std::filesystem::create_directory_symlink(m_dir / "moved", m_dir / "link");
    const std::string other = m_dir / "moved/other.nfo";
    ASSERT_EQ(Run({"mkinfobase", other, "--title", "Other"}, std::string(kNfoPassword) + "\n").exitCode, 0);
    // No file may exist here on the machine that runs the test: one row expects a refusal because
    // it is missing, another expects the same path to be accepted with --not-yet-installed.
    const std::string installed = "/usr/share/doc/tolvane/examples/ledger.nfo";
    const std::string start = std::filesystem::canonical(m_ledger).string();
    // canonical throws for a missing path, so this has to follow the copy.
    const std::string canonicalCopy = std::filesystem::canonical(copy).string();
    // On a refusal the expected path is start, the place the ledger had before. other.nfo is
    // refused even with --not-yet-installed, because that file does exist and holds another
    // infobase.
    const struct {
        const char* label;
        std::vector<std::string> args; // after the file
        std::string input;
        int exitCode;
        std::string path;    // the one path of the infobase afterwards (both licences keep it)
        const char* message; // in standard error on a refusal
    } cases[] = {
        {"to a copy in another folder", {m_ledger, copy}, admin, 0, canonicalCopy, ""},
        {"through a link, kept as the real path", {m_ledger, m_dir / "link/ledger.nfo"}, admin, 0, canonicalCopy, ""},
        {"to a file not yet installed", {m_ledger, installed, "--not-yet-installed"}, admin, 0, installed, ""},
        {"to another infobase", {m_ledger, other}, admin, 1, start, "is another infobase (\"Other\")"},
        {"to another infobase, also when not yet installed is given",
         {m_ledger, other, "--not-yet-installed"},
         admin,
         1,
         start,
         "is another infobase"},
        {"to a folder", {m_ledger, m_dir / "moved"}, admin, 1, start, "is not a file"},
        {"to a missing file", {m_ledger, installed}, admin, 1, start, "does not exist"},
        {"not yet installed, with ..",
         {m_ledger, "/usr/share/doc/../doc/ledger.nfo", "--not-yet-installed"},
         admin,
         1,
         start,
         "without \".\" or \"..\" parts"},
        {"not yet installed, relative",
         {m_ledger, "examples/ledger.nfo", "--not-yet-installed"},
         admin,
         1,
         start,
         "must be absolute"},
        {"not yet installed, a folder",
         {m_ledger, "/usr/share/doc/not-a-folder-here/", "--not-yet-installed"},
         admin,
         1,
         start,
         "trailing"},
        {"from a path no licence includes",
         {other, installed, "--not-yet-installed"},
         admin,
         1,
         start,
         "no licence includes an infobase under that path"},
        {"at level 2", {m_ledger, copy}, std::string(kLevel2) + "\n", 1, start, "not the level-1 password"},
    };
    const std::string bytes = ReadFile(m_lcf);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::ofstream(m_lcf, std::ios::binary | std::ios::trunc) << bytes;
        std::vector<std::string> args = {"infobase", "move", m_lcf};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolResult r = Run(args, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.exitCode != 0) {
            EXPECT_THAT(r.err, HasSubstr(c.message));
            EXPECT_EQ(ReadFile(m_lcf), bytes);
        }
        // Listed after refusals too, which shows that the file can still be read and that the path
        // has not moved.
        const nlohmann::json shown = nlohmann::json::parse(Run({"list", "infobases", m_lcf, "--json"}).out);
        ASSERT_EQ(shown.size(), 1u);
        // Two licences include the ledger but one path is expected, so both must have followed the
        // move.
        EXPECT_EQ(shown[0]["paths"], nlohmann::json({c.path}));
        // The same text for every row: a move changes the path and must leave licences, users and
        // titles alone.
        EXPECT_EQ(Contents(), "Sales[Finance|||] Anna Bo | Ledger\nEmpty[|||] Bo | Ledger\n");
    }
}

TEST_F(LcftoolEntriesTest, UsageErrorsExitWithStatus2AndEachCommandExplainsItself) {
    // Here args is the whole command line, file included, because some rows test a file that is
    // absent or has nothing after it.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } rows[] = {
        {{"licence"}, "second word"},
        {{"licence", "rename", m_lcf, "Sales"}, "Unknown command"},
        {{"licence", "add", m_lcf}, "Too few arguments"},
        {{"licence", "delete", m_lcf, "Sales", "Empty"}, "Too many arguments"},
        {{"licence", "add", m_lcf, "Nord", "--text", "5=x"}, "N=TEXT with N from 1 to 4"},
        {{"licence", "add", m_lcf, "Nord", "--text", "1=a", "--text", "1=b"}, "given twice"},
        {{"licence", "set-text", m_lcf, "Sales"}, "at least one"},
        {{"licence", "delete", m_lcf, "Sales", "--json"}, "Unknown option"},
        {{"list", "names", m_lcf}, "Unknown command"},
        {{"infobase", "move", m_lcf, m_ledger}, "Too few arguments"},
        {{"infobase", "delete", m_lcf, m_ledger, "--not-yet-installed"}, "Unknown option"},
    };
    const std::string bytes = ReadFile(m_lcf);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        // The correct level-1 password is supplied, so a command accepted by mistake, such as
        // licence delete with two names, could go through and show in the byte comparison after
        // the loop.
        ToolResult r = Run(row.args, std::string(kLevel1) + "\n");
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_THAT(r.err, HasSubstr(row.message));
    }
    EXPECT_EQ(ReadFile(m_lcf), bytes);
    // No file is given with these words, so --help has to take effect before the check for too few
    // arguments.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{{"licence", "add"},
                                                                                       {"licence", "set-text"},
                                                                                       {"licence", "delete"},
                                                                                       {"user", "delete"},
                                                                                       {"infobase", "delete"},
                                                                                       {"infobase", "move"},
                                                                                       {"list", "users"}}) {
        ToolResult r = Run({words[0], words[1], "--help"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_THAT(r.out, HasSubstr("Usage: lcftool " + words[0] + " " + words[1] + " FILE"));
    }
    // The first word alone is a usage error in the table above, but with --help it succeeds and
    // prints the usage of the commands under that word.
    ToolResult kind = Run({"licence", "--help"});
    EXPECT_EQ(kind.exitCode, 0);
    EXPECT_THAT(kind.out, HasSubstr("Usage: lcftool licence set-text FILE NAME --text N=TEXT"));
    ToolResult all = Run({"--help"});
    EXPECT_THAT(all.out, HasSubstr("lcftool list licences|users|infobases FILE [--json]"));
}
