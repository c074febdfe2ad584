/*
 * Checks file enumeration against a temporary directory with known contents, and the pattern
 * matcher by itself. FindAll drives one search from FindFirstFileA through FindNextFileA to
 * FindClose and collects the names, so the first test can compare whole lists, order included. The
 * second test calls MatchFileNamePattern directly, which lets it try names such as the empty one
 * without creating files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "findfile.h"
#include "lasterror.h"
#include "test_env.h"

namespace {

std::vector<std::string> FindAll(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern.c_str(), &fd);
    // With no first match there is no handle to close, and the list stays empty.
    if (h == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileA has already filled fd with the first match, so the name is stored before the
    // next one is asked for.
    do
        names.push_back(fd.cFileName);
    while (FindNextFileA(h, &fd));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES) << "a successful close keeps the last error";
    return names;
}

} // namespace

TEST(FindFile, ReportsMatchesOfQuestionMarkAndStarInNameOrder) {
    test_env::TempDir dir;
    for (const char* name : {"QvrENU4.dll", "QvrDEU4.dll", "QvrEN4.dll", "QvrDEUX4.dll", "qvrFRA4.dll",
                             "Qvr\xE2\x82\xAC"
                             "AB4.dll",
                             "QvrFRA4.DLL", "notes.txt"})
        test_env::WriteFile(dir / name, "x");
    std::filesystem::create_directory(dir / "sub.dll");

    using V = std::vector<std::string>;
    struct Row {
        const char* pattern;
        V expected;
    } rows[] = {
        {"Qvr???4.dll", V{"QvrDEU4.dll", "QvrENU4.dll",
                          "Qvr\xE2\x82\xAC"
                          "AB4.dll"}},
        {"Qvr*4.dll", V{"QvrDEU4.dll", "QvrDEUX4.dll", "QvrEN4.dll", "QvrENU4.dll",
                        "Qvr\xE2\x82\xAC"
                        "AB4.dll"}},
        {"*.dll", V{"QvrDEU4.dll", "QvrDEUX4.dll", "QvrEN4.dll", "QvrENU4.dll",
                    "Qvr\xE2\x82\xAC"
                    "AB4.dll",
                    "qvrFRA4.dll", "sub.dll"}},
        {"*s*.*t", V{"notes.txt"}},
        {"notes.txt", V{"notes.txt"}},
        {"*.DLL", V{"QvrFRA4.DLL"}},
        {"Qvr????4.dll", V{"QvrDEUX4.dll"}},
        {"nothing*", V{}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FindAll(dir / r.pattern), r.expected) << r.pattern;
    // Eight files and the directory sub.dll make nine.
    EXPECT_EQ(FindAll(dir / "*").size(), 9u) << "'.' and '..' are not reported";

    WIN32_FIND_DATAA fd;
    EXPECT_EQ(FindFirstFileA((dir / "nothing*").c_str(), &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA((dir / "missing/*").c_str(), &fd), INVALID_HANDLE_VALUE);
    HANDLE h = FindFirstFileA((dir / "sub.dll").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
}

TEST(FindFile, PatternMatchingBacktracksOverStars) {
    // In a*b*c against abcbc the second star must grow to cb, because leaving it empty would leave
    // bc over. Brackets and backslashes are plain text.
    struct Row {
        const char* pattern;
        const char* name;
        bool match;
    } rows[] = {
        {"*a*b", "xaxxb", true}, {"a*b*c", "abcbc", true}, {"a*b*c", "abcb", false},  {"*", "", true},
        {"?", "", false},        {"?", "\xC3\xA9", true},  {"??", "\xC3\xA9", false}, {"*.dll", "x.dll.bak", false},
        {"**x", "abx", true},    {"a?c", "abc", true},     {"a?c", "ac", false},      {"a??z", "a\xC3\xA9z", false},
        {"[a]", "[a]", true},    {"[a]", "a", false},      {"a\\b", "a\\b", true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MatchFileNamePattern(r.pattern, r.name), r.match) << r.pattern << " " << r.name;
}
