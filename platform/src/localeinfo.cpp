/*
 * Answers locale queries from a fixed table and derives the user's default locale from the
 * environment. GetLocaleInfoA looks its row up through FindRow, which replaces the default
 * identifiers by GetUserDefaultLangID. That goes through GetUserDefaultLCID to
 * LocaleFromPosixName, which searches the same table by language and country. Nothing is cached,
 * so a changed environment variable shows in the next call.
 */
#include "localeinfo.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "lasterror.h"
#include "text_copy.h"

namespace {

struct LocaleRow {
    LCID lcid;
    const char* abbrev;   // the abbreviated language name
    const char* language; // ISO 639
    const char* country;  // ISO 3166 (or the UN region number where there is no country)
    bool posixDefault;    // chosen for its language_TERRITORY name when several rows share it
};

// clang-format off
const LocaleRow kLocales[] = {
    {1025, "ARA", "ar", "SA", true}, {2049, "ARI", "ar", "IQ", true}, {3073, "ARE", "ar", "EG", true},
    {4097, "ARL", "ar", "LY", true}, {5121, "ARG", "ar", "DZ", true}, {6145, "ARM", "ar", "MA", true},
    {7169, "ART", "ar", "TN", true}, {8193, "ARO", "ar", "OM", true}, {9217, "ARY", "ar", "YE", true},
    {10241, "ARQ", "ar", "SY", true}, {1078, "AFK", "af", "ZA", true}, {1052, "SQI", "sq", "AL", true},
    {1069, "EUQ", "eu", "ES", true}, {1026, "BGR", "bg", "BG", true}, {1059, "BEL", "be", "BY", true},
    {1027, "CAT", "ca", "ES", true}, {1050, "HRV", "hr", "HR", true}, {1029, "CSY", "cs", "CZ", true},
    {1030, "DAN", "da", "DK", true}, {1043, "NLD", "nl", "NL", true}, {2067, "NLB", "nl", "BE", true},
    {1033, "ENU", "en", "US", true}, {2057, "ENG", "en", "GB", true}, {3081, "ENA", "en", "AU", true},
    {4105, "ENC", "en", "CA", true}, {5129, "ENZ", "en", "NZ", true}, {6153, "ENI", "en", "IE", true},
    {7177, "ENS", "en", "ZA", true}, {8201, "ENJ", "en", "JM", true}, {9225, "ENB", "en", "029", true},
    {1061, "ETI", "et", "EE", true}, {1080, "FOS", "fo", "FO", true}, {1065, "FAR", "fa", "IR", true},
    {1035, "FIN", "fi", "FI", true}, {1036, "FRA", "fr", "FR", true}, {2060, "FRB", "fr", "BE", true},
    {3084, "FRC", "fr", "CA", true}, {4108, "FRS", "fr", "CH", true}, {5132, "FRL", "fr", "LU", true},
    {1031, "DEU", "de", "DE", true}, {2055, "DES", "de", "CH", true}, {3079, "DEA", "de", "AT", true},
    {4103, "DEL", "de", "LU", true}, {5127, "DEC", "de", "LI", true}, {1032, "ELL", "el", "GR", true},
    {1037, "HEB", "he", "IL", true}, {1038, "HUN", "hu", "HU", true}, {1039, "ISL", "is", "IS", true},
    {1057, "IND", "id", "ID", true}, {1040, "ITA", "it", "IT", true}, {2064, "ITS", "it", "CH", true},
    {1041, "JPN", "ja", "JP", true}, {1062, "LVI", "lv", "LV", true}, {1063, "LTH", "lt", "LT", true},
    {1044, "NOR", "nb", "NO", true}, {2068, "NON", "nn", "NO", true}, {1045, "PLK", "pl", "PL", true},
    {2070, "PTG", "pt", "PT", true}, {1046, "PTB", "pt", "BR", true}, {1048, "ROM", "ro", "RO", true},
    {1049, "RUS", "ru", "RU", true}, {1051, "SKY", "sk", "SK", true}, {1060, "SLV", "sl", "SI", true},
    // Spanish of Spain has two identifiers (traditional and modern sort); the modern one is the usual.
    {1034, "ESP", "es", "ES", false}, {2058, "ESM", "es", "MX", true}, {3082, "ESN", "es", "ES", true},
    {4106, "ESG", "es", "GT", true}, {5130, "ESC", "es", "CR", true}, {6154, "ESA", "es", "PA", true},
    {7178, "ESD", "es", "DO", true}, {8202, "ESV", "es", "VE", true}, {9226, "ESO", "es", "CO", true},
    {10250, "ESB", "es", "PE", true}, {11274, "ESE", "es", "AR", true}, {12298, "ESH", "es", "EC", true},
    {13322, "ESI", "es", "CL", true}, {14346, "ESU", "es", "UY", true}, {1053, "SVE", "sv", "SE", true},
    {1055, "TRK", "tr", "TR", true}, {1058, "UKR", "uk", "UA", true},
    {2052, "CHS", "zh", "CN", true}, {1028, "CHT", "zh", "TW", true}, {1042, "KOR", "ko", "KR", true},
    {1054, "THA", "th", "TH", true}, {1066, "VIT", "vi", "VN", true}, {1081, "HIN", "hi", "IN", true},
};
// clang-format on

// Older or alternative POSIX language codes for languages of the table.
struct LanguageAlias {
    const char* alias;
    const char* language;
};
// Applied before the table search, so "no_NO" is looked up as "nb" with "NO" and gives 1044.
const LanguageAlias kLanguageAliases[] = {{"no", "nb"}, {"iw", "he"}, {"in", "id"}};

// Compares language identifiers only, so sort bits in the LCID do not matter. User and system
// default are treated alike: both become the language found in the environment. Null means that
// the table has no such row.
const LocaleRow* FindRow(LCID lcid) {
    LANGID lang = LANGIDFROMLCID(lcid);
    if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lang == 0x0400 || lang == 0x0800)
        lang = GetUserDefaultLangID();
    for (const LocaleRow& row : kLocales)
        if (row.lcid == lang)
            return &row;
    return nullptr;
}

