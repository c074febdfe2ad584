// CBiMap: a two-way hash map. Each association binds an identifier (KEY1) to a key (KEY2) and is reachable
// through two tables, one hashed on the identifier and one on the key, so either finds the other equally
// fast. No two associations share an identifier or a key. Associations come from blocks of m_nBlockSize
// and are recycled through a free list; the tables keep the size they were made with (17 buckets, or what
// InitHashTable set before the first binding).
#pragma once

#include <type_traits>
#include <utility>

#include "carchive.h"
#include "cobject.h"
#include "collection_elements.h"
#include "plex.h"

template <class KEY1, class ARG_KEY1, class KEY2, class ARG_KEY2> class CBiMap : public CObject {
protected:
    struct CAssoc {
        CAssoc* pNext1; // next in the same bucket of the identifier table (and the free list's link)
        CAssoc* pNext2; // next in the same bucket of the key table
        KEY1 key1;
        KEY2 key2;
    };

public:
    explicit CBiMap(int nBlockSize = 10) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 1) {}
    ~CBiMap() override { RemoveAll(); }
    CBiMap(const CBiMap&) = delete;
    CBiMap& operator=(const CBiMap&) = delete;

    int GetCount() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // The key bound to an identifier; FALSE, leaving rKey2 untouched, when there is none.
    BOOL Lookup1(ARG_KEY1 key1, KEY2& rKey2) const {
        UINT nHash;
        CAssoc* pAssoc = GetAssocAt1(key1, nHash);
        if (!pAssoc)
            return FALSE;
        rKey2 = pAssoc->key2;
        return TRUE;
    }
    // The identifier bound to a key; FALSE, leaving rKey1 untouched, when there is none.
    BOOL Lookup2(ARG_KEY2 key2, KEY1& rKey1) const {
        UINT nHash;
        CAssoc* pAssoc = GetAssocAt2(key2, nHash);
        if (!pAssoc)
            return FALSE;
        rKey1 = pAssoc->key1;
        return TRUE;
    }

    // Binds key1 and key2. Without bReplace, an identifier or key already bound elsewhere makes it fail
    // (FALSE) with nothing changed; with bReplace those bindings are broken so that (key1, key2) holds.
    BOOL Set(ARG_KEY1 key1, ARG_KEY2 key2, BOOL bReplace);
    // Removes the association of a key; FALSE when the key is not bound.
    BOOL Remove2(ARG_KEY2 key2);
    // Removes every association and frees the tables and all blocks.
    void RemoveAll();
    // Discards both tables (and with them any associations), sets the size and, with bAllocNow, allocates
    // both tables empty.
    void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE);

    // A map is never stored; serialising does nothing.
    virtual void Serialize(CArchive&) {}

protected:
    CAssoc* NewAssoc();
    void FreeAssoc(CAssoc* pAssoc);
    // The association of a key or null; nHash is set to the key's bucket when the table exists.
    CAssoc* GetAssocAt1(ARG_KEY1 key1, UINT& nHash) const;
    CAssoc* GetAssocAt2(ARG_KEY2 key2, UINT& nHash) const;

    CAssoc** m_pHashTable1 = nullptr;
    CAssoc** m_pHashTable2 = nullptr;
    UINT m_nHashTableSize = 17;
    int m_nCount = 0;
    CAssoc* m_pFreeList = nullptr;
    CPlex* m_pBlocks = nullptr;
    int m_nBlockSize;

private:
    UINT Bucket1(const KEY1& key1) const { return HashKey(key1) % m_nHashTableSize; }
    UINT Bucket2(const KEY2& key2) const { return HashKey(key2) % m_nHashTableSize; }
    // A key passed by value is the map's own copy already: it moves into the association.
    static void TakeKey2(CAssoc* pAssoc, ARG_KEY2& key2) {
        if constexpr (std::is_reference_v<ARG_KEY2>)
            pAssoc->key2 = key2;
        else
            pAssoc->key2 = std::move(key2);
    }
    void Link1(CAssoc* pAssoc);
    void Link2(CAssoc* pAssoc);
    // Unlinking walks the chain of the bucket of the association's current key and bypasses it.
    void Unlink1(CAssoc* pAssoc);
    void Unlink2(CAssoc* pAssoc);
};

