/*
 * Builds the messages lcftool prints: Sentence picks the language and fills in the parts, Quoted
 * makes a name fit to be such a part, and Fail writes the finished text. The language is one flag
 * for the whole process, so it must be set before the first sentence it should affect.
 */
#include "console_text.h"

#include <cstdio>

#include "utf8_text.h"

namespace {
constexpr size_t kShownBytesMax = 120;
constexpr char kHex[] = "0123456789ABCDEF";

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
        // Checked before each character, with the opening quote counted: 120 ASCII letters are
        // shown whole, and a 121st brings the dots instead.
        if (shown.size() > kShownBytesMax) {
            shown += "...";
            break;
        }
        char32_t c = 0;
        const size_t length = Utf8SequenceAt(text, c);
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

namespace {
bool s_bGerman = false;
} // namespace

void SetGermanSentences(bool bGerman) {
    s_bGerman = bGerman;
}

std::string Sentence(const char* english, std::initializer_list<std::string> parts) {
    const char* pattern = english;
    if (s_bGerman)
        if (const char* german = GermanSentence(english))
            pattern = german;
    std::string text;
    for (const char* p = pattern; *p; ++p) {
        // {n}: the n-th part, one digit.
        if (p[0] == '{' && p[1] >= '1' && p[1] <= '9' && p[2] == '}' && size_t(p[1] - '1') < parts.size()) {
            text += parts.begin()[p[1] - '1'];
            p += 2;
            continue;
        }
        text += *p;
    }
    return text;
}
