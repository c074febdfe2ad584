#include "password_hash.h"

#include <cstring>
#include <sodium.h>

namespace rightsstore {

std::optional<std::string> hashPassword(const char* password) {
    char verifier[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(verifier, password, std::strlen(password), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return std::string(verifier);
}

bool passwordMatches(const std::string& verifier, const char* password) {
    if (!looksLikeVerifier(verifier))
        return false;
    return crypto_pwhash_str_verify(verifier.c_str(), password, std::strlen(password)) == 0;
}

bool looksLikeVerifier(const std::string& verifier) {
    return verifier.size() < crypto_pwhash_STRBYTES && verifier.rfind("$argon2", 0) == 0 &&
           verifier.find('\0') == std::string::npos;
}

} // namespace rightsstore
