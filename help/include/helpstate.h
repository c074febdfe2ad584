// The process-wide state of the help client. Touched only on the user-interface thread, where the DDE
// callback runs too.
#pragma once

#include "dde.h"
#include "wintypes.h"

// The DDE client instance exists.
extern BOOL bHelpInitialized;
// The DDE client instance; 0 when there is none.
extern DWORD idInst;
// The open conversation with the reader's system topic, or null.
extern HCONV s_hConvSys;
