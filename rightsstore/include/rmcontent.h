// Content of infobase files: named entries (a help infobase holds one per topic), written once when the file
// is made and read by anyone without the infobase's password. Same result and error conventions as the RM_
// functions; these calls need RM_Initialize first.
#pragma once

#include "rmapi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define RMX_CONTENT_NAME_MAX 255         // bytes of an entry's name
#define RMX_CONTENT_ENTRIES_MAX 10000    // entries in one file
#define RMX_CONTENT_SIZE_MAX (16u << 20) // bytes of a whole infobase file that holds content

typedef struct tagRMXCONTENTENTRYA {
    const char* pszName; // 1..RMX_CONTENT_NAME_MAX bytes of UTF-8 without control characters, unique in the file
    const char* pData;   // the entry's bytes (may hold anything, NUL included)
    size_t cbData;
} RMXCONTENTENTRYA;

// Makes a new infobase file (never over an existing file) with a fresh identity, its title, its password
// (not empty) and the entries in the given order. The file is public: readable by everyone (mode 0644).
RMAPI int RMX_CreateInfobaseContentA(const char* pszPath, const char* pszTitle, const char* pszPassword,
                                     const RMXCONTENTENTRYA* pEntries, size_t nEntries);

// Called for every entry in file order; the bytes are valid during the call, which must not call the store.
// Non-zero stops the walk.
typedef int (*RMX_CONTENTPROC)(const char* pszName, const char* pData, size_t cbData, void* pContext);

// Reads an infobase file's title (with its NUL into a buffer of cbTitle bytes, at least
// RM_INFOBASE_TITLE_MAX + 1) and walks its entries. The file's size is checked before anything is read. A file
// without content has no entries. RM_E_FORMAT when the file is not an infobase file or its content is damaged;
// then no entry is reported.
RMAPI int RMX_ReadInfobaseContentA(const char* pszPath, char* pszTitle, size_t cbTitle, RMX_CONTENTPROC pfnEntry,
                                   void* pContext);

#ifdef __cplusplus
}
#endif
