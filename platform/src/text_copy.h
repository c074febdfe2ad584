// Copying text into fixed buffers without cutting a UTF-8 character in two.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform_detail {

// Copies text into buf (capacity cb, NUL included), cut at a character boundary when it does not fit.
// Returns the number of bytes copied (without the NUL); writes nothing when cb is 0.
size_t CopyTextCut(std::string_view text, char* buf, size_t cb);

} // namespace platform_detail
