// A wait inside a handler (for another program's answer) during which the program keeps painting and serving
// its own DDE, but drops keyboard and mouse input, drags from other programs and window-close requests, and
// holds its posted messages and the files the shell asks it to open until the wait ends: nothing the user
// does can run a command re-entrantly meanwhile. Waits nest; the
// outermost one ends the holding. DDE calls made during the wait keep the windows painted too.
#pragma once

#include "wintypes.h"

class CInputDiscardingWait {
public:
    CInputDiscardingWait();
    ~CInputDiscardingWait();
    CInputDiscardingWait(const CInputDiscardingWait&) = delete;
    CInputDiscardingWait& operator=(const CInputDiscardingWait&) = delete;

    // Lets the program paint and serve DDE for about dwMilliseconds (0: once, without waiting).
    static void Pump(DWORD dwMilliseconds);
    // Lets the windows show and paint what is pending, once, without serving DDE or anything a socket brings:
    // for a long piece of work that must not be entered again (a tree's build), so that its window and
    // cursor show meanwhile. Input and close requests are dropped as in every wait.
    static void PaintPending();
    // True while a wait is open somewhere up the stack.
    static bool IsWaiting();
};
