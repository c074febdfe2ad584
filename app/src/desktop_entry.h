// The desktop entry the package installs, compiled in so that the entry the program registers when it
// runs uninstalled carries the same names, comments, icon, categories and keywords.
#pragma once

extern const char kDesktopEntry[];
