// The desktop entry and the MIME type file the package installs, compiled in so that what the program
// registers when it runs uninstalled carries the same names, comments, icons, categories and keywords.
#pragma once

extern const char kDesktopEntry[];
extern const char kMimeInfo[];
