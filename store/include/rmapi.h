// The rights store interface: every access to a licence control file goes through these functions.
// Texts are bytes in the system code page (UTF-8). Every function returns 0 for success, otherwise an
// error code; RM_GetErrorA then gives the text of that failure.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(RIGHTSSTORE_BUILD)
#define RMAPI __attribute__((visibility("default")))
#else
#define RMAPI
#endif

// The interface version RM_Initialize expects.
#define RM_INTERFACE_VERSION 9

// Results. 0 and RM_NONE (an enumeration found no entry) are the only results callers rely on.
#define RM_OK 0
#define RM_NONE 2
#define RM_E_NOTINIT 10  // the store was not initialised
#define RM_E_ARGUMENT 11 // a missing or malformed argument (name too long, bad record, ...)
#define RM_E_IO 12       // the file could not be read or written
#define RM_E_FORMAT 13   // the file is not a control file or infobase file, or is damaged
#define RM_E_ACCESS 14   // the login does not allow the change
#define RM_E_BUSY 15     // the file is being changed by another program
#define RM_E_NOTFOUND 16 // no such licence, user, infobase or handle
#define RM_E_EXISTS 17   // the licence or membership exists already
#define RM_E_PASSWORD 18 // a password was wrong
#define RM_E_VERSION 19  // an interface or file format version we do not implement
#define RM_E_INTERNAL 20 // anything else (out of memory, an unexpected database error)
#define RM_E_LOST 21     // the changes not yet committed are lost: the file could not be written

// Opaque handle of an open control file; 0 is none.
typedef uint32_t HLCF;

// An infobase's identity: equal when all four words are equal.
typedef struct tagNFOID {
    uint32_t dw[4];
} NFOID;

#define RM_LICENSE_NAME_MAX 127
#define RM_USER_NAME_MAX 128
#define RM_INFOBASE_TITLE_MAX 135

// A licence record. The caller sets dwSize to sizeof(tagRMLICENSEA); the name identifies the licence.
// The reserved bytes are kept by the store exactly as written.
typedef struct tagRMLICENSEA {
    uint32_t dwSize;
    uint8_t abReserved1[8];
    char szName[128];
    char szText1[128];
    char szText2[128];
    char szText3[256];
    uint8_t abReserved2[44];
    char szText4[1024];
    uint8_t abReserved3[4];
} RMLICENSEA;

// The control file's header. The caller sets dwSize to sizeof(tagRMLCFHEADER).
typedef struct tagRMLCFHEADER {
    uint32_t dwSize;
    uint32_t dwFormatVersion; // the file's format version
    uint32_t dwLicenses;      // number of licences
    uint32_t dwUsers;         // number of distinct users in all licences
    uint32_t dwInfobases;     // number of distinct infobases in all licences
    uint32_t dwLoginMode;     // 0 not logged in, else the mode of the current login
    uint32_t adwReserved[3];
} RMLCFHEADER;

// An infobase as a licence includes it.
typedef struct tagRMINFOBASEA {
    uint32_t dwSize; // set by the store to sizeof(tagRMINFOBASEA)
    NFOID id;
    char szTitle[RM_INFOBASE_TITLE_MAX + 1];
} RMINFOBASEA;

#ifdef __cplusplus
static_assert(sizeof(NFOID) == 16);
static_assert(sizeof(RMLICENSEA) == 1724);
static_assert(offsetof(RMLICENSEA, szName) == 12);
static_assert(offsetof(RMLICENSEA, szText1) == 140);
static_assert(offsetof(RMLICENSEA, szText2) == 268);
static_assert(offsetof(RMLICENSEA, szText3) == 396);
static_assert(offsetof(RMLICENSEA, szText4) == 696);
static_assert(sizeof(RMLCFHEADER) == 36);
static_assert(sizeof(RMINFOBASEA) == 156);
static_assert(offsetof(RMINFOBASEA, szTitle) == 20);
#endif

// Enumeration callbacks: non-zero continues the walk, 0 stops it. A walk reads all its rows before the first
// callback, so callbacks may call any store function (also change or close the file being walked).
// A walk returns 0 when it visited an entry (also when a callback stopped it), RM_NONE when there was none,
// and an error otherwise (RM_E_NOTFOUND for a licence that does not exist; a user or infobase that no
// licence includes simply has no licences: RM_NONE).
// Orders: licences in creation order; users by the bytes of their names; infobases by the bytes of their
// titles, then of their identities; the licences of a user or an infobase in creation order.
typedef int (*RMNAMEPROC)(long lContext, const char* pszName);
typedef int (*RMNFOPROC)(long lContext, const NFOID* pId, const char* pszTitle);

