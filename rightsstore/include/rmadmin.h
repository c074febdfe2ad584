// Administration calls of the rights store beside the RM_ interface: making new control files and
// infobase files, opening a control file read-only, reading an infobase entry's path, and checking a file. The store
// owns both formats. Same result and error conventions as the RM_ functions (RM_GetErrorA tells the failure); like
// them, these calls need RM_Initialize first.
#pragma once

#include "rmapi.h"

#ifdef __cplusplus
extern "C" {
#endif

// Makes a new control file (mode 0600) with the passwords of level 1 and level 2; never overwrites. The file
// is written under a temporary name beside it and moved into place whole, so the path never holds a part.
RMAPI int RMX_CreateLCFA(const char* pszPath, const char* pszLevel1Password, const char* pszLevel2Password);

// For tests: called at each stage of RMX_CreateLCFA with "created" (the empty temporary file exists),
// "written" (it holds the whole control file) and "placed" (it is at its path); NULL removes the hook.
typedef void (*RMXCREATEHOOK)(const char* pszStage);
RMAPI void RMX_SetCreateHook(RMXCREATEHOOK pfnHook);

// Makes a new infobase file (mode 0600, never over an existing file) with a fresh random identity, its title
// (1..135 bytes of UTF-8 without control characters) and its password (not empty), kept only as a verifier.
RMAPI int RMX_CreateInfobaseFileA(const char* pszPath, const char* pszTitle, const char* pszPassword);

// The path under which a licence includes an infobase (absolute), with its NUL into a buffer of cbPath bytes;
// RM_E_ARGUMENT when the buffer is too small.
RMAPI int RMX_GetInfobasePathA(HLCF hLCF, const char* pszLicense, const NFOID* pId, char* pszPath, size_t cbPath);

// Moves every inclusion of the infobase file stored under pszOldPath (the path exactly as RMX_GetInfobasePathA
// gives it) to pszNewPath, in every licence, as one change: for when infobase files move to another folder.
// Needs a login that may change infobases. pszNewPath must name an existing infobase file of the same identity
// as the moved entries (it is stored as its canonical path, as RM_AddInfobaseA stores it), unless dwFlags has
// RMX_MOVE_NOT_YET_PLACED: then pszNewPath may not exist yet (packaging a control file whose infobase files are
// installed later), and must be an absolute path without "." or ".." parts, empty parts or a trailing "/".
// RM_E_NOTFOUND when no entry has pszOldPath; RM_E_ARGUMENT when the new file is another infobase.
#define RMX_MOVE_NOT_YET_PLACED 0x1u
RMAPI int RMX_MoveInfobasePathA(HLCF hLCF, const char* pszOldPath, const char* pszNewPath, uint32_t dwFlags);

// Sets the password of level nMode (1 or 2) without asking for its current one: an administrator's reset.
// Needs a login at level 1; the new password must not be empty. Committed like every other change.
RMAPI int RMX_ResetLCFPasswordA(HLCF hLCF, int nMode, const char* pszNew);

// A number that changes whenever another connection (another program, or another handle in this one) has
// committed a change to the file since the last call; it never changes for this handle's own changes.
RMAPI int RMX_GetLCFDataVersion(HLCF hLCF, uint32_t* pdwVersion);

// Reads many walks of a control file in one read transaction, from RMX_BeginReadLCF to the matching
// RMX_EndReadLCF (pairs may nest): the file's shared lock is taken once instead of once per walk, and every
// walk sees the file as it was when the transaction began. The store renews the transaction when it has
// been open for a quarter of a second, so that another program's commit is not kept waiting, and ends it
// when a walk fails, so that a caller may show the error without holding the file; the next walk takes it
// again. Changes are unaffected: their own transaction replaces it. RMX_EndReadLCF without a begin is
// RM_E_ARGUMENT.
RMAPI int RMX_BeginReadLCF(HLCF hLCF);
RMAPI int RMX_EndReadLCF(HLCF hLCF);

// Every licence's users or infobases, read by RMX_IterateLicenseMembersA in one walk of the file (a whole
// tree's worth of the per-licence walks). The licences come in the order of RM_IterateLicensesA, each
// licence's members in the order of RM_IterateLicenseUsersA or RM_IterateLicenseInfobasesA. A member that
// several licences include is one entry, listed once; the licences refer to their members by entry.
typedef struct tagRMXLICENSEMEMBERSA {
    uint32_t nLicenses;
    const char* const* ppszLicenses; // the licences' names
    // nLicenses + 1 places: the members of licence k are pMembers[pFirst[k]] up to, without,
    // pMembers[pFirst[k + 1]].
    const uint32_t* pFirst;
    const uint32_t* pMembers; // each an entry below
    uint32_t nEntries;
    const char* const* ppszEntries; // users: the names; infobases: the titles
    const NFOID* pIds;              // infobases: the identities, nEntries of them; NULL for users
} RMXLICENSEMEMBERSA;
#define RMX_MEMBERS_INFOBASES 1
#define RMX_MEMBERS_USERS 2
// Called once with the whole reading, which stays valid during the call; the callback may call the store.
typedef void (*RMXMEMBERSPROC)(long lContext, const RMXLICENSEMEMBERSA* pMembers);
// Reads every licence's members of one kind (RMX_MEMBERS_USERS or RMX_MEMBERS_INFOBASES) inside the reading
// RMX_BeginReadLCF began, if any, and calls pfn once; RM_NONE (and no call) when the file holds no licence.
// A licence without members of the kind is listed with none. A failure reports no rows.
RMAPI int RMX_IterateLicenseMembersA(HLCF hLCF, int nMembers, RMXMEMBERSPROC pfn, long lContext);

// Opens an existing control file for reading only, as RM_OpenLCFA does otherwise: every change is refused
// with RM_E_ACCESS, and the file is never written, except that a transaction a dead program left behind is
// rolled back (as any reader does). Close it with RM_CloseLCF.
RMAPI int RMX_OpenLCFReadOnlyA(const char* pszPath, HLCF* phLCF);

// The longest infobase path a licence keeps, in bytes (without the NUL). RMX_GetInfobasePathA never needs a
// larger buffer than RMX_INFOBASE_PATH_MAX + 1.
#define RMX_INFOBASE_PATH_MAX 4095

// Checks a control file, read-only: SQLite integrity, every rule the store's reading applies to what is stored
// and the store's own rules for names and verifiers. 0 when sound; otherwise the error of opening it, or
// RM_E_FORMAT with a text listing what is wrong.
RMAPI int RMX_CheckLCFA(const char* pszPath);

// The language of the store's texts (RM_GetErrorA): a locale identifier, as the program's resource library has
// it (1031 German; any other language gives English). May be called at any time, also before RM_Initialize.
RMAPI int RMX_SetLanguage(uint32_t dwLocale);

#ifdef __cplusplus
}
#endif
