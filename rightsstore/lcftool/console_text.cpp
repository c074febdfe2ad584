/*
 * Prints failures to standard error, and puts foreign text in quotes, shortened and without
 * control characters, to be shown in a message.
 */
#include "console_text.h"

#include <cstdio>

namespace {
constexpr size_t kShownBytesMax = 120;

bool IsUtf8Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
} // namespace

int Fail(const std::string& message) {
    std::fprintf(stderr, "lcftool: %s\n", message.c_str());
    return 1;
}

std::string Quoted(std::string_view text) {
    std::string shown;
    size_t end = text.size();
    bool cut = false;
    if (end > kShownBytesMax) {
        end = kShownBytesMax;
        // text[end] is the first byte left out; with a three-byte character starting at 119, the
        // cut moves from 120 to 119.
        while (end > 0 && IsUtf8Continuation(static_cast<unsigned char>(text[end])))
            --end;
        cut = true;
    }
    shown.reserve(end + 5);
    shown += '"';
    for (size_t i = 0; i < end; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        shown += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    if (cut)
        shown += "...";
    shown += '"';
    return shown;
}
