// Password verifiers: libsodium's crypto_pwhash_str at its interactive limits. Clear passwords are never copied.
#pragma once

#include <optional>
#include <string>

namespace rightsstore {

// The verifier string of a password, or nothing when hashing failed (out of memory).
std::optional<std::string> hashPassword(const char* password);

// True when the password matches the verifier.
bool passwordMatches(const std::string& verifier, const char* password);

// True when the text has the shape of a verifier this store writes.
bool looksLikeVerifier(const std::string& verifier);

} // namespace rightsstore
