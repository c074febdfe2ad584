// Collecting the rights store's walks into lists, and the texts of what they hand on: the callbacks that the
// report, lcftool's dump and its entry commands walk the store with.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "rmapi.h"

namespace report {

// An infobase as a walk hands it on.
struct WalkedInfobase {
    NFOID id;
    std::string title;
};

// Walk callbacks: the context points at a std::vector<std::string> (names) or std::vector<WalkedInfobase>.
int CollectName(long context, const char* name);
int CollectInfobase(long context, const NFOID* id, const char* title);

// The context a walk passes to its callback for the list.
template <typename T> long WalkContext(T& list) {
    static_assert(sizeof(long) >= sizeof(void*));
    return reinterpret_cast<long>(&list);
}

// A walk's result: 0 visited entries and 2 found none are both success.
inline bool WalkSucceeded(int rc) {
    return rc == RM_OK || rc == RM_NONE;
}

// The 16 identity bytes in memory order as 32 lowercase hex digits.
std::string IdentityHex(const NFOID& id);

// A record field as text, never read past the field's end.
std::string FieldText(const char* field, size_t size);

} // namespace report
