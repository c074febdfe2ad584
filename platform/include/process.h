// Starting programs: directly, without a shell, so that no argument is ever read as a command.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "wintypes.h"

// Starts the program at pszPath (a bare name is looked up through PATH) with the given arguments (the program
// name itself is added as argv[0]), the caller's environment and current directory. bDetached starts it in
// a session of its own with standard input from /dev/null and reaps it in the background, so that the caller
// never waits for it and leaves no zombie. *pPid (may be NULL) gets the process id. FALSE (last error: the
// errno of the failed start) when it cannot start, for example when the program does not exist.
BOOL StartProcess(const char* pszPath, const std::vector<std::string>& args, BOOL bDetached, pid_t* pPid);

// Waits for a process that StartProcess started without bDetached: up to dwTimeoutMs milliseconds
// (INFINITE for no limit). TRUE when it ended; *pExitCode (may be NULL) then gets its exit status, or 128 plus
// the signal that ended it.
BOOL WaitForProcess(pid_t pid, DWORD dwTimeoutMs, int* pExitCode);
