// lcftool's commands for scripts: passwd, attach, detach and report, run as the real executable, with the
// control file checked through the store afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "assignment_report.h"
#include "lcftool_runner.h"
#include "rmapi.h"
#include "test_env.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Checks lcftool's password changes, its attach and detach commands and its reports. The fixture
// tests run the tool on a temporary control file, put its saved bytes back before each row, and
// inspect the result through the RM_ functions instead of relying on the tool's output. The report
// tests need no fixture: one runs the tool on the bundled sample and compares the CSV with stored
// files, the other calls the report functions in this process with awkward text. As elsewhere, a
// refusal exits with 1 and leaves the file's bytes alone, and a malformed command line exits with
// 2.
constexpr const char kLevel1[] = "admin-pw";
constexpr const char kLevel2[] = "users-pw";
constexpr const char kNfoPassword[] = "nfo-pw";

// Reads control files and the expected CSV files. Binary mode keeps line ends and any byte order
// mark, which are part of the comparison. A missing file reads as empty.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The cast back must match what the caller passed: the address of a std::vector of strings,
// carried in a long.
int CollectName(long context, const char* name) {
    reinterpret_cast<std::vector<std::string>*>(context)->push_back(name);
    return 1;
}

// Adds to the caller's int, which therefore has to start at 0. Returning 1 keeps the iteration
// going, so a licence with two infobases counts as 2.
int CountInfobase(long context, const NFOID*, const char*) {
    ++*reinterpret_cast<int*>(context);
    return 1;
}

// A control file with licence "Sales" (user "Anna", infobase ledger.nfo) and licence "Empty", and a second
// infobase file stock.nfo that no licence includes.
class LcftoolScriptsTest : public ::testing::Test {
protected:
    // stock.nfo is created but left out of content.json, which gives attach an infobase to add and
    // detach one that the licence lacks.
    void SetUp() override {
        ASSERT_EQ(RM_Initialize(RM_INTERFACE_VERSION), 0);
        ASSERT_EQ(Run({"create", m_lcf}, std::string(kLevel1) + "\n" + kLevel2 + "\n").exitCode, 0);
        // mkinfobase reads one line, the infobase's own password. Both files get the same one.
        for (const auto& [path, title] : {std::pair{m_ledger, "Ledger"}, std::pair{m_stock, "Stock"}})
            ASSERT_EQ(Run({"mkinfobase", path, "--title", title}, std::string(kNfoPassword) + "\n").exitCode, 0);
        // The file is closed when this statement ends, before populate opens it.
        std::ofstream(m_dir / "content.json")
            << R"({"licences":[{"name":"Sales","users":["Anna"],"infobases":[{"path":"ledger.nfo","password":")"
            << kNfoPassword << R"("}]},{"name":"Empty"}]})";
        ASSERT_EQ(Run({"populate", m_lcf, m_dir / "content.json"}, std::string(kLevel1) + "\n").exitCode, 0);
    }
    void TearDown() override { RM_Terminate(); }

    // A sanitizer report counts as a crash and can come with an ordinary exit status, so each run
    // is checked here and not only by its status.
    static ToolResult Run(const std::vector<std::string>& args, const std::string& input = "") {
        ToolResult r = RunLcftool(args, input);
        EXPECT_FALSE(r.Crashed()) << r.err;
        return r;
    }

    // Asks the store, not the tool, whether it accepts the password for this level. Each call
    // opens the file afresh and closes it again, so it tests what is on disk and no login carries
    // over to the next call.
    bool LoginWorks(int level, const std::string& password) const {
        HLCF handle = 0;
        EXPECT_EQ(RM_OpenLCFA(m_lcf.c_str(), &handle), 0);
        const bool ok = RM_LCFLoginA(handle, level, password.c_str()) == 0;
        RM_CloseLCF(handle);
        return ok;
    }

    // "Sales" as "users | infobase count".
    std::string Sales() const {
        // Gives "Anna | 1" at the start, and "| 1" once Anna is detached, because the space before
        // the bar belongs to the user's name.
        HLCF handle = 0;
        EXPECT_EQ(RM_OpenLCFA(m_lcf.c_str(), &handle), 0);
        std::vector<std::string> users;
        RM_IterateLicenseUsersA(handle, "Sales", "*", "", 0, 1, CollectName, reinterpret_cast<long>(&users));
        int infobases = 0;
        RM_IterateLicenseInfobasesA(handle, "Sales", 0, 1, CountInfobase, reinterpret_cast<long>(&infobases));
        RM_CloseLCF(handle);
        std::string shown;
        for (const std::string& user : users)
            shown += user + " ";
        return shown + "| " + std::to_string(infobases);
    }

    // Declared first because the three paths below are initialised from it.
    test_env::TempDir m_dir;
    std::string m_lcf = m_dir / "c.lcf";
    std::string m_ledger = m_dir / "ledger.nfo";
    std::string m_stock = m_dir / "stock.nfo";
};