template <class KEY1, class ARG_KEY1, class KEY2, class ARG_KEY2>
BOOL CBiMap<KEY1, ARG_KEY1, KEY2, ARG_KEY2>::Set(ARG_KEY1 key1, ARG_KEY2 key2, BOOL bReplace) {
    UINT nHash1 = 0, nHash2 = 0; // set by the look-ups once the tables exist
    CAssoc* pAssoc1 = GetAssocAt1(key1, nHash1);
    CAssoc* pAssoc2 = GetAssocAt2(key2, nHash2);
    if (pAssoc1 && pAssoc2) {
        // Already bound to each other: the stored key stays as it is (an infobase keeps its first title).
        if (pAssoc1 == pAssoc2)
            return TRUE;
        if (!bReplace)
            return FALSE;
        Remove2(key2);
        Unlink2(pAssoc1);
    } else if (pAssoc1) {
        if (!bReplace)
            return FALSE;
        Unlink2(pAssoc1);
    } else if (pAssoc2) {
        if (!bReplace)
            return FALSE;
        Unlink1(pAssoc2);
        pAssoc2->key1 = key1;
        Link1(pAssoc2);
        return TRUE;
    } else {
        if (!m_pHashTable1) {
            InitHashTable(m_nHashTableSize, TRUE);
            nHash1 = Bucket1(key1);
            nHash2 = Bucket2(key2);
        }
        // The look-ups found the buckets already: the new association goes at their heads.
        pAssoc1 = NewAssoc();
        pAssoc1->key1 = key1;
        pAssoc1->pNext1 = m_pHashTable1[nHash1];
        m_pHashTable1[nHash1] = pAssoc1;
        TakeKey2(pAssoc1, key2);
        pAssoc1->pNext2 = m_pHashTable2[nHash2];
        m_pHashTable2[nHash2] = pAssoc1;
        return TRUE;
    }
    TakeKey2(pAssoc1, key2);
    Link2(pAssoc1);
    return TRUE;
}

template <class KEY1, class ARG_KEY1, class KEY2, class ARG_KEY2>
BOOL CBiMap<KEY1, ARG_KEY1, KEY2, ARG_KEY2>::Remove2(ARG_KEY2 key2) {
    if (!m_pHashTable2)
        return FALSE;
    for (CAssoc** ppLink = &m_pHashTable2[HashKey(key2) % m_nHashTableSize]; *ppLink; ppLink = &(*ppLink)->pNext2) {
        CAssoc* pAssoc = *ppLink;
        if (!CompareElements(pAssoc->key2, key2))
            continue;
        *ppLink = pAssoc->pNext2;
        Unlink1(pAssoc);
        FreeAssoc(pAssoc);
        return TRUE;
    }
    return FALSE;
}

template <class KEY1, class ARG_KEY1, class KEY2, class ARG_KEY2>
void CBiMap<KEY1, ARG_KEY1, KEY2, ARG_KEY2>::RemoveAll() {
    if (m_pHashTable1) {
        for (UINT nHash = 0; nHash < m_nHashTableSize; ++nHash) {
            for (CAssoc* pAssoc = m_pHashTable1[nHash]; pAssoc; pAssoc = pAssoc->pNext1) {
                DestructElements(&pAssoc->key1, 1);
                DestructElements(&pAssoc->key2, 1);
            }
        }
    }
    delete[] m_pHashTable1;
    m_pHashTable1 = nullptr;
    delete[] m_pHashTable2;
    m_pHashTable2 = nullptr;
    m_nCount = 0;
    m_pFreeList = nullptr;
    if (m_pBlocks)
        m_pBlocks->FreeDataChain();
    m_pBlocks = nullptr;
}

template <class KEY1, class ARG_KEY1, class KEY2, class ARG_KEY2>
void CBiMap<KEY1, ARG_KEY1, KEY2, ARG_KEY2>::InitHashTable(UINT nHashSize, BOOL bAllocNow) {
    // Associations cannot outlive the tables that reach them: discarding the tables removes them too.
    if (m_nCount > 0)
        RemoveAll();
    delete[] m_pHashTable1;
    m_pHashTable1 = nullptr;
    delete[] m_pHashTable2;
    m_pHashTable2 = nullptr;
    if (nHashSize == 0)
        nHashSize = 1; // a table has at least one bucket
    if (bAllocNow) {
        m_pHashTable1 = new CAssoc*[nHashSize]();
        m_pHashTable2 = new CAssoc*[nHashSize]();
    }
    m_nHashTableSize = nHashSize;
}

