// Locale information: names of locales by their 32-bit locale identifiers, and the user's default locale.
#pragma once

#include "wintypes.h"

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

// What GetLocaleInfoA is asked for (LCTYPE); LOCALE_NOUSEROVERRIDE may be ORed in and changes nothing here.
constexpr DWORD LOCALE_SABBREVLANGNAME = 0x0003;  // three-letter abbreviated language name, e.g. "DEU"
constexpr DWORD LOCALE_SISO639LANGNAME = 0x0059;  // ISO 639 language code, e.g. "de"
constexpr DWORD LOCALE_SISO3166CTRYNAME = 0x005A; // ISO 3166 country code, e.g. "DE"
constexpr DWORD LOCALE_NOUSEROVERRIDE = 0x80000000;

// Writes the requested text (NUL-terminated) and returns its size including the NUL. With cchData 0 it
// only returns the needed size. Returns 0 (last error ERROR_INVALID_PARAMETER, or ERROR_INSUFFICIENT_BUFFER
// for a small buffer, which then holds the empty text) for a locale or request it does not know.
int GetLocaleInfoA(LCID Locale, DWORD LCType, char* lpLCData, int cchData);

// The user's locale from the first non-empty of LC_ALL, LC_MESSAGES and LANG ("language_TERRITORY.codeset"):
// a known language and territory give that locale, a known language alone (or with a territory not known for
// it) gives the language with sublanguage 1; "C", "POSIX", unset or unknown give 1033 (English, United States).
LCID GetUserDefaultLCID();
LANGID GetUserDefaultLangID();
