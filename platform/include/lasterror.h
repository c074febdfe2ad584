// The calling thread's last error code, and the system's text for an error code.
//
// Error codes are the C library's errno values; the few failures that have no errno of their own
// use codes above ERROR_PLATFORM_BASE. A failing call may attach a detail text to the code it sets
// (a dynamic loader message, for example); GetSystemErrorText then gives that text for the code.
#pragma once

#include <cerrno>
#include <cstddef>

#include "wintypes.h"

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = ENOENT;
constexpr DWORD ERROR_ACCESS_DENIED = EACCES;
constexpr DWORD ERROR_INVALID_PARAMETER = EINVAL;
constexpr DWORD ERROR_TIMEOUT = ETIMEDOUT;

constexpr DWORD ERROR_PLATFORM_BASE = 0x20000000;
constexpr DWORD ERROR_MORE_DATA = ERROR_PLATFORM_BASE + 1;               // the caller's buffer is too small
constexpr DWORD ERROR_NO_MORE_FILES = ERROR_PLATFORM_BASE + 2;           // a directory search has no further match
constexpr DWORD ERROR_MOD_NOT_FOUND = ERROR_PLATFORM_BASE + 3;           // a shared library could not be found
constexpr DWORD ERROR_BAD_EXE_FORMAT = ERROR_PLATFORM_BASE + 4;          // a shared library exists but cannot load
constexpr DWORD ERROR_PROC_NOT_FOUND = ERROR_PLATFORM_BASE + 5;          // a library has no such symbol
constexpr DWORD ERROR_INVALID_HANDLE = ERROR_PLATFORM_BASE + 6;          // a handle that is not (or no longer) open
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = ERROR_PLATFORM_BASE + 7;     // a result was cut to fit the buffer
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = ERROR_PLATFORM_BASE + 8; // a file has no version block

DWORD GetLastError();
// Sets the code and forgets any detail text.
void SetLastError(DWORD dwErrCode);
// Sets the code together with a detail text that GetSystemErrorText gives for this code.
void SetLastErrorWithText(DWORD dwErrCode, const char* pszDetail);

// Writes the system's text for an error code (UTF-8, NUL-terminated, cut at a character boundary to fit
// cbBuf) and returns its length in bytes, 0 when cbBuf is 0. When the code is the calling thread's last
// error and that came with a detail text, the detail text is given instead of the generic one.
size_t GetSystemErrorText(DWORD dwCode, char* pszBuf, size_t cbBuf);
