// "--help" and "--version" answer on standard output before any window exists; every other command line
// goes on to the program's start.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console_switches.h"

namespace {

struct Answer {
    bool answered = false;
    std::string text;
};

Answer Ask(std::vector<std::string> args) {
    args.insert(args.begin(), "tolvane");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Answer answer;
    std::FILE* out = std::tmpfile();
    EXPECT_NE(out, nullptr);
    if (!out)
        return answer;
    answer.answered = AnswerConsoleSwitch(int(args.size()), argv.data(), out);
    std::rewind(out);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;)
        answer.text.append(buf, n);
    std::fclose(out);
    return answer;
}

TEST(ConsoleSwitches, HelpAndVersionAnswerAndEveryOtherCommandLineStartsTheProgram) {
    // The version and the notice come from this test's own version block.
    const std::string version = "tolvane 9.8.7-test\n© Smith & Jones && Sons\n";
    struct Row {
        std::vector<std::string> args;
        bool answered;
        std::string starts; // what the answer starts with
    } rows[] = {
        {{"--help"}, true, "Usage: tolvane [-lLOCALE] [FILE]\n"},
        {{"-h"}, true, "Usage: tolvane"},
        {{"-l1031", "a.lcf", "--help"}, true, "Usage: tolvane"},
        {{"--version"}, true, version},
        {{"/dde", "--version"}, true, version},
        {{}, false, ""},
        {{"-l1031", "a.lcf"}, false, ""},
        {{"/dde", "a.lcf"}, false, ""},
        {{"/unregister"}, false, ""},
        {{"--", "--help"}, false, ""}, // after "--" it is a file's name
    };
    for (const Row& row : rows) {
        const Answer a = Ask(row.args);
        const std::string label = ::testing::PrintToString(row.args);
        EXPECT_EQ(a.answered, row.answered) << label;
        EXPECT_EQ(a.text.substr(0, row.starts.size()), row.starts) << label;
        if (!row.answered) {
            EXPECT_TRUE(a.text.empty()) << label;
        }
    }
    EXPECT_EQ(Ask({"--version"}).text, version) << "nothing more than the version and the notice";
    const std::string help = Ask({"--help"}).text;
    for (const char* named : {"-lLOCALE", "/dde", "/register", "/unregister", "--version"})
        EXPECT_NE(help.find(named), std::string::npos) << named;
}

} // namespace
