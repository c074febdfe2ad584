/*
 * Lets Utf8CutLength pick the cut within cb - 1 bytes, so that the closing NUL keeps its place.
 */
#include "text_copy.h"

#include <cstring>

#include "utf8_text.h"

namespace platform_detail {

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
