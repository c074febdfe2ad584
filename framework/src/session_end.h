// Ending the program from outside its menu (session_end.cpp): the framework's own hooks into it.
#pragma once

// Installs the signal pipe, the session manager's requests and the watch for the lost display; once, after
// the Qt application exists.
void AfxInstallSessionEnd();
// Whether the outermost message loop runs (the close waits for it).
void AfxSetMessageLoopRunning(bool bRunning);
// Whether the program's start (InitInstance) runs: a close must wait for it.
void AfxSetStarting(bool bStarting);
bool AfxIsStarting();
