// A chain of raw memory blocks, each holding a fixed number of equally sized elements. Containers carve
// their nodes out of the blocks and free the whole chain at once.
#pragma once

#include <cstddef>

#include "wintypes.h"

struct CPlex {
    CPlex* pNext;

    // The first element's bytes, just past the block's header.
    void* data();

    // Allocates a block of nMax elements of cbElement bytes and puts it at the head of the chain.
    // Out of memory raises std::bad_alloc, which callers do not catch.
    static CPlex* Create(CPlex*& pHead, UINT nMax, UINT cbElement);
    // Frees this block and every block after it.
    void FreeDataChain();
};
