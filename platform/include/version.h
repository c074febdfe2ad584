// The version block of an executable or library file: named texts such as the product version, read from
// the file itself without loading it. tolvane_add_version_block() in VersionBlock.cmake builds one into a
// target (an ELF section ".tolvane_version").
#pragma once

#include "wintypes.h"

// The size of the buffer that GetFileVersionInfoA needs for the file's block, 0 when the file has none or
// cannot be read (last error tells which). *lpdwHandle (may be NULL) is set to 0.
DWORD GetFileVersionInfoSizeA(const char* lptstrFilename, DWORD* lpdwHandle);
// Reads the file's block into lpData (dwLen bytes; a smaller buffer holds the part that fits). dwHandle is
// ignored.
BOOL GetFileVersionInfoA(const char* lptstrFilename, DWORD dwHandle, DWORD dwLen, void* lpData);
// Finds a value in a block read by GetFileVersionInfoA. lpSubBlock names it like
// "\\StringFileInfo\\040904b0\\ProductVersion" (without regard to ASCII case); *lplpBuffer then points to the
// NUL-terminated text inside the block and *puLen is its length in bytes without the NUL.
// "\\VarFileInfo\\Translation" gives the language and code page pair (two WORDs, *puLen = 4).
BOOL VerQueryValueA(const void* pBlock, const char* lpSubBlock, void** lplpBuffer, UINT* puLen);
