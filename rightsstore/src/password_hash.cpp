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

std::optional<std::string> hashPasswordWithSalt(const char* password, const unsigned char* salt) {
    // The form crypto_pwhash_str writes, with the given salt instead of a random one.
    unsigned char hash[32]; // the length crypto_pwhash_str gives
    if (crypto_pwhash(hash, sizeof hash, password, std::strlen(password), salt, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                      crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    const auto base64 = [](const unsigned char* bytes, size_t size) {
        std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL_NO_PADDING), '\0');
        sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
        text.resize(std::strlen(text.c_str()));
        return text;
    };
    std::string verifier = "$argon2id$v=19$m=" + std::to_string(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024) +
                           ",t=" + std::to_string(crypto_pwhash_OPSLIMIT_INTERACTIVE) + ",p=1$" +
                           base64(salt, crypto_pwhash_SALTBYTES) + "$" + base64(hash, sizeof hash);
    sodium_memzero(hash, sizeof hash);
    return verifier;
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
