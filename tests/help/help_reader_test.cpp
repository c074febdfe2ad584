// The program and the real reader: the program starts it with the fixed command line when none runs, the
// reader shows the topic asked for in the program's language, a second request reuses the conversation, a
// reader that has gone is started again, and the reader refuses malformed commands. Every reader started here
// is ended by its process id.
#include <gtest/gtest.h>

#include <QTest>

#include "app_session.h"
#include "control_files.h"
#include "helpstate.h"
#include "lcfdoc.h"
#include "mainfrm.h"
#include "nfohelp.h"
#include "reader_doubles.h"
#include "resource.h"

namespace {

struct Language {
    const char* switchArg;
    const char* tree;
    const char* contents;
    const char* editor;
    friend void PrintTo(const Language& l, std::ostream* os) { *os << l.switchArg; }
};

std::string CommandLineOf(pid_t pid) {
    std::string line = test_env::ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    return line;
}

} // namespace

class HelpReaderTest : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override {
        const std::string path = MakeAcmeControlFile(m_session.m_env.dir.path());
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(m_session.Start({GetParam().switchArg, path}));
        m_pMain = m_session.MainFrame();
        RegisterReaderValue(m_reader);
    }
    void TearDown() override {
        for (pid_t pid : m_started)
            EndReader(pid);
        NFOHelpExit();
    }
    // Asks for help and notes the reader that answered.
    pid_t Ask(DWORD dwContext, UINT nCmd = HELP_CONTEXT) {
        m_pMain->WinHelp(dwContext, nCmd);
        const pid_t pid = ReaderPartnerPid();
        if (pid && std::find(m_started.begin(), m_started.end(), pid) == m_started.end())
            m_started.push_back(pid);
        return pid;
    }

    AppSession m_session;
    CMainFrame* m_pMain = nullptr;
    const std::string m_reader = std::string(TOLVANE_BIN_DIR) + "/velmorhelp";
    std::vector<pid_t> m_started;
};

TEST_P(HelpReaderTest, TheProgramStartsTheReaderWhichShowsTheTopicInTheProgramsLanguage) {
    const pid_t first = Ask(HID_BASE_RESOURCE + IDD_LICENSEVIEW);
    ASSERT_GT(first, 0);
    EXPECT_EQ(CommandLineOf(first), m_reader + std::string("\0-VelmorHelp\0-Csoftware\\Velmor\\4\\VelmorHelp\0", 44));
    EXPECT_EQ(ReaderSetting("LastTopic"), GetParam().editor);
    EXPECT_EQ(ReaderSetting("LastInfobase"), std::string(TOLVANE_BIN_DIR) + "/Help.NFL");

    // The second request goes to the same reader over the same conversation.
    const HCONV conversation = s_hConvSys;
    EXPECT_EQ(Ask(0, HELP_FINDER), first);
    EXPECT_EQ(s_hConvSys, conversation);
    EXPECT_EQ(ReaderSetting("LastTopic"), GetParam().contents);

    // A reader that has gone is noticed and started again.
    EndReader(first);
    const pid_t second = Ask(HID_BASE_RESOURCE + IDD_LCFVIEW);
    ASSERT_GT(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(ReaderSetting("LastTopic"), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(Languages, HelpReaderTest,
                         ::testing::Values(Language{"-l1033", "en/tree-view", "en/contents", "en/licence-editor"},
                                           Language{"-l1031", "de/baumansicht", "de/inhalt", "de/lizenzeditor"}),
                         [](const auto& row) { return std::string(row.param.switchArg + 2); });

TEST(HelpReaderCommands, TheReaderRefusesMalformedCommandsAndGoesOnServing) {
    AppSession session; // the environment of the test's own, and a program that starts the reader
    const std::string path = MakeAcmeControlFile(session.m_env.dir.path());
    ASSERT_TRUE(session.Start({path}));
    RegisterReaderValue(std::string(TOLVANE_BIN_DIR) + "/velmorhelp");
    session.MainFrame()->WinHelp(0, HELP_FINDER);
    const pid_t pid = ReaderPartnerPid();
    ASSERT_GT(pid, 0);
    const std::string infobase = std::string(TOLVANE_BIN_DIR) + "/Help.NFL";
    const struct {
        const char* what;
        std::string bytes;
        bool accepted;
    } rows[] = {
        {"a valid command", "[Help(\"" + infobase + "|TRUE|en/copy\")]", true},
        {"a valid command with its NUL", "[Help(\"" + infobase + "|FALSE|en/paste\")]" + std::string(1, '\0'), true},
        {"an unknown topic: the contents", "[Help(\"" + infobase + "|TRUE|en/nothing\")]", true},
        {"a bare name beside the reader", "[Help(\"Help.NFL|TRUE|de/inhalt\")]", true},
        {"no prefix", infobase + "|TRUE|en/copy\")]", false},
        {"no suffix", "[Help(\"" + infobase + "|TRUE|en/copy", false},
        {"one bar only", "[Help(\"" + infobase + "|en/copy\")]", false},
        {"a flag that is neither", "[Help(\"" + infobase + "|YES|en/copy\")]", false},
        {"no infobase", "[Help(\"|TRUE|en/copy\")]", false},
        {"a relative path", "[Help(\"bin/Help.NFL|TRUE|en/copy\")]", false},
        {"a NUL inside", "[Help(\"" + infobase + std::string(1, '\0') + "|TRUE|en/copy\")]", false},
        {"bytes that are not UTF-8", "[Help(\"" + infobase + "|TRUE|en/\xff\xfe\")]", false},
        {"nothing", "", false},
    };
    const std::vector<std::string> expectedTopic = {"en/copy", "en/paste", "en/contents", "de/inhalt"};
    size_t accepted = 0;
    for (const auto& r : rows) {
        const BOOL ok = DdeClientTransaction(reinterpret_cast<const BYTE*>(r.bytes.data()), DWORD(r.bytes.size()),
                                             s_hConvSys, nullptr, CF_TEXT, XTYP_EXECUTE, 5000, nullptr) != nullptr;
        EXPECT_EQ(bool(ok), r.accepted) << r.what;
        if (r.accepted && accepted < expectedTopic.size()) {
            EXPECT_EQ(ReaderSetting("LastTopic"), expectedTopic[accepted++]) << r.what;
        }
    }
    EXPECT_EQ(ReaderPartnerPid(), pid); // still the same reader, still serving
    EndReader(pid);
    NFOHelpExit();
}
