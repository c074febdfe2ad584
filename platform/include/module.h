// Loading shared libraries (modules) and asking for their file names.
#pragma once

#include "wintypes.h"

// Loads a module: a path with a directory part is loaded as it is; a bare name is tried as it is and
// then with the platform's library extension (".so") through the library search path. NULL on failure
// (GetLastError tells why).
HMODULE LoadLibraryA(const char* pszName);
// With LOAD_LIBRARY_AS_DATAFILE, loads a module as data without running anything in it: the file is read
// into memory and its exported data symbols are found through its ELF symbol table; a file holding code,
// relocations to apply, start-up functions or needed libraries is refused (ERROR_BAD_EXE_FORMAT with a
// sentence naming the file). A bare name is looked for in the executable's folder only, never through a
// search path (as it is, then with ".so"). hFile must be NULL. Without the flag it is LoadLibraryA.
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
HMODULE LoadLibraryExA(const char* pszName, HANDLE hFile, DWORD dwFlags);
BOOL FreeLibrary(HMODULE hModule);
// The address of an exported symbol of a module (for a data module, an exported data symbol), or NULL.
void* GetProcAddress(HMODULE hModule, const char* pszSymbol);
// The full path of a module; NULL means the executable. Returns the length copied (without NUL), 0 on failure.
// A path that does not fit is cut at a character boundary and NUL-terminated; the result is then nSize and
// the last error ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE hModule, char* pszFileName, DWORD nSize);
// NULL gives the executable's own module handle; a name gives an already loaded module (no new reference), or NULL.
HMODULE GetModuleHandleA(const char* pszName);
