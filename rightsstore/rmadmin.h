// Administration calls of the rights store beside the RM_ interface: making new control files and
// infobase files, reading an infobase entry's path, and checking a file. The store owns both formats.
// Same result and error conventions as the RM_ functions (RM_GetErrorA tells the failure).
#pragma once

#include "rmapi.h"

#ifdef __cplusplus
extern "C" {
#endif

// Makes a new control file (mode 0600) with the passwords of level 1 and level 2; never overwrites.
RMAPI int RMX_CreateLCFA(const char* pszPath, const char* pszLevel1Password, const char* pszLevel2Password);

// Makes a new infobase file with a fresh random identity, its title and password (not empty).
RMAPI int RMX_CreateInfobaseFileA(const char* pszPath, const char* pszTitle, const char* pszPassword);

// The path under which a licence includes an infobase, into a buffer of cbPath bytes.
RMAPI int RMX_GetInfobasePathA(HLCF hLCF, const char* pszLicense, const NFOID* pId, char* pszPath, size_t cbPath);

// Checks a control file: SQLite integrity and the store's own invariants. 0 when sound.
RMAPI int RMX_CheckLCFA(const char* pszPath);

#ifdef __cplusplus
}
#endif
