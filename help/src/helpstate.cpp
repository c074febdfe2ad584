/*
 * Starts the help client idle, with no DDE instance or conversation.
 */
#include "helpstate.h"

BOOL bHelpInitialized = FALSE;
DWORD idInst = 0;
HCONV s_hConvSys = nullptr;
