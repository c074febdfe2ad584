// How the hash containers treat their element types: hashing, equality, and constructing and destroying
// elements in raw block memory. Chosen by overloading on the element type; a type of our own adds its
// HashKey and CompareElements beside its declaration.
#pragma once

#include <cstring>
#include <new>

#include "cstring.h"
#include "wintypes.h"

// Identifiers: the low four bits are dropped so that runs of consecutive identifiers share a bucket.
inline UINT HashKey(DWORD key) {
    return UINT(key >> 4);
}
inline BOOL CompareElements(const DWORD& key1, const DWORD& key2) {
    return key1 == key2;
}

// Names: hash = hash * 33 + character over the bytes up to the terminating zero, each byte taken as a
// signed value, modulo 2^32. Equality is exact, byte for byte, so case matters; the lengths are compared
// first, which settles most mismatches in a long bucket at once.
inline UINT HashKey(const CString& key) {
    UINT nHash = 0;
    for (const char* p = key.GetString(); *p; ++p)
        nHash = nHash * 33u + UINT(int(static_cast<signed char>(*p)));
    return nHash;
}
inline BOOL CompareElements(const CString& key1, const CString& key2) {
    return key1.str() == key2.str();
}

// New elements start from zeroed memory and are then constructed; destroying them leaves raw memory.
template <class TYPE> void ConstructElements(TYPE* pElements, int nCount) {
    std::memset(static_cast<void*>(pElements), 0, size_t(nCount) * sizeof(TYPE));
    for (; nCount-- > 0; ++pElements)
        ::new (static_cast<void*>(pElements)) TYPE;
}
template <class TYPE> void DestructElements(TYPE* pElements, int nCount) {
    for (; nCount-- > 0; ++pElements)
        pElements->~TYPE();
}
