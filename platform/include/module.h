// Loading shared libraries (modules) and asking for their file names.
#pragma once

#include "wintypes.h"

// Loads a module: a path with a directory part is loaded as it is; a bare name is tried as it is and
// then with the platform's library extension (".so") through the library search path. NULL on failure
// (GetLastError tells why).
HMODULE LoadLibraryA(const char* pszName);
BOOL FreeLibrary(HMODULE hModule);
// The address of an exported symbol of a module, or NULL.
void* GetProcAddress(HMODULE hModule, const char* pszSymbol);
// The full path of a module; NULL means the executable. Returns the length copied (without NUL), 0 on failure.
// A path that does not fit is cut at a character boundary and NUL-terminated; the result is then nSize and
// the last error ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE hModule, char* pszFileName, DWORD nSize);
// NULL gives the executable's own module handle; a name gives an already loaded module (no new reference), or NULL.
HMODULE GetModuleHandleA(const char* pszName);
