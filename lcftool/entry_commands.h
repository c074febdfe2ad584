// The lcftool commands that name an entry kind first: licence add, set-text and delete; user delete;
// infobase delete; list licences, users or infobases. Each does one change a person makes in the program.
#pragma once

#include <string_view>

// Whether argv[1] names one of these commands ("licence", "user", "infobase", "list").
bool IsEntryCommand(std::string_view name);
// Runs the command of argv[1] and argv[2]: the exit status (0 done, 1 refused, 2 a usage error).
int RunEntryCommand(int argc, char** argv);
