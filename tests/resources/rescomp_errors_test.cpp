// The resource compiler refuses malformed sources with one clear message naming the file and line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each case writes a small source to test.rc, runs the resource compiler on it through the shell
// and captures what it prints. A refused source has to give exit code 1, output that begins with
// the file, line and "error: ", the expected words somewhere after that, and no out.c. The table
// drives one test. A second one feeds a valid source, so a compiler that refused everything would
// not pass. Both work in a directory of their own that the fixture creates and removes.
struct ErrorCase {
    const char* source;
    int line;
    const char* message; // a part of the message after "error: "
};

class RescompErrors : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps tests that run at the same time in separate processes
        // from sharing test.rc and out.c.
        dir = fs::temp_directory_path() / ("rescomp_errors_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // The file exists but starts with a GIF signature, so the compiler finds it and fails on
        // its content. That keeps this error apart from the one for missing.png.
        std::ofstream(dir / "not_a_picture.png") << "GIF89a, not a PNG";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs rescomp on the source; returns its exit code and what it printed.
    int Compile(const std::string& source, std::string& output) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // test.rc before the compiler reads it.
        std::ofstream(dir / "test.rc") << source;
        // popen captures standard output only, so 2>&1 is needed to catch messages written to
        // standard error. The quotes keep paths with spaces in one piece.
        std::string cmd = std::string("'") + TOLVANE_RESCOMP + "' -I '" + TOLVANE_RES_INCLUDE_DIR + "' -o '" +
                          (dir / "out.c").string() + "' '" + (dir / "test.rc").string() + "' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        output.clear();
        char buf[512];
        while (p && fgets(buf, sizeof buf, p))
            output += buf;
        int status = p ? pclose(p) : -1;
        // A compiler killed by a signal, or one that could not be started, yields -1. A crash is
        // therefore not mistaken for the orderly refusal with code 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
};

TEST_F(RescompErrors, EachFaultIsReportedWithItsLine) {
    const ErrorCase cases[] = {
        {"STRINGTABLE\nBEGIN\n    1 \"abc\nEND\n", 3, "string is not closed"},
        {"STRINGTABLE\nBEGIN\n    IDS_NOPE \"x\"\nEND\n", 3, "unknown name IDS_NOPE"},
        {"STRINGTABLE\nBEGIN\n    1 \"a\"\n    1 \"b\"\nEND\n", 4, "already defined at line 3"},
        {"STRINGTABLE\nBEGIN\n    1 \"\"\nEND\n", 3, "is empty"},
        {"STRINGTABLE\nBEGIN\n    1 \"\xC3\x28\"\nEND\n", 3, "not valid UTF-8"},
        {"STRINGTABLE\nBEGIN\n    70000 \"a\"\nEND\n", 3, "between 1 and 65535"},
        {"STRINGTABLE\nBEGIN\n    1 \"a\\q\"\nEND\n", 3, "unknown escape \\q"},
        {"STRINGTABLE\nBEGIN\n    1 \"a\"\n", 4, "ends before the END"},
        {"1 MENU\nBEGIN\n    MENUITEM \"&Open\" 100\nEND\n", 3, "expected ','"},
        {"1 MENU\nBEGIN\n    POPUP \"&File\"\n    BEGIN\n    END\nEND\n", 3, "has no entries"},
        {"1 MENU\nBEGIN\n    MENUITEM \"A\", 100, BOLD\nEND\n", 3, "unknown menu item option BOLD"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n    CONTROL \"\", 5, \"Edt\", 0, 1, 1, 5, 5\nEND\n", 3,
         "unknown control class \"Edt\""},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n    CONTROL \"\", 5, \"Edit\", 0, 1, 1, 5, 5\n"
         "    CONTROL \"\", 5, \"Edit\", 0, 1, 1, 5, 5\nEND\n",
         4, "control id 5 is used twice"},
        {"1 DIALOG 0, 0, 10\nBEGIN\nEND\n", 2, "expected ',' after the dialog's width"},
        {"1 ACCELERATORS\nBEGIN\n    \"C\", 100, SHIFT\nEND\n", 3, "need VIRTKEY"},
        {"1 ACCELERATORS\nBEGIN\n    \"C\", 100, VIRTKEY\n    \"C\", 101, VIRTKEY\nEND\n", 4, "given twice"},
        {"1 ACCELERATORS\nBEGIN\n    \"c\", 100, VIRTKEY\nEND\n", 3, "upper-case letter or a digit"},
        {"1 TOOLBAR 16, 16\nBEGIN\n    BUTTON 100\nEND\n", 1, "has no BITMAP 1"},
        {"1 BITMAP \"missing.png\"\n", 1, "cannot find the picture \"missing.png\""},
        {"1 BITMAP \"not_a_picture.png\"\n", 1, "is not a PNG picture"},
        {"\n1 SOUND \"x.wav\"\n", 2, "unknown resource type SOUND"},
        {"#ifdef X\n", 1, "unknown directive #ifdef"},
        {"#define A 1\n#define A 2\n", 2, "A is defined again with another value"},
        {"#include \"nowhere.h\"\n", 1, "cannot find the included file"},
        {"/* not closed\nSTRINGTABLE\n", 1, "comment is not closed"},
        {"STRINGTABLE\nBEGIN\n    1 \"a\"\nEND\n;\n", 5, "unexpected character ';'"},
    };
    for (const ErrorCase& c : cases) {
        std::string out;
        EXPECT_EQ(Compile(c.source, out), 1) << c.source;
        std::string where = (dir / "test.rc").string() + ":" + std::to_string(c.line) + ": error: ";
        // rfind with position 0 can match only at the very start, so nothing may be printed before
        // the location.
        EXPECT_EQ(out.rfind(where, 0), 0u) << "expected \"" << where << "\" first, got: " << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << "expected \"" << c.message << "\" in: " << out;
        // The cases share one directory and out.c is not deleted between them, so a file left by
        // one case can make later ones fail here too.
        EXPECT_FALSE(fs::exists(dir / "out.c")) << "a failed compile left its output: " << c.source;
    }
}

TEST_F(RescompErrors, AWellFormedSourceCompilesWithNamesFromTheSharedHeader) {
    std::string out;
    EXPECT_EQ(Compile("#include \"resource.h\"\nSTRINGTABLE\nBEGIN\n    IDS_GUEST_NAME \"Guest\"\nEND\n", out), 0)
        << out;
    EXPECT_TRUE(fs::exists(dir / "out.c"));
}

} // namespace
