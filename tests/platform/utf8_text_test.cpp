// The one reader of UTF-8 sequences over every case of strictness, and what each of its callers makes of
// the case: the store and the help reader refuse a text that is not well-formed, the report and lcftool show
// each byte of it as U+FFFD, a file name pattern's "?" takes each such byte as one character, and a cut at a
// byte limit takes away only a sequence that it would leave unfinished.
#include <gtest/gtest.h>

#include <string>

#include "assignment_report.h"
#include "findfile.h"
#include "help_command.h"
#include "utf8_text.h"

namespace {

const std::string kFffd = "\xEF\xBF\xBD";

struct Utf8Case {
    const char* what;
    std::string bytes;
    size_t length;            // the reader's length of the sequence at the start; 0: not well-formed
    char32_t codePoint;       // its value when well-formed
    size_t characters;        // the characters a file name pattern's "?" takes in it
    std::string shown;        // as the report and lcftool dump show it
    size_t cutBeforeLastByte; // the cut of "a" + bytes + "z" at 1 + bytes.size() - 1 bytes
    size_t cutAfter;          // its cut at 1 + bytes.size(): a sequence that could still end well goes whole
};

const Utf8Case kCases[] = {
    {"ASCII", "A", 1, U'A', 1, "A", 1, 2},
    {"U+0080, the first of two bytes (a C1 control)", "\xC2\x80", 2, 0x80, 1, "\\u0080", 1, 3},
    {"U+07FF, the last of two bytes", "\xDF\xBF", 2, 0x7FF, 1, "\xDF\xBF", 1, 3},
    {"U+0800, the first of three bytes", "\xE0\xA0\x80", 3, 0x800, 1, "\xE0\xA0\x80", 1, 4},
    {"U+D7FF, the last before the surrogates", "\xED\x9F\xBF", 3, 0xD7FF, 1, "\xED\x9F\xBF", 1, 4},
    {"U+E000, the first after the surrogates", "\xEE\x80\x80", 3, 0xE000, 1, "\xEE\x80\x80", 1, 4},
    {"U+FFFF, a noncharacter, is well-formed", "\xEF\xBF\xBF", 3, 0xFFFF, 1, "\xEF\xBF\xBF", 1, 4},
    {"U+10000, the first of four bytes", "\xF0\x90\x80\x80", 4, 0x10000, 1, "\xF0\x90\x80\x80", 1, 5},
    {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF, 1, "\xF4\x8F\xBF\xBF", 1, 5},
    {"an overlong '/' in two bytes", "\xC0\xAF", 0, 0, 2, kFffd + kFffd, 2, 3},
    {"an overlong U+007F in two bytes", "\xC1\xBF", 0, 0, 2, kFffd + kFffd, 2, 3},
    {"an overlong '/' in three bytes", "\xE0\x80\xAF", 0, 0, 3, kFffd + kFffd + kFffd, 3, 4},
    {"an overlong U+FFFF in four bytes", "\xF0\x8F\xBF\xBF", 0, 0, 4, kFffd + kFffd + kFffd + kFffd, 4, 5},
    {"the first surrogate", "\xED\xA0\x80", 0, 0, 3, kFffd + kFffd + kFffd, 3, 4},
    {"the last surrogate", "\xED\xBF\xBF", 0, 0, 3, kFffd + kFffd + kFffd, 3, 4},
    {"U+110000, past the last code point", "\xF4\x90\x80\x80", 0, 0, 4, kFffd + kFffd + kFffd + kFffd, 4, 5},
    {"a lead byte past F4", "\xF5\x80\x80\x80", 0, 0, 4, kFffd + kFffd + kFffd + kFffd, 4, 5},
    {"a byte that is never UTF-8", "\xFF", 0, 0, 1, kFffd, 1, 2},
    {"a continuation byte without its lead", "\x80", 0, 0, 1, kFffd, 1, 2},
    {"two bytes cut after the first", "\xC3", 0, 0, 1, kFffd, 1, 1},
    {"three bytes cut after the second", "\xE2\x82", 0, 0, 2, kFffd + kFffd, 1, 1},
    {"four bytes cut after the third", "\xF0\x9F\x98", 0, 0, 3, kFffd + kFffd + kFffd, 1, 1},
};

} // namespace

TEST(Utf8Text, EveryCallerKeepsItsOwnAnswerToEachCaseOfStrictness) {
    for (const Utf8Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const bool wellFormed = c.length > 0;
        // The reader, at the end of the text and with more text after the case.
        for (const std::string& text : {c.bytes, c.bytes + "z"}) {
            char32_t codePoint = U'?';
            EXPECT_EQ(Utf8SequenceAt(text, codePoint), c.length);
            EXPECT_EQ(codePoint, wellFormed ? c.codePoint : U'?') << "left alone when not well-formed";
        }
        const std::string text = "a" + c.bytes + "z";
        // The store's check of names and texts, and the help reader's check of a command.
        EXPECT_EQ(Utf8IsValid(text), wellFormed && c.length == c.bytes.size());
        EXPECT_EQ(ParseHelpCommand("[Help(\"/h/Help.NFL|TRUE|" + text + "\")]").has_value(), Utf8IsValid(text));
        // The report and lcftool dump.
        EXPECT_EQ(report::ShownText(text), "a" + c.shown + "z");
        // Directory search: "?" is one character, and a byte that starts no well-formed sequence is one.
        const std::string questions(c.characters, '?');
        EXPECT_TRUE(MatchFileNamePattern(("a" + questions + "z").c_str(), text.c_str()));
        EXPECT_FALSE(MatchFileNamePattern(("a" + questions + "?z").c_str(), text.c_str()));
        // A cut at a byte limit.
        EXPECT_EQ(Utf8CutLength(text, c.bytes.size()), c.cutBeforeLastByte);
        EXPECT_EQ(Utf8CutLength(text, 1 + c.bytes.size()), c.cutAfter);
    }
}

TEST(Utf8Text, ACutTakesAwayOnlyWhatWouldBeLeftUnfinished) {
    const std::string euro = "\xE2\x82\xAC", smile = "\xF0\x9F\x98\x80";
    const struct {
        std::string text;
        size_t cap;
        size_t cut;
    } rows[] = {
        {"", 0, 0},
        {"abc", 5, 3},
        {"abc", 0, 0},
        {euro, 2, 0},
        {"a" + euro + "b", 3, 1},
        {"a" + euro + "b", 4, 4},
        {smile + smile, 7, 4},
        {smile + smile, 5, 4},
        {"\xC3\xA4\xC3\xA4\xC3\xA4", 5, 4},
        // A run of continuation bytes belongs to no character: the cut stays where the limit is, instead of
        // stepping back over the run to the start of the text.
        {"A" + std::string(5, '\x80'), 3, 3},
        // An overlong or surrogate start is no sequence that could still end well: its bytes stay.
        {"a\xE0\x80z", 3, 3},
        {"a\xED\xA0z", 3, 3},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Utf8CutLength(r.text, r.cap), r.cut) << r.text.size() << " bytes at " << r.cap;
}