// Changes ASCII letters only, whatever the C locale, so that language codes compare the same
// everywhere.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

} // namespace

// Returns the length including the terminator, or 0 with the last error set. With cchData 0 it
// only reports the size needed: "DEU" gives 4, and a buffer of 3 fails with
// ERROR_INSUFFICIENT_BUFFER.
int GetLocaleInfoA(LCID Locale, DWORD LCType, char* lpLCData, int cchData) {
    const LocaleRow* row = FindRow(Locale);
    const char* text = nullptr;
    if (row) {
        // The table is the only source, with no user overrides to skip, so the flag is masked out
        // to let the plain type match.
        switch (LCType & ~LOCALE_NOUSEROVERRIDE) {
        case LOCALE_SABBREVLANGNAME:
            text = row->abbrev;
            break;
        case LOCALE_SISO639LANGNAME:
            text = row->language;
            break;
        case LOCALE_SISO3166CTRYNAME:
            text = row->country;
            break;
        default:
            break;
        }
    }
    // Done before the checks, so that a failing call leaves an empty string rather than old
    // contents.
    if (lpLCData && cchData > 0)
        lpLCData[0] = '\0';
    // An unknown locale, an unsupported type and a negative size all end here.
    if (text == nullptr || cchData < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int need = static_cast<int>(std::strlen(text)) + 1;
    // Must come before the null check, because a size query may pass a null buffer.
    if (cchData == 0)
        return need;
    if (lpLCData == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (cchData < need) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpLCData, text, static_cast<size_t>(need));
    return need;
}

namespace {
// The locale for a POSIX locale name ("language_TERRITORY.codeset"), 0 when the language is not known.
LCID LocaleFromPosixName(const char* pszName) {
    if (pszName == nullptr)
        return 0;
    std::string name = pszName;
    // "de_DE.UTF-8@euro" becomes "de_DE"; a name with neither mark stays whole, as substr accepts
    // npos as length.
    name = name.substr(0, name.find_first_of(".@")); // drop codeset and modifier
    size_t sep = name.find_first_of("_-");
    std::string language = Lower(name.substr(0, sep));
    // Without a territory the country stays empty. No row has an empty country, so such a name
    // takes the fallback below the loop.
    std::string country = sep == std::string::npos ? std::string() : Upper(name.substr(sep + 1));
    for (const LanguageAlias& a : kLanguageAliases)
        if (language == a.alias)
            language = a.language;
    if (language.empty())
        return 0;
    // Remembers that the language is known, in case no row matches the territory too.
    const LocaleRow* anyOfLanguage = nullptr;
    for (const LocaleRow& row : kLocales) {
        if (language != row.language)
            continue;
        if (!anyOfLanguage)
            anyOfLanguage = &row;
        // "es_ES" fits both 1034 and 3082; the flag passes over the first, so the result is 3082.
        if (row.posixDefault && country == row.country)
            return row.lcid;
    }
    if (!anyOfLanguage)
        return 0;
    // An unknown or absent territory gives the language's first sublanguage, whichever row was met
    // first. For "pt" that row is 2070 with primary language 22, and 22 + 1 * 1024 gives 1046.
    return MAKELANGID(PRIMARYLANGID(static_cast<LANGID>(anyOfLanguage->lcid)), 1);
}
} // namespace

LCID GetUserDefaultLCID() {
    // This is the POSIX order of precedence; an empty variable counts as unset.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v == nullptr || *v == '\0')
            continue;
        // The first variable that is set decides, even when its language is unknown. With LC_ALL=C
        // and LANG=de_DE the result is 1033, not German, because LANG is not looked at.
        LCID lcid = LocaleFromPosixName(v);
        return lcid ? lcid : 1033;
    }
    return 1033;
}

LANGID GetUserDefaultLangID() {
    return LANGIDFROMLCID(GetUserDefaultLCID());
}
