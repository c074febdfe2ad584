// Mouse cursors: standard shapes and cursors from the resource library, shown with SetCursor.
#pragma once

#include <chrono>

#include "wintypes.h"

// Standard cursors.
#define IDC_ARROW 32512u
#define IDC_IBEAM 32513u
#define IDC_WAIT 32514u
#define IDC_CROSS 32515u
#define IDC_SIZEALL 32646u
#define IDC_NO 32648u
#define IDC_HAND 32649u
#define IDC_HELP 32651u

HCURSOR LoadStandardCursorHandle(UINT nIDCursor);
// A cursor resource of the framework's resource handle; null when absent.
// On a screen scaled by two or more, the cursor nLargeID of the resource library, drawn twice as large, when
// the library has it; otherwise (and at scale 1) cursor nIDResource.
HCURSOR LoadCursorResourceHandle(UINT nIDResource, UINT nLargeID = 0);
// Shows the cursor (null or the arrow: the windows' own cursors again); returns the one shown before.
HCURSOR SetCursor(HCURSOR hCursor);
HCURSOR GetCursor();

// Shows the wait cursor for the lifetime of the object.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    // Shows the wait cursor again, also over windows shown since it was made.
    void Restore();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Since when the user has been waiting: while the program starts, since the process began; else since the
// outermost wait cursor was made (now, when none is shown). Work that tells the user it is under way once it
// has taken long counts from then, not from its own start.
std::chrono::steady_clock::time_point AfxWaitingSince();
