#include "console_text.h"

#include <cstdio>

namespace {
constexpr size_t kShownBytesMax = 120;
constexpr char kHex[] = "0123456789ABCDEF";

// The length of the well-formed UTF-8 sequence at the start of text (1 to 4), or 0 when it is malformed;
// `codePoint` receives its value.
size_t SequenceAt(std::string_view text, char32_t& codePoint) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range: no overlong forms, surrogates or > U+10FFFF
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    codePoint = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if (i > 1 && (byte(i) < 0x80 || byte(i) > 0xBF))
            return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    return length;
}

// Marks, embeddings, overrides and isolates: they would reorder the message around them.
bool ChangesDirection(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}
} // namespace

int Fail(const std::string& message) {
    std::fprintf(stderr, "lcftool: %s\n", message.c_str());
    return 1;
}

std::string Quoted(std::string_view text) {
    std::string shown = "\"";
    while (!text.empty()) {
        if (shown.size() > kShownBytesMax) {
            shown += "...";
            break;
        }
        char32_t c = 0;
        const size_t length = SequenceAt(text, c);
        if (length == 0) {
            const auto byte = static_cast<unsigned char>(text[0]);
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
            text.remove_prefix(1);
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            shown += "\\x"; // as the store writes a control character in its own messages
            shown += kHex[c >> 4];
            shown += kHex[c & 0xF];
        } else if (ChangesDirection(c)) {
            shown += "\\u{";
            for (int shift = 12; shift >= 0; shift -= 4)
                shown += kHex[(c >> shift) & 0xF];
            shown += '}';
        } else {
            shown.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return shown + '"';
}
