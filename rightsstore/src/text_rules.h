// What the store accepts as names and texts: valid UTF-8 within a byte limit, names without control characters
// or direction controls; and how names and paths appear in error texts.
#pragma once

#include "rmapi.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace rightsstore {

// Why a name is unacceptable ("User name is empty." ...), or an empty string when it is fine.
// `what` starts the sentence: "Licence name", "User name", "Infobase title".
std::string nameProblem(std::string_view what, std::string_view name, size_t maxBytes);

// The check of a name that only looks an entry up: any stored name may be asked for, so only a missing or
// empty one is refused. `what` is "licence name" or "user name". Returns "" when the name may be looked up.
std::string lookupProblem(std::string_view what, const char* name);

// The length of a NUL-terminated field inside an array of `capacity` bytes, or `capacity` when it holds no NUL.
size_t fieldLength(const char* field, size_t capacity);

// A name in double quotes for an error text: control characters and bytes that are not UTF-8 are written as
// \xNN, direction controls as \u{NNNN}, and a long name is cut at a character boundary with "...".
std::string quoted(std::string_view name);

// A path for an error text, escaped like quoted() but never cut.
std::string shownPath(std::string_view path);

// Why an identity argument names no infobase (missing, or all zero: the identity of no entry), or "".
std::string identityProblem(const NFOID* identity);

// An infobase identity as 32 hexadecimal digits of its 16 bytes in memory order.
std::string identityHex(const void* identity16);

} // namespace rightsstore
