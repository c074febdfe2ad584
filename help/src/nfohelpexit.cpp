/*
 * Disconnects before releasing the DDE instance, then resets the state so a repeated call does
 * nothing.
 */
#include "helpstate.h"
#include "nfohelp.h"

void NFOHelpExit() {
    if (!bHelpInitialized || idInst == 0)
        return;
    if (s_hConvSys) {
        DdeDisconnect(s_hConvSys);
        s_hConvSys = nullptr;
    }
    DdeUninitialize(idInst);
    idInst = 0;
    bHelpInitialized = FALSE;
}
