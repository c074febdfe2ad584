// Directory search: the entries of one directory whose names match a pattern with "?" and "*".
#pragma once

#include "wintypes.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    char cFileName[MAX_PATH]; // the entry's name, without its directory
};

// pszPattern is a path whose last component may hold "?" (exactly one character) and "*" (any run of
// characters, also none); the directory part is taken literally (none means the current directory).
// Matching is case-sensitive, as the file system is; "." and ".." are never reported. Matches come in
// byte order of their names. Returns INVALID_HANDLE_VALUE (last error ERROR_FILE_NOT_FOUND) without a match.
HANDLE FindFirstFileA(const char* pszPattern, WIN32_FIND_DATAA* pFindData);
// FALSE with last error ERROR_NO_MORE_FILES after the last match.
BOOL FindNextFileA(HANDLE hFindFile, WIN32_FIND_DATAA* pFindData);
// Does not change the last error when it succeeds.
BOOL FindClose(HANDLE hFindFile);

// True when name matches pattern by the rules above (exposed for callers that match names themselves).
bool MatchFileNamePattern(const char* pszPattern, const char* pszName);
