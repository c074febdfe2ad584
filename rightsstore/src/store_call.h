// The frame of every exported call: the store's lock, the cleared error text, the initialisation check, the
// handle lookup, and no C++ exception ever leaving the library.
#pragma once

#include "last_error.h"
#include "store_registry.h"

#include <new>
#include <string>
#include <type_traits>

namespace rightsstore {

template <class Body> int storeCall(Body&& body) {
    StoreRegistry& registry = StoreRegistry::instance();
    std::lock_guard lock(registry.mutex());
    clearLastError();
    if (!registry.initialised())
        return fail(RM_E_NOTINIT, "The rights store is not initialised; RM_Initialize must be called first.");
    try {
        return body(registry);
    } catch (const std::bad_alloc&) {
        return fail(RM_E_INTERNAL, "The rights store ran out of memory.");
    } catch (...) {
        return fail(RM_E_INTERNAL, "The rights store met an unexpected failure.");
    }
}

// The body takes the open file, and also the registry when it needs the other open files.
template <class Body> int fileCall(HLCF handle, Body&& body) {
    return storeCall([&](StoreRegistry& registry) {
        ControlFile* file = registry.find(handle);
        if (!file)
            return fail(RM_E_NOTFOUND, "Control file handle " + std::to_string(handle) + " is not open.");
        int rc;
        if constexpr (std::is_invocable_v<Body, ControlFile&, StoreRegistry&>)
            rc = body(*file, registry);
        else
            rc = body(*file);
        // Looked up again: a callback of a walk may have closed the file.
        if (ControlFile* after = registry.find(handle))
            after->settleChange(rc);
        return rc;
    });
}

// Opens the control file at pszPath (read-only or read-write) and gives its handle; 0 in *phLCF on failure.
// The one body of the store's open calls.
int openControlFileHandle(const char* pszPath, bool bReadOnly, HLCF* phLCF);

} // namespace rightsstore
