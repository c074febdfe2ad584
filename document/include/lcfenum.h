// Walking the entries of a control file: the per-entry callback that callers of CLCFDoc::LcfItemEnum give,
// the context record the document hands to the store, and the store callbacks that turn what the store
// reports into (name, kind, identifier).
#pragma once

#include "rmapi.h"

class CLCFDoc;

// Called once per entry with its name (an infobase's title), kind, identifier and the caller's context
// value. Non-zero continues the walk, 0 stops it.
typedef int (*LCFENUMPROC)(const char* pszName, int nKind, unsigned long dwID, long lContext);

// What the store callbacks receive as their context: the document, the caller's callback and its value.
struct LCFENUMCONTEXT {
    CLCFDoc* pDoc;
    LCFENUMPROC pfnEnum;
    long lContext;
};
// The store passes the context as a long: a pointer must fit.
static_assert(sizeof(long) >= sizeof(LCFENUMCONTEXT*));

// Store callbacks; lContext is the address of an LCFENUMCONTEXT.
int LCFDoc_CBLicenseEnum(long lContext, const char* pszName);
int LCFDoc_CBUserEnum(long lContext, const char* pszName);
int LCFDoc_CBNfoEnum(long lContext, const NFOID* pId, const char* pszTitle);

// Keeps the first reported name in the CString that lContext points at and stops the walk.
int CBRemove(long lContext, const char* pszName);