// The level-1 password may change either level, the level-2 password only its own. The tool reads
// the password to log in with, then the new password, then the new password again.
TEST_F(LcftoolScriptsTest, PasswdChangesALevelOnlyWithALoginThatMayChangeIt) {
    // The refused rows fail at different points: at the login, at the repeat (new-pX differs from
    // new-pw in its last letter alone), at an empty new password, and where the line with the
    // repeat is absent.
    struct Case {
        const char* label;
        const char* level;
        std::string input;
        int exitCode;
        const char* message; // in standard error on a refusal
    } cases[] = {
        {"level 1 by itself", "1", "admin-pw\nnew-pw\nnew-pw\n", 0, ""},
        {"level 2 by itself", "2", "users-pw\nnew-pw\nnew-pw\n", 0, ""},
        {"level 2 by level 1", "2", "admin-pw\nnew-pw\nnew-pw\n", 0, ""},
        {"level 1 by level 2", "1", "users-pw\nnew-pw\nnew-pw\n", 1, "not the level-1 password"},
        {"wrong password", "2", "guess\nnew-pw\nnew-pw\n", 1, "neither the level-1 nor the level-2"},
        {"repeat differs", "1", "admin-pw\nnew-pw\nnew-pX\n", 1, "differ"},
        {"empty new password", "2", "users-pw\n\n\n", 1, "empty"},
        {"input ends early", "1", "admin-pw\nnew-pw\n", 1, "password"},
    };
    const std::string start = ReadFile(m_lcf);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Needed because a successful row replaces a password, and later rows log in with the
        // original ones.
        std::ofstream(m_lcf, std::ios::binary | std::ios::trunc) << start;
        ToolResult r = Run({"passwd", m_lcf, "--level", c.level}, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        // Also holds for refusals: the message about a differing repeat must not quote what was
        // typed.
        EXPECT_THAT(r.out + r.err, Not(HasSubstr("new-pw")));
        // Turns the one-digit option text into a number: '2' - '0' is 2.
        const int level = c.level[0] - '0';
        // The password this level had before, which need not be the one used to log in: "level 2
        // by level 1" logs in with admin-pw, while old is users-pw.
        const std::string old = level == 1 ? kLevel1 : kLevel2;
        if (c.exitCode == 0) {
            EXPECT_TRUE(LoginWorks(level, "new-pw"));
            EXPECT_FALSE(LoginWorks(level, old));
            // 3 - level swaps the levels: after a change to level 1 this tries level 2 with
            // kLevel2, and the other way round.
            EXPECT_TRUE(LoginWorks(3 - level, level == 1 ? kLevel2 : kLevel1)) << "the other level is unchanged";
        } else {
            EXPECT_THAT(r.err, HasSubstr(c.message));
            EXPECT_EQ(ReadFile(m_lcf), start);
        }
    }
}

