// What the store accepts as names and texts: valid UTF-8 within a byte limit, names without control characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rightsstore {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool isValidUtf8(std::string_view text);

// Why a name is unacceptable ("User name is empty." ...), or an empty string when it is fine.
// `what` starts the sentence: "Licence name", "User name", "Infobase title".
std::string nameProblem(std::string_view what, std::string_view name, size_t maxBytes);

// The length of a NUL-terminated field inside an array of `capacity` bytes, or `capacity` when it holds no NUL.
size_t fieldLength(const char* field, size_t capacity);

// A name in double quotes for an error text: bytes that are not printable UTF-8 become "?", and a long
// name is cut at a character boundary with "...".
std::string quoted(std::string_view name);

// An infobase identity as 32 hexadecimal digits of its 16 bytes in memory order.
std::string identityHex(const void* identity16);

} // namespace rightsstore
