// The switches a user types in a terminal, "--help" and "--version": answered on standard output before any
// window or resource library exists, so that they work without a display.
#pragma once

#include <cstdio>

// When the command line asks for help or the version (an argument "--help", "-h", "-?" or "--version"
// before any "--"), writes the answer to out and returns true: the program then ends with status 0.
// Otherwise writes nothing and returns false.
bool AnswerConsoleSwitch(int argc, char* const argv[], std::FILE* out);