// Every call but RM_Initialize and RM_GetErrorA fails with RM_E_NOTINIT until RM_Initialize(9) succeeded.
// RM_Terminate closes every open file, discarding what was not committed; the store may be initialised again.
RMAPI int RM_Initialize(int nVersion);
RMAPI int RM_Terminate(void);
// The text of the last failure of this thread (English, naming the file or entry), or NULL after a success.
RMAPI const char* RM_GetErrorA(void);

// Opens an existing control file (never creates one); the handle is 0 on failure. Reading needs no login.
// The first change takes the file's write lock (RM_E_BUSY at once when another program holds it) and every
// change goes into one transaction: RM_CommitLCF writes it (waiting a few seconds for readers; on RM_E_BUSY
// the changes are kept and the commit can be tried again), RM_CloseLCF discards what was not committed.
RMAPI int RM_OpenLCFA(const char* pszPath, HLCF* phLCF);
RMAPI int RM_CommitLCF(HLCF hLCF);
RMAPI int RM_CloseLCF(HLCF hLCF);

// Mode 1 may change everything; mode 2 users and the level-2 password; without a login nothing. A failed
// login keeps the previous one. RM_SetLCFPasswordA needs the current password of that level; the new one
// must not be empty.
RMAPI int RM_LCFLoginA(HLCF hLCF, int nMode, const char* pszPassword);
RMAPI int RM_LCFLogout(HLCF hLCF);
RMAPI int RM_SetLCFPasswordA(HLCF hLCF, int nMode, const char* pszCurrent, const char* pszNew);
RMAPI int RM_GetLCFHeader(HLCF hLCF, RMLCFHEADER* pHeader);

// New licence names: 1..127 bytes, new users 1..128 bytes; valid UTF-8 without control characters and without
// the direction controls that let a name display as another (U+061C, U+200E, U+200F, U+202A..U+202E,
// U+2066..U+2069); compared as exact bytes. Calls that look an entry up take any name the file holds.
// Records must have dwSize 1724 and every field NUL-terminated inside its array; texts valid UTF-8.
// RM_WriteLicenseA rewrites the licence named in the record. Attaching what is attached is RM_E_EXISTS.
// RM_AddInfobaseA keeps the infobase file's identity and title and its absolute, resolved path.
RMAPI int RM_CreateLicenseA(HLCF hLCF, const RMLICENSEA* pLicense);
RMAPI int RM_WriteLicenseA(HLCF hLCF, const RMLICENSEA* pLicense);
RMAPI int RM_ReadLicenseA(HLCF hLCF, const char* pszLicense, RMLICENSEA* pLicense);
RMAPI int RM_RemoveLicenseA(HLCF hLCF, const char* pszLicense);

RMAPI int RM_AddInfobaseA(HLCF hLCF, const char* pszLicense, const char* pszPath, const char* pszPassword, NFOID* pId);
RMAPI int RM_ReadInfobaseA(HLCF hLCF, const char* pszLicense, const NFOID* pId, RMINFOBASEA* pInfobase);
RMAPI int RM_CopyLicenseInfobasesA(HLCF hLCF, const char* pszTarget, const char* pszSource, const NFOID* pId);
RMAPI int RM_RemoveInfobaseA(HLCF hLCF, const char* pszLicense, const NFOID* pId);

RMAPI int RM_AddUserA(HLCF hLCF, const char* pszLicense, const char* pszUser);
RMAPI int RM_RemoveUserA(HLCF hLCF, const char* pszLicense, const char* pszUser);

// pszPattern "*", pszFilter "", nFirst 0, nAll 1: every entry. NULL or "" also serve as pattern and NULL as
// filter; any other selection is refused with RM_E_ARGUMENT (the store lists every entry only).
RMAPI int RM_IterateLicensesA(HLCF hLCF, const char* pszPattern, const char* pszFilter, int nFirst, int nAll,
                              RMNAMEPROC pfn, long lContext);
RMAPI int RM_IterateUsersA(HLCF hLCF, const char* pszPattern, const char* pszFilter, int nFirst, int nAll,
                           RMNAMEPROC pfn, long lContext);
RMAPI int RM_IterateInfobasesA(HLCF hLCF, int nFirst, int nAll, RMNFOPROC pfn, long lContext);
RMAPI int RM_IterateLicenseUsersA(HLCF hLCF, const char* pszLicense, const char* pszPattern, const char* pszFilter,
                                  int nFirst, int nAll, RMNAMEPROC pfn, long lContext);
RMAPI int RM_IterateLicenseInfobasesA(HLCF hLCF, const char* pszLicense, int nFirst, int nAll, RMNFOPROC pfn,
                                      long lContext);
RMAPI int RM_IterateUserLicensesA(HLCF hLCF, const char* pszUser, RMNAMEPROC pfn, long lContext);
RMAPI int RM_IterateInfobaseLicensesA(HLCF hLCF, const NFOID* pId, RMNAMEPROC pfn, long lContext);

#ifdef __cplusplus
}
#endif
