// Messages on standard error, and names from outside made safe to show in them.
#pragma once

#include <string>
#include <string_view>

// Prints "lcftool: MESSAGE" on standard error and returns exit code 1.
int Fail(const std::string& message);

// A name or path from a content file or the store, quoted for a message: control characters and bytes that are not
// UTF-8 become "\xNN" (as the store writes them), direction controls "\u{NNNN}", and a very long text is cut (at a
// UTF-8 character boundary) and marked with "...".
std::string Quoted(std::string_view text);
