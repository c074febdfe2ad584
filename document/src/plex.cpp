/*
 * Carves each block from one allocation, padded header first and elements behind it, and links new
 * blocks in front, so a chain runs from newest to oldest.
 */
#include "plex.h"

#include <new>

namespace {
// The header is padded so that elements of any type start suitably aligned.
constexpr size_t kHeaderSize =
    (sizeof(CPlex) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
} // namespace

void* CPlex::data() {
    return reinterpret_cast<char*>(this) + kHeaderSize;
}

CPlex* CPlex::Create(CPlex*& pHead, UINT nMax, UINT cbElement) {
    void* pMemory = ::operator new(kHeaderSize + size_t(nMax) * cbElement);
    CPlex* p = ::new (pMemory) CPlex;
    p->pNext = pHead;
    pHead = p;
    return p;
}

void CPlex::FreeDataChain() {
    CPlex* p = this;
    while (p) {
        // The link lies inside the block, so it is read before the block is freed.
        CPlex* pFollowing = p->pNext;
        p->~CPlex();
        ::operator delete(static_cast<void*>(p));
        p = pFollowing;
    }
}
