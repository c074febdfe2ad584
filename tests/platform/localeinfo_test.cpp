/*
 * Checks what the locale functions return for fixed locale numbers and for the user's default.
 * Abbrev wraps GetLocaleInfoA with a chosen buffer size and turns a failure into a text the tables
 * can compare. The default is tested by setting LC_ALL, LC_MESSAGES and LANG anew for each row, so
 * those checks work on the process environment.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "localeinfo.h"
#include "test_env.h"

using test_env::ScopedEnv;

namespace {

std::string Abbrev(LCID lcid, int cap = 16) {
    std::string buf(static_cast<size_t>(cap), 'x');
    int n = GetLocaleInfoA(lcid, LOCALE_SABBREVLANGNAME | LOCALE_NOUSEROVERRIDE, buf.data(), cap);
    // The buffer starts full of x, so a NUL in front proves that the failing call emptied it;
    // otherwise the marker text makes the comparison fail.
    if (n == 0)
        return cap > 0 && buf[0] == '\0' ? "" : "<not emptied>";
    EXPECT_EQ(static_cast<size_t>(n), std::strlen(buf.c_str()) + 1);
    return buf.c_str();
}

} // namespace

TEST(LocaleInfo, NamesLocalesAndGivesNothingForUnknownOnes) {
    // 0x10407 is 0x0407 with a sort order above the low 16 bits, and is still German. 0x0407 | (9
    // << 10) gives 0x2407, a German sublanguage 9 that is unknown.
    struct Row {
        LCID lcid;
        const char* abbrev;
    } rows[] = {{1033, "ENU"},  {1031, "DEU"}, {2055, "DES"},    {3082, "ESN"}, {1034, "ESP"},
                {14346, "ESU"}, {1058, "UKR"}, {0x10407, "DEU"}, {0, ""},       {0x0407 | (9 << 10), ""}};
    for (const Row& r : rows)
        EXPECT_EQ(Abbrev(r.lcid), r.abbrev) << r.lcid;
    EXPECT_EQ(Abbrev(1031, 4), "DEU") << "three letters and the NUL fit into 4";
    EXPECT_EQ(Abbrev(1031, 3), "") << "a buffer that is too small holds the empty text";
    // With a size of 0 the needed size comes back, NUL included: 3 + 1 = 4.
    EXPECT_EQ(GetLocaleInfoA(1031, LOCALE_SABBREVLANGNAME, nullptr, 0), 4);

    char iso[8];
    ASSERT_GT(GetLocaleInfoA(2055, LOCALE_SISO639LANGNAME, iso, sizeof iso), 0);
    EXPECT_STREQ(iso, "de");
    ASSERT_GT(GetLocaleInfoA(2055, LOCALE_SISO3166CTRYNAME, iso, sizeof iso), 0);
    EXPECT_STREQ(iso, "CH");
}

TEST(LocaleInfo, UserDefaultComesFromTheFirstSetLocaleVariable) {
    // An empty LC_ALL counts as unset, so in the fourth row fr_CA from LC_MESSAGES wins over LANG.
    // An unknown language falls back to 1033.
    struct Row {
        std::optional<std::string> lcAll, lcMessages, lang;
        LCID expected;
    } rows[] = {
        {std::nullopt, std::nullopt, "de_CH.UTF-8", 2055},
        {std::nullopt, std::nullopt, "de_DE.UTF-8", 1031},
        {"en_GB.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", 2057},
        {"", "fr_CA.UTF-8", "de_DE.UTF-8", 3084},
        {std::nullopt, std::nullopt, "de", 1031},
        {std::nullopt, std::nullopt, "de_BE.UTF-8", 1031}, // a territory the table does not have for German
        {std::nullopt, std::nullopt, "es_ES.UTF-8@euro", 3082},
        {std::nullopt, std::nullopt, "nb_NO.UTF-8", 1044},
        {std::nullopt, std::nullopt, "no_NO", 1044},
        {std::nullopt, std::nullopt, "C", 1033},
        {std::nullopt, std::nullopt, "POSIX", 1033},
        {std::nullopt, std::nullopt, "C.UTF-8", 1033},
        {std::nullopt, std::nullopt, "xx_YY.UTF-8", 1033},
        {std::nullopt, std::nullopt, std::nullopt, 1033},
    };
    for (const Row& r : rows) {
        ScopedEnv all("LC_ALL", r.lcAll), messages("LC_MESSAGES", r.lcMessages), lang("LANG", r.lang);
        EXPECT_EQ(GetUserDefaultLCID(), r.expected) << r.lang.value_or("(unset)");
        EXPECT_EQ(GetUserDefaultLangID(), static_cast<LANGID>(r.expected));
    }
}
