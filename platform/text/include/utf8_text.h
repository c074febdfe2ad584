// Reading UTF-8 text one character at a time, and cutting it at a byte limit without splitting a character.
// Well-formed is what Unicode says it is (ICU's U8_NEXT): no overlong form, no surrogate (U+D800..U+DFFF),
// nothing past U+10FFFF and no sequence cut short. What a caller does with a byte that starts no well-formed
// sequence (refuse the text, write the byte escaped, show U+FFFD, count it as one character) is the caller's.
#pragma once

#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

// The length (1 to 4) of the well-formed sequence at the start of text, with its value in codePoint; 0 when
// text is empty or does not start with a well-formed sequence (codePoint is then left as it was).
inline size_t Utf8SequenceAt(std::string_view text, char32_t& codePoint) {
    if (text.empty())
        return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = text.size() < 4 ? int32_t(text.size()) : 4;
    int32_t end = 0;
    UChar32 c = 0;
    U8_NEXT(bytes, end, length, c);
    if (c < 0)
        return 0;
    codePoint = char32_t(c);
    return size_t(end);
}

// True when the whole text is well-formed UTF-8.
inline bool Utf8IsValid(std::string_view text) {
    for (char32_t c = 0; !text.empty();) {
        const size_t length = Utf8SequenceAt(text, c);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

// The largest length <= cap at which text can be cut without splitting a character: a sequence that the cut
// would leave unfinished at the end goes whole. A byte that is not part of a well-formed sequence counts as
// one character of its own, so ill-formed text is cut where the limit says and never emptied.
inline size_t Utf8CutLength(std::string_view text, size_t cap) {
    if (text.size() <= cap)
        return text.size();
    // Only the last three bytes before the cut can belong to an unfinished sequence.
    const size_t from = cap < 3 ? 0 : cap - 3;
    const auto* tail = reinterpret_cast<const uint8_t*>(text.data() + from);
    int32_t length = int32_t(cap - from);
    U8_TRUNCATE_IF_INCOMPLETE(tail, 0, length);
    return from + size_t(length);
}
