// Choosing the user-interface language and loading its resource library, a file named from a pattern such as
// "Qvr%s%s" (QvrENU4.dll, QvrDEU4.dll, ...) in the directory of the executable.
#pragma once

#include <cstddef>

#include "wintypes.h"

// One row of the locale table: a locale identifier and its three-letter abbreviated language name.
struct LocaleCodeEntry {
    LCID lcid;
    const char* code;
};
constexpr size_t kLocaleTableSize = 80;
extern const LocaleCodeEntry s_Locales[kLocaleTableSize];

// Loads the resource library of the first language that has one, trying in turn: the preset *pLocale (when
// not 0), the "-l<number>" switch of pszCmdLine, the default value of the key pszRegKey under the current
// user, the user's default locale (then its primary language with sublanguage 1), English (1033), and the
// first library that a directory search finds. *pLocale (may be NULL) is left holding the locale stored last.
// On failure returns NULL and, when pszError is given, writes the failure message naming the path last tried
// and the system's text for the last error (cut to cbError bytes at a character boundary).
HMODULE Locale_LoadResourceDLL(HINSTANCE hInstance, const char* pszCmdLine, const char* pszRegKey,
                               const char* pszPattern, LCID* pLocale, char* pszError, size_t cbError);

// The caller's check of a library that loaded: TRUE when it is fit to be used; otherwise FALSE and a short
// reason in pszWhy (cbWhy bytes), such as "its resource table is damaged". A library the check refuses is
// passed over like a missing one, so the next language is tried; NULL (the start) checks nothing.
typedef BOOL (*LOCALELIBRARYCHECK)(HMODULE hLibrary, char* pszWhy, size_t cbWhy);
void Locale_SetLibraryCheck(LOCALELIBRARYCHECK pfnCheck);

// The loader's failure message for a library and a reason, as Locale_LoadResourceDLL writes it (cut to
// cbError bytes at a character boundary).
void Locale_FormatLoadFailure(const char* pszPath, const char* pszWhy, char* pszError, size_t cbError);

// Tries one locale: builds the library's full path beside the module hInstance into pszPath (cbPath bytes)
// and loads it as data (LoadLibraryExA with LOAD_LIBRARY_AS_DATAFILE: nothing in it runs), else loads its
// bare name the same way from the executable's folder, never through a search path. NULL (and pszPath
// untouched) when the locale has no abbreviated name.
HMODULE LoadLocaleDLL(HINSTANCE hInstance, LCID lcid, const char* pszPattern, char* pszPath, size_t cbPath);

// Writes the directory of hModule's file plus pszName "." pszExt into pszPath (cbPath bytes). FALSE (and the
// empty text) when the module's name cannot be read or the result does not fit.
BOOL BuildModuleRelativeFileName(HMODULE hModule, const char* pszName, const char* pszExt, char* pszPath,
                                 size_t cbPath);

// The locale's abbreviated language name (the value without user overrides) into pszCode (cchCode bytes,
// emptied first); TRUE when it is not empty.
BOOL GetLocaleCode(LCID lcid, char* pszCode, int cchCode);
// The locale of an abbreviation (ignoring case) from s_Locales: TRUE and *pLocale set on the first match,
// FALSE and *pLocale untouched otherwise.
BOOL GetCodeLocale(const char* pszCode, LCID* pLocale);