// Level 2 is enough to attach or detach a user, while infobases need level 1. Attaching an
// infobase takes a second input line, the infobase's own password; detaching one does not.
TEST_F(LcftoolScriptsTest, AttachAndDetachChangeOneMembershipOrNothing) {
    const std::string admin = std::string(kLevel1) + "\n";
    const std::string users = std::string(kLevel2) + "\n";
    // Each row begins with the command, then --licence and its name, then --user or --infobase.
    // Keep that order: the checks below take the command from args[0] and the licence from
    // args[2]. The row with "/./" in its path must still find the ledger, so a path need not be
    // spelled as it was stored.
    struct Case {
        const char* label;
        std::vector<std::string> args; // after the file
        std::string input;
        int exitCode;
        std::string sales; // "Sales" afterwards
    } cases[] = {
        {"attach a user at level 2",
         {"attach", "--licence", "Sales", "--user", "Jürgen Weiß"},
         users,
         0,
         "Anna Jürgen Weiß | 1"},
        {"attach an infobase",
         {"attach", "--licence", "Sales", "--infobase", m_stock},
         admin + kNfoPassword + "\n",
         0,
         "Anna | 2"},
        {"attach an infobase at level 2",
         {"attach", "--licence", "Sales", "--infobase", m_stock},
         users + kNfoPassword + "\n",
         1,
         "Anna | 1"},
        {"wrong infobase password",
         {"attach", "--licence", "Sales", "--infobase", m_stock},
         admin + "nope\n",
         1,
         "Anna | 1"},
        {"attach to a missing licence", {"attach", "--licence", "Nowhere", "--user", "Bo"}, admin, 1, "Anna | 1"},
        {"attach an attached user", {"attach", "--licence", "Sales", "--user", "Anna"}, admin, 1, "Anna | 1"},
        {"attach with a wrong password", {"attach", "--licence", "Sales", "--user", "Bo"}, "guess\n", 1, "Anna | 1"},
        {"detach a user at level 2", {"detach", "--licence", "Sales", "--user", "Anna"}, users, 0, "| 1"},
        {"detach an infobase by its path",
         {"detach", "--licence", "Sales", "--infobase", m_ledger},
         admin,
         0,
         "Anna | 0"},
        {"detach an infobase by another spelling of its path",
         {"detach", "--licence", "Sales", "--infobase", m_dir.path() + "/./ledger.nfo"},
         admin,
         0,
         "Anna | 0"},
        {"detach an infobase at level 2",
         {"detach", "--licence", "Sales", "--infobase", m_ledger},
         users,
         1,
         "Anna | 1"},
        {"detach an infobase the licence lacks",
         {"detach", "--licence", "Sales", "--infobase", m_stock},
         admin,
         1,
         "Anna | 1"},
        {"detach a user the licence lacks", {"detach", "--licence", "Sales", "--user", "Bo"}, admin, 1, "Anna | 1"},
    };
    const std::string start = ReadFile(m_lcf);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::ofstream(m_lcf, std::ios::binary | std::ios::trunc) << start;
        std::vector<std::string> args = {c.args[0], m_lcf};
        // The command goes before the file and the rest after it: attach c.lcf --licence Sales
        // --user Anna.
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        ToolResult r = Run(args, c.input);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        // Checked for refusals too, where the expected value is the start state, "Anna | 1".
        EXPECT_EQ(Sales(), c.sales);
        if (c.exitCode != 0) {
            // A refusal has to name both the command and the licence.
            EXPECT_THAT(r.err, HasSubstr("lcftool: Could not " + c.args[0]));
            EXPECT_THAT(r.err, HasSubstr(c.args[2])); // the licence
            EXPECT_EQ(ReadFile(m_lcf), start);
        }
        // Both are checked, since attaching an infobase sends the two passwords in one run.
        EXPECT_THAT(r.out + r.err, Not(HasSubstr(kLevel1)));
        EXPECT_THAT(r.out + r.err, Not(HasSubstr(kNfoPassword)));
    }
}

TEST_F(LcftoolScriptsTest, EveryCommandExplainsItselfAndRefusesBadOptions) {
    for (const char* command :
         {"create", "mkinfobase", "populate", "dump", "check", "passwd", "attach", "detach", "report"}) {
        ToolResult r = Run({command, "--help"});
        EXPECT_EQ(r.exitCode, 0) << command;
        EXPECT_THAT(r.out, StartsWith(std::string("Usage: lcftool ") + command + " FILE")) << command;
    }
    // The rules behind the rows: passwd needs a level of 1 or 2, attach takes a user or an
    // infobase but not both and not neither, detach needs a licence, and report needs a known
    // value for both --by and --format.
    const std::vector<std::vector<std::string>> usageErrors = {
        {"passwd", m_lcf},
        {"passwd", m_lcf, "--level", "3"},
        {"attach", m_lcf, "--licence", "Sales"},
        {"attach", m_lcf, "--licence", "Sales", "--user", "A", "--infobase", m_stock},
        {"detach", m_lcf, "--user", "A"},
        {"report", m_lcf, "--by", "licence"},
        {"report", m_lcf, "--by", "group", "--format", "csv"},
        {"report", m_lcf, "--by", "user", "--format", "xml"},
    };
    for (const auto& args : usageErrors) {
        // No input is given. A password that is missing leads to status 1, so status 2 here shows
        // that the options are judged first.
        ToolResult r = Run(args);
        EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(args);
        EXPECT_THAT(r.err, HasSubstr("Usage: lcftool " + args[0]));
    }
}

