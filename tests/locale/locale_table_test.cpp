/*
 * Looks up every row of the locale table by number and by abbreviation, and checks that unknown
 * input is refused without changing the caller's number.
 */
#include <gtest/gtest.h>
#include <strings.h>

#include <set>
#include <string>

#include "localeloader.h"

TEST(LocaleTable, EveryRowIsWhatThePlatformCallsThatLocaleAndMapsBack) {
    std::set<std::string> codes;
    for (const LocaleCodeEntry& row : s_Locales) {
        char code[4] = "xx";
        EXPECT_TRUE(GetLocaleCode(row.lcid, code, sizeof code)) << row.lcid;
        EXPECT_STREQ(code, row.code) << row.lcid;
        codes.insert(row.code);

        std::string lower = row.code;
        // The shift turns "DEU" into "deu" and is right for capital letters only. The lookup below
        // must therefore ignore case.
        for (char& c : lower)
            c = static_cast<char>(c - 'A' + 'a');
        LCID back = 0;
        EXPECT_TRUE(GetCodeLocale(lower.c_str(), &back)) << lower;
        EXPECT_EQ(back, row.lcid) << lower;
    }
    EXPECT_EQ(codes.size(), kLocaleTableSize) << "every abbreviation occurs once";
    EXPECT_EQ(s_Locales[0].lcid, 1025u);
    EXPECT_STREQ(s_Locales[kLocaleTableSize - 1].code, "UKR");
}

TEST(LocaleTable, UnknownLocalesAndCodesLeaveTheOutputsAlone) {
    // Room for three letters and the NUL; "xx" makes the emptying visible.
    char code[4] = "xx";
    EXPECT_FALSE(GetLocaleCode(0, code, sizeof code));
    EXPECT_STREQ(code, "") << "the text is emptied first";
    EXPECT_FALSE(GetLocaleCode(0xFFFF, code, sizeof code));
    LCID lcid = 4711;
    EXPECT_FALSE(GetCodeLocale("XYZ", &lcid));
    EXPECT_FALSE(GetCodeLocale("DE", &lcid));
    EXPECT_FALSE(GetCodeLocale("???", &lcid));
    EXPECT_EQ(lcid, 4711u);
}
