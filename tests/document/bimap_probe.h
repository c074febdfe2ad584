// A CBiMap that lets a test look at its tables, blocks and free list and check that they hold together.
#pragma once

#include <set>
#include <string>

#include "bimap.h"

template <class KEY1, class ARG_KEY1, class KEY2, class ARG_KEY2>
class CBiMapProbe : public CBiMap<KEY1, ARG_KEY1, KEY2, ARG_KEY2> {
    using Base = CBiMap<KEY1, ARG_KEY1, KEY2, ARG_KEY2>;
    using CAssoc = typename Base::CAssoc;

public:
    using Base::Base;

    bool HasTables() const { return this->m_pHashTable1 || this->m_pHashTable2; }
    bool HasBlocks() const { return this->m_pBlocks != nullptr; }
    UINT TableSize() const { return this->m_nHashTableSize; }
    static size_t AssocSize() { return sizeof(CAssoc); }
    int BlockCount() const {
        int n = 0;
        for (CPlex* p = this->m_pBlocks; p; p = p->pNext)
            ++n;
        return n;
    }
    int FreeCount() const {
        int n = 0;
        for (CAssoc* p = this->m_pFreeList; p; p = p->pNext1)
            ++n;
        return n;
    }
    // The association of an identifier, as an address: where it lives in the blocks.
    const void* AssocAddress(ARG_KEY1 key1) const {
        UINT nHash;
        return this->GetAssocAt1(key1, nHash);
    }
    // The bucket of the key table that holds a key's association; -1 when none does.
    int KeyBucketOf(ARG_KEY2 key2) const {
        if (!this->m_pHashTable2)
            return -1;
        for (UINT i = 0; i < this->m_nHashTableSize; ++i)
            for (CAssoc* p = this->m_pHashTable2[i]; p; p = p->pNext2)
                if (CompareElements(p->key2, key2))
                    return int(i);
        return -1;
    }

    // Empty when the map's structure is sound, otherwise what is wrong with it.
    std::string Fault() const {
        if (this->m_nCount == 0) {
            if (HasTables() || HasBlocks() || this->m_pFreeList)
                return "an empty map still holds memory";
            return "";
        }
        if (!this->m_pHashTable1 || !this->m_pHashTable2)
            return "a table is missing";
        std::set<const CAssoc*> in1, in2;
        for (UINT i = 0; i < this->m_nHashTableSize; ++i) {
            for (CAssoc* p = this->m_pHashTable1[i]; p; p = p->pNext1) {
                if (HashKey(p->key1) % this->m_nHashTableSize != i)
                    return "an identifier sits in a wrong bucket";
                if (!in1.insert(p).second)
                    return "an association is twice in the identifier table";
            }
            for (CAssoc* p = this->m_pHashTable2[i]; p; p = p->pNext2) {
                if (HashKey(p->key2) % this->m_nHashTableSize != i)
                    return "a key sits in a wrong bucket";
                if (!in2.insert(p).second)
                    return "an association is twice in the key table";
            }
        }
        if (in1 != in2)
            return "the two tables reach different associations";
        if (int(in1.size()) != this->m_nCount)
            return "the count differs from the associations reached";
        for (CAssoc* p = this->m_pFreeList; p; p = p->pNext1)
            if (in1.count(p))
                return "an association in use is on the free list";
        if (FreeCount() + this->m_nCount != BlockCount() * this->m_nBlockSize)
            return "associations were lost from the blocks";
        return "";
    }
};
