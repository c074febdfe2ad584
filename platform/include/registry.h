// The registry: keys with backslash-separated paths holding named values, stored in INI files.
//
// HKEY_CURRENT_USER lives in $XDG_CONFIG_HOME/Velmor/registry.ini. HKEY_CLASSES_ROOT has a user layer in
// $XDG_CONFIG_HOME/Velmor/classes.ini and read-only system layers in <dir>/Velmor/classes.ini for every
// directory of $XDG_CONFIG_DIRS (/etc/xdg by default); reads look at the user layer first, writes go to it. A
// text value that is the absolute path of a file that no longer exists gives way to the same value of a later
// layer, so that a program moved or removed since the user's layer named it leaves the system's in force.
// Key and value names compare without regard to ASCII case. The default value has the empty name (or NULL).
// Every function returns ERROR_SUCCESS (0) or an error code of lasterror.h; none of them sets the last error.
#pragma once

#include "lasterror.h"
#include "wintypes.h"

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;    // text; stored without its terminating NUL, read back with it
constexpr DWORD REG_DWORD = 4; // a 32-bit number

// Access rights (accepted for the familiar call shape; every key of the user's layer may be read and written).
constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD KEY_WRITE = 0x20006;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key below hKey (a root or an open key); ERROR_FILE_NOT_FOUND when it does not exist.
LONG RegOpenKeyExA(HKEY hKey, const char* lpSubKey, DWORD ulOptions, DWORD samDesired, HKEY* phkResult);
// Opens a key, creating it and its missing parents in the user's layer. lpClass and lpSecurityAttributes are
// ignored; lpdwDisposition (may be NULL) tells whether the key was new.
LONG RegCreateKeyExA(HKEY hKey, const char* lpSubKey, DWORD Reserved, char* lpClass, DWORD dwOptions, DWORD samDesired,
                     void* lpSecurityAttributes, HKEY* phkResult, DWORD* lpdwDisposition);
LONG RegCloseKey(HKEY hKey);

// Reads a value. lpType and lpData may be NULL. *lpcbData is the buffer size in, the value's size out
// (REG_SZ with its NUL). A buffer that is too small gives ERROR_MORE_DATA and the needed size; the buffer
// then holds nothing usable. ERROR_FILE_NOT_FOUND when there is no such value.
LONG RegQueryValueExA(HKEY hKey, const char* lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                      DWORD* lpcbData);
// Writes a value into the user's layer (the file is replaced atomically). REG_SZ data ends at its first NUL
// or after cbData bytes; REG_DWORD needs 4 bytes.
LONG RegSetValueExA(HKEY hKey, const char* lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
// Deletes a key of the user's layer together with its subkeys and values.
LONG RegDeleteTreeA(HKEY hKey, const char* lpSubKey);
