#include "password_hash.h"

#include "store_costs.h"

#include <cstring>
#include <sodium.h>

namespace rightsstore {

std::optional<std::string> hashPassword(const char* password) {
    char verifier[crypto_pwhash_STRBYTES];
    const HashCost cost = hashCost();
    if (crypto_pwhash_str(verifier, password, std::strlen(password), cost.passes, cost.memory) != 0)
        return std::nullopt;
    return std::string(verifier);
}

std::string verifierProblem(const std::string& verifier) {
    if (verifier.size() >= crypto_pwhash_STRBYTES || !verifier.starts_with("$argon2") ||
        verifier.find('\0') != std::string::npos)
        return "is missing or malformed";
    // libsodium reads a whole buffer of crypto_pwhash_STRBYTES.
    char padded[crypto_pwhash_STRBYTES] = {};
    std::memcpy(padded, verifier.data(), verifier.size());
    const auto differs = [&](const HashCost& cost) {
        return crypto_pwhash_str_needs_rehash(padded, cost.passes, cost.memory);
    };
    int rc = differs(fullHashCost());
    if (rc > 0)
        rc = differs(hashCost());
    if (rc < 0)
        return "is missing or malformed";
    if (rc > 0)
        return "asks for another hashing cost than this store's own (the file was edited by another program)";
    return {};
}

bool passwordMatches(const std::string& verifier, const char* password) {
    if (!verifierProblem(verifier).empty())
        return false;
    return crypto_pwhash_str_verify(verifier.c_str(), password, std::strlen(password)) == 0;
}

} // namespace rightsstore
