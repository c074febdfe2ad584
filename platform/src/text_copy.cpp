#include "text_copy.h"

#include <cstring>

namespace platform_detail {

size_t Utf8CutLength(std::string_view text, size_t cap) {
    if (text.size() <= cap)
        return text.size();
    size_t n = cap;
    // Step back over continuation bytes so that the cut falls before a lead byte.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

size_t CopyTextCut(std::string_view text, char* buf, size_t cb) {
    if (buf == nullptr || cb == 0)
        return 0;
    size_t n = Utf8CutLength(text, cb - 1);
    if (n > 0)
        std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return n;
}

} // namespace platform_detail
