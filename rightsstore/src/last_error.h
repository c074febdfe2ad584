// The text of the store's last failure, kept per thread so that RM_GetErrorA never sees another thread's text.
#pragma once

#include <string>

namespace rightsstore {

// Forgets the previous failure; every store call does this first.
void clearLastError();

// Records the failure and hands back its code, so callers can write `return fail(RM_E_..., "...")`.
int fail(int code, std::string text);

// The text of the last failure, or nullptr after a success.
const char* lastErrorText();

} // namespace rightsstore
