// Steps of a session: the changes of one open control file, held in its write transaction until the commit,
// recorded step by step so that they can be undone and redone before the file closes. Same result and error
// conventions as the RM_ functions (RM_GetErrorA tells the failure); like them, these calls need RM_Initialize.
//
// A step is every change between RMX_BeginStepLCF and RMX_EndStepLCF. Undoing a step puts back the rows it
// changed, redoing it puts its rows again, each all or nothing; a new step drops the steps that could be
// redone. A step holds the rows as the store keeps them: password verifiers, never passwords. When no step is
// held any more (all undone, or discarded) and no change was made outside a step, the store rolls the
// transaction back and releases the write lock; a redo takes the lock again, and refuses (dropping the steps
// that could be redone) when another program committed meanwhile. Undoing or redoing a step needs the login
// its changes needed. The commit makes the steps part of the file: none is held after it.
#pragma once

#include "rmapi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define RMXCHANGE_INSERT 1 // the row came into the file
#define RMXCHANGE_DELETE 2 // the row left the file
#define RMXCHANGE_UPDATE 3 // the row was rewritten

#define RMXROW_LICENSE 0  // a licence (its record)
#define RMXROW_INFOBASE 1 // an infobase of a licence
#define RMXROW_USER 2     // a user of a licence
#define RMXROW_PASSWORD 3 // the password verifier of a level

// One row a step changed, as a walk hands it on (valid during the callback only).
typedef struct tagRMXSTEPCHANGEA {
    int nChange;            // RMXCHANGE_
    int nRow;               // RMXROW_
    const char* pszLicense; // the licence (RMXROW_LICENSE, _INFOBASE, _USER)
    const char* pszUser;    // RMXROW_USER
    NFOID id;               // RMXROW_INFOBASE
    const char* pszTitle;   // RMXROW_INFOBASE
    int nLevel;             // RMXROW_PASSWORD: 1 or 2
} RMXSTEPCHANGEA;

// Called once per changed row; 0 stops the walk.
typedef int (*RMXSTEPPROC)(long lContext, const RMXSTEPCHANGEA* pChange);

// What a file's session holds.
typedef struct tagRMXSTEPS {
    uint32_t dwSize;      // caller sets sizeof(RMXSTEPS)
    uint32_t dwUndo;      // steps that can be undone, the oldest first
    uint32_t dwRedo;      // steps that can be redone
    uint32_t dwUndoLevel; // the login the last step needs: 1 (level 1) or 2 (level 1 or 2); 0 when none
    uint32_t dwRedoLevel; // likewise for the next redo
    uint32_t dwLocked;    // 1 while the session holds the file's write lock
    uint32_t dwLost;      // counts the times SQLite gave up the session's transaction (every step went)
    uint32_t dwPasswords; // how many of the steps that can be undone change a password
    uint32_t dwAllLevel;  // the login that undoing every step needs (a discard): 1, 2, or 0 when none
} RMXSTEPS;

// Begins recording a step; RM_E_ARGUMENT when one is being recorded. RMX_BeginStepLCF, RMX_EndStepLCF and
// RMX_GetLCFSteps keep the text of the last failure when they succeed (the bracketed change's error).
RMAPI int RMX_BeginStepLCF(HLCF hLCF);
// Ends the step; *pbKept (may be NULL) is 1 when it changed something and is kept, 0 when it changed nothing.
RMAPI int RMX_EndStepLCF(HLCF hLCF, int* pbKept);
RMAPI int RMX_GetLCFSteps(HLCF hLCF, RMXSTEPS* pSteps);
// The rows step nStep (0 = the oldest held, undone ones after the others) changed, as doing it changed them.
RMAPI int RMX_IterateStepChangesA(HLCF hLCF, uint32_t nStep, RMXSTEPPROC pfn, long lContext);
// Undoes the last step (redoes the next): the callback (may be NULL) then gets the rows as the undo (redo)
// changed them. A refusal changes nothing.
RMAPI int RMX_UndoLCF(HLCF hLCF, RMXSTEPPROC pfn, long lContext);
RMAPI int RMX_RedoLCF(HLCF hLCF, RMXSTEPPROC pfn, long lContext);
// Drops every change of the session, also those made outside a step, and releases the write lock; needs the
// login that undoing every held step needs.
RMAPI int RMX_DiscardLCF(HLCF hLCF);
// Drops the steps that could be redone (the file was read again after another program's commit).
RMAPI int RMX_DropRedoLCF(HLCF hLCF);

// For tests: called with the file's path each time SQLite commits a transaction that wrote to a control file.
typedef void (*RMXCOMMITHOOK)(const char* pszPath);
RMAPI void RMX_SetCommitHook(RMXCOMMITHOOK pfnHook);

#ifdef __cplusplus
}
#endif