// The report of the bundled sample, with the folder and the random identities of its infobases masked.
TEST(LcftoolReport, SampleReportsMatchTheExpectedFiles) {
    const std::string sample = std::string(TOLVANE_BIN_DIR) + "/../examples/sample.lcf";
    // canonical removes the "/../" and any links, giving the form in which the report shows paths.
    const std::string folder = fs::canonical(fs::path(sample).parent_path()).string();
    for (const char* by : {"user", "licence"}) {
        SCOPED_TRACE(by);
        ToolResult r = RunLcftool({"report", sample, "--by", by, "--format", "csv"});
        // exitCode stays -1 when a signal ends the tool, so this catches that too, without the
        // fixture's Run.
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Any run of 32 lowercase hexadecimal digits is taken for an identity. Identities are
        // random, so a stored file cannot contain them.
        std::string masked = std::regex_replace(r.out, std::regex("[0-9a-f]{32}"), "<identity>");
        // Replaces one occurrence per pass and searches again from the start. The loop ends
        // because folder is an absolute path beginning with a slash, and the replacement has no
        // slash.
        for (size_t at; (at = masked.find(folder)) != std::string::npos;)
            masked.replace(at, folder.size(), "<folder>");
        EXPECT_EQ(masked, ReadFile(std::string(TOLVANE_TEST_DATA) + "/data/sample_by_" + by + ".csv"));
    }
}

// A spreadsheet can run a cell that begins with =, +, - or @ as a formula, a browser acts on
// markup, and a terminal acts on control characters. Names and texts from a control file must stay
// plain text in all of these.
TEST(LcftoolReport, CellsAndMarkupFromTheFileCannotTakeEffect) {
    const struct {
        std::string text, cell;
    } cells[] = {
        {"Anna", "\"Anna\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+49 30", "\"'+49 30\""},
        {"-5", "\"'-5\""},
        {"@SUM(A1)", "\"'@SUM(A1)\""},
        {"  =1+1", "\"'  =1+1\""},
        {"\t-2", "\"'\t-2\""},
        {"\xC2\xA0 @x", "\"'\xC2\xA0 @x\""},
        {"\tAnna", "\"'\tAnna\""},
        {"Weiß, Jürgen", "\"Weiß, Jürgen\""},
        {"Berg;Anna", "\"Berg;Anna\""},
        {"two\nlines", "\"two\nlines\""},
        {"a-b", "\"a-b\""},
        {"bell\a and \x1B[31mred", "\"bell\\u0007 and \\u001b[31mred\""},
        {"del\x7F c1\xC2\x9B", "\"del\\u007f c1\\u009b\""},
        {"bad \xFF\xC3 utf-8", "\"bad \xEF\xBF\xBD\xEF\xBF\xBD utf-8\""},
        {"", "\"\""},
    };
    for (const auto& c : cells)
        EXPECT_EQ(report::CsvCell(c.text), c.cell) << c.text;

    report::AssignmentReport data;
    data.file = "<b>x</b>.lcf";
    // One licence with markup in its name, four texts that each need different treatment, and a
    // user whose name looks like a formula.
    data.licences.push_back({"<script>alert(1)</script>", {"a & b", "\"q\"", "'s'", "\x1B]0;x\a\xFF"}, {"=cmd"}, {}});
    // The file name and the licence name are tested in both orders.
    for (auto order : {report::ReportOrder::ByLicence, report::ReportOrder::ByUser}) {
        const std::string html = report::ReportHtml(data, order);
        EXPECT_THAT(html, Not(HasSubstr("<script>")));
        EXPECT_THAT(html, Not(HasSubstr("<b>x")));
        EXPECT_THAT(html, HasSubstr("&lt;b&gt;x&lt;/b&gt;.lcf"));
    }
    const std::string html = report::ReportHtml(data, report::ReportOrder::ByLicence);
    EXPECT_THAT(html, HasSubstr("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_THAT(html, HasSubstr("a &amp; b</td>"));
    EXPECT_THAT(html, HasSubstr("&quot;q&quot;"));
    EXPECT_THAT(html, HasSubstr("&#39;s&#39;"));
    // The last text holds an escape sequence that sets a terminal's title: escape and bell are
    // written out as text, and the stray FF byte becomes the replacement character.
    EXPECT_THAT(html, HasSubstr("\\u001b]0;x\\u0007\xEF\xBF\xBD</td>"));
    const std::string csv = report::ReportCsv(data, report::ReportOrder::ByUser);
    // Starts with the UTF-8 byte order mark and ends each row with CR LF. The user =cmd gets its
    // apostrophe, while the angle brackets stay as they are, since they have no meaning in CSV.
    EXPECT_EQ(csv, "\xEF\xBB\xBF\"User\",\"Licence\"\r\n\"'=cmd\",\"<script>alert(1)</script>\"\r\n");
}

} // namespace
