// Password verifiers: libsodium's crypto_pwhash_str at its interactive limits (store_costs.h). Clear passwords are
// never copied.
#pragma once

#include <optional>
#include <string>

namespace rightsstore {

// The verifier string of a password, or nothing when hashing failed (out of memory).
std::optional<std::string> hashPassword(const char* password);

// The same kind of verifier made with the given salt (crypto_pwhash_SALTBYTES bytes): the same password and
// salt give the same verifier, for files that must come out the same from the same sources.
std::optional<std::string> hashPasswordWithSalt(const char* password, const unsigned char* salt);

// Why a stored verifier is not one this store verifies, or an empty string when it is. A verifier states its
// own passes and memory, so one that asks for any cost but the store's own is refused before it is paid.
std::string verifierProblem(const std::string& verifier);

// True when the password matches the verifier; false also for a verifier that verifierProblem refuses.
bool passwordMatches(const std::string& verifier, const char* password);

} // namespace rightsstore
