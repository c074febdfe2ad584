#include "store_walks.h"

#include <cstring>

namespace report {

int CollectName(long context, const char* name) {
    reinterpret_cast<std::vector<std::string>*>(context)->emplace_back(name ? name : "");
    return 1;
}

int CollectInfobase(long context, const NFOID* id, const char* title) {
    WalkedInfobase seen = {};
    if (id)
        seen.id = *id;
    seen.title = title ? title : "";
    reinterpret_cast<std::vector<WalkedInfobase>*>(context)->push_back(std::move(seen));
    return 1;
}

std::string IdentityHex(const NFOID& id) {
    static const char kDigits[] = "0123456789abcdef";
    unsigned char bytes[sizeof id];
    std::memcpy(bytes, &id, sizeof id);
    std::string hex;
    for (unsigned char b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

std::string FieldText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

} // namespace report