template <class KEY1, class ARG_KEY1, class KEY2, class ARG_KEY2>
typename CBiMap<KEY1, ARG_KEY1, KEY2, ARG_KEY2>::CAssoc* CBiMap<KEY1, ARG_KEY1, KEY2, ARG_KEY2>::NewAssoc() {
    if (!m_pFreeList) {
        // A whole block goes on the free list, last first, so that it is handed out in block order.
        CPlex* pBlock = CPlex::Create(m_pBlocks, UINT(m_nBlockSize), UINT(sizeof(CAssoc)));
        CAssoc* pAssoc = static_cast<CAssoc*>(pBlock->data()) + m_nBlockSize;
        for (int i = 0; i < m_nBlockSize; ++i) {
            --pAssoc;
            pAssoc->pNext1 = m_pFreeList;
            m_pFreeList = pAssoc;
        }
    }
    CAssoc* pAssoc = m_pFreeList;
    m_pFreeList = pAssoc->pNext1;
    ++m_nCount;
    ConstructElements(&pAssoc->key1, 1);
    ConstructElements(&pAssoc->key2, 1);
    pAssoc->pNext1 = nullptr;
    pAssoc->pNext2 = nullptr;
    return pAssoc;
}

template <class KEY1, class ARG_KEY1, class KEY2, class ARG_KEY2>
void CBiMap<KEY1, ARG_KEY1, KEY2, ARG_KEY2>::FreeAssoc(CAssoc* pAssoc) {
    DestructElements(&pAssoc->key1, 1);
    DestructElements(&pAssoc->key2, 1);
    pAssoc->pNext1 = m_pFreeList;
    m_pFreeList = pAssoc;
    // An emptied map gives all its memory back.
    if (--m_nCount == 0)
        RemoveAll();
}

template <class KEY1, class ARG_KEY1, class KEY2, class ARG_KEY2>
typename CBiMap<KEY1, ARG_KEY1, KEY2, ARG_KEY2>::CAssoc*
CBiMap<KEY1, ARG_KEY1, KEY2, ARG_KEY2>::GetAssocAt1(ARG_KEY1 key1, UINT& nHash) const {
    if (!m_pHashTable1)
        return nullptr;
    nHash = HashKey(key1) % m_nHashTableSize;
    for (CAssoc* pAssoc = m_pHashTable1[nHash]; pAssoc; pAssoc = pAssoc->pNext1)
        if (CompareElements(pAssoc->key1, key1))
            return pAssoc;
    return nullptr;
}

template <class KEY1, class ARG_KEY1, class KEY2, class ARG_KEY2>
typename CBiMap<KEY1, ARG_KEY1, KEY2, ARG_KEY2>::CAssoc*
CBiMap<KEY1, ARG_KEY1, KEY2, ARG_KEY2>::GetAssocAt2(ARG_KEY2 key2, UINT& nHash) const {
    if (!m_pHashTable2)
        return nullptr;
    nHash = HashKey(key2) % m_nHashTableSize;
    for (CAssoc* pAssoc = m_pHashTable2[nHash]; pAssoc; pAssoc = pAssoc->pNext2)
        if (CompareElements(pAssoc->key2, key2))
            return pAssoc;
    return nullptr;
}

template <class KEY1, class ARG_KEY1, class KEY2, class ARG_KEY2>
void CBiMap<KEY1, ARG_KEY1, KEY2, ARG_KEY2>::Link1(CAssoc* pAssoc) {
    CAssoc*& pHead = m_pHashTable1[Bucket1(pAssoc->key1)];
    pAssoc->pNext1 = pHead;
    pHead = pAssoc;
}

template <class KEY1, class ARG_KEY1, class KEY2, class ARG_KEY2>
void CBiMap<KEY1, ARG_KEY1, KEY2, ARG_KEY2>::Link2(CAssoc* pAssoc) {
    CAssoc*& pHead = m_pHashTable2[Bucket2(pAssoc->key2)];
    pAssoc->pNext2 = pHead;
    pHead = pAssoc;
}

template <class KEY1, class ARG_KEY1, class KEY2, class ARG_KEY2>
void CBiMap<KEY1, ARG_KEY1, KEY2, ARG_KEY2>::Unlink1(CAssoc* pAssoc) {
    CAssoc** ppLink = &m_pHashTable1[Bucket1(pAssoc->key1)];
    while (*ppLink && *ppLink != pAssoc)
        ppLink = &(*ppLink)->pNext1;
    if (*ppLink)
        *ppLink = pAssoc->pNext1;
}

template <class KEY1, class ARG_KEY1, class KEY2, class ARG_KEY2>
void CBiMap<KEY1, ARG_KEY1, KEY2, ARG_KEY2>::Unlink2(CAssoc* pAssoc) {
    CAssoc** ppLink = &m_pHashTable2[Bucket2(pAssoc->key2)];
    while (*ppLink && *ppLink != pAssoc)
        ppLink = &(*ppLink)->pNext2;
    if (*ppLink)
        *ppLink = pAssoc->pNext2;
}
