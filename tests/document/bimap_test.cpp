// CBiMap: a randomised comparison with a plain two-way model, and the edge cases of its binding rules,
// hashing and memory.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "bimap_probe.h"
#include "lcfdoc.h"

namespace {

using NameMap = CBiMapProbe<DWORD, DWORD, CString, CString>;
using NfoMap = CBiMapProbe<DWORD, DWORD, CLCFDoc::CNfoRef, CLCFDoc::CNfoRef&>;

// The model: two ordinary maps that always mirror each other.
struct Model {
    std::map<DWORD, CString> byId;
    std::map<CString, DWORD> byKey;

    // Binds the pair and returns true, or returns false and changes nothing when either side is
    // bound elsewhere and bReplace is not set.
    bool Set(DWORD id, const CString& key, bool bReplace) {
        auto itId = byId.find(id);
        auto itKey = byKey.find(key);
        // Both maps mirror each other, so checking one direction is enough to know the pair is
        // already bound.
        if (itId != byId.end() && itKey != byKey.end() && itKey->second == id)
            return true;
        if ((itId != byId.end() || itKey != byKey.end()) && !bReplace)
            return false;
        // With {1:a, 2:b}, Set(1, b, true) drops 1:a here and 2:b in the next step, then writes
        // 1:b, leaving one pair out of two.
        if (itId != byId.end()) {
            // The key is read through itId, so byKey must be erased before itId is.
            byKey.erase(itId->second);
            byId.erase(itId);
        }
        if (auto it = byKey.find(key); it != byKey.end()) {
            byId.erase(it->second);
            byKey.erase(it);
        }
        byId[id] = key;
        byKey[key] = id;
        return true;
    }
    bool Remove(const CString& key) {
        auto it = byKey.find(key);
        if (it == byKey.end())
            return false;
        byId.erase(it->second);
        byKey.erase(it);
        return true;
    }
};

// Identifiers and names that collide often: few buckets' worth, case variants, bytes above 127, empty.
const std::vector<DWORD> kIds = {0, 1, 2, 3, 15, 16, 17, 18, 33, 34, 272, 273, 289, 1000, 0xFFFFFFFFu, 0x80000000u};
// The empty name is an ordinary key here. "user1" is a prefix of "user10", and "ab" and "ba" hold
// the same letters, which catches comparisons that stop early or ignore order.
const std::vector<CString> kNames = {"",      "a",        "A",     "Sales", "sales", "SALES", "Guest",
                                     "guest", "Märta",    "Marta", "ab",    "ba",    "user1", "user10",
                                     "\x80",  "\xff\xfe", "b",     "B",     "abc",   "ac"};

void ExpectMatchesModel(const NameMap& map, const Model& model) {
    // The structure is checked before the lookups, as a broken chain could make them fail in
    // confusing ways. A failed ASSERT returns from this helper alone, so the caller's loop goes
    // on.
    ASSERT_EQ(map.Fault(), "");
    ASSERT_EQ(map.GetCount(), int(model.byId.size()));
    for (DWORD id : kIds) {
        // The preset value shows whether a failed lookup writes to its out argument. The 12345
        // below does the same for identifiers and is not in kIds.
        CString key = "untouched";
        auto it = model.byId.find(id);
        ASSERT_EQ(map.Lookup1(id, key), it != model.byId.end()) << id;
        ASSERT_EQ(key, it != model.byId.end() ? it->second : CString("untouched")) << id;
    }
    for (const CString& name : kNames) {
        DWORD id = 12345;
        auto it = model.byKey.find(name);
        ASSERT_EQ(map.Lookup2(name, id), it != model.byKey.end()) << name.GetString();
        ASSERT_EQ(id, it != model.byKey.end() ? it->second : 12345u) << name.GetString();
    }
}

TEST(BiMap, RandomSequencesMatchTheModel) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        // mt19937 gives the same numbers for the same seed, so the seed in the trace is enough to
        // replay a failure. The block sizes run from 1 to 4; seed 3 gives 4 and seed 4 gives 1.
        std::mt19937 random(seed);
        // Small blocks so that sequences cross block boundaries and empty the map now and then.
        NameMap map(seed % 4 + 1);
        Model model;
        for (int step = 0; step < 600; ++step) {
            DWORD id = kIds[random() % kIds.size()];
            const CString& name = kNames[random() % kNames.size()];
            // Of 100 values, 35 set without replacing, 35 set with replacing, 28 remove a name and
            // 2 clear the map, which comes to about 12 clearings in 600 steps.
            unsigned op = random() % 100;
            if (op < 35) {
                ASSERT_EQ(map.Set(id, name, FALSE), model.Set(id, name, false));
            } else if (op < 70) {
                ASSERT_EQ(map.Set(id, name, TRUE), model.Set(id, name, true));
            } else if (op < 98) {
                ASSERT_EQ(map.Remove2(name), model.Remove(name));
            } else {
                map.RemoveAll();
                model = Model{};
            }
            ExpectMatchesModel(map, model);
        }
    }
}

TEST(BiMap, NewMapAnswersNothingAndHoldsNoTablesUntilTheFirstSet) {
    NameMap map(10);
    CString key = "untouched";
    DWORD id = 77;
    EXPECT_FALSE(map.Lookup1(1, key));
    EXPECT_FALSE(map.Lookup2("x", id));
    EXPECT_FALSE(map.Remove2("x"));
    EXPECT_EQ(key, "untouched");
    EXPECT_EQ(id, 77u);
    EXPECT_FALSE(map.HasTables());
    EXPECT_FALSE(map.HasBlocks());

    ASSERT_TRUE(map.Set(1, "x", FALSE));
    EXPECT_TRUE(map.HasTables());
    // 17 is the table size used when InitHashTable was not called.
    EXPECT_EQ(map.TableSize(), 17u);
}

TEST(BiMap, SetOfAPairAlreadyBoundChangesNothing) {
    NameMap map(10);
    ASSERT_TRUE(map.Set(5, "a", FALSE));
    // Lookups would look the same after unbinding and binding the pair again, so the address of
    // the association is compared too.
    const void* assoc = map.AssocAddress(5);
    for (BOOL bReplace : {FALSE, TRUE}) {
        EXPECT_TRUE(map.Set(5, "a", bReplace));
        EXPECT_EQ(map.GetCount(), 1);
        EXPECT_EQ(map.AssocAddress(5), assoc);
    }
}

TEST(BiMap, SetWithoutReplaceRefusesWhatIsBoundElsewhere) {
    struct Case {
        const char* what;
        DWORD id;
        const char* key;
    };
    for (const Case& c : {Case{"identifier bound to another key", 1, "c"},
                          Case{"key bound to another identifier", 3, "a"}, Case{"both bound elsewhere", 1, "b"}}) {
        SCOPED_TRACE(c.what);
        NameMap map(10);
        ASSERT_TRUE(map.Set(1, "a", FALSE));
        ASSERT_TRUE(map.Set(2, "b", FALSE));
        EXPECT_FALSE(map.Set(c.id, c.key, FALSE));
        // The expected state is rebuilt from the two original pairs, so a refusal that had already
        // undone one of them would be noticed.
        Model unchanged;
        unchanged.Set(1, "a", false);
        unchanged.Set(2, "b", false);
        ExpectMatchesModel(map, unchanged);
    }
}

TEST(BiMap, SetWithReplaceJoinsTwoBindingsIntoOne) {
    NameMap map(10);
    ASSERT_TRUE(map.Set(1, "a", FALSE));
    ASSERT_TRUE(map.Set(2, "b", FALSE));
    // Identifier 1 leaves "a" and key "b" leaves 2, so two associations become one and both old
    // partners must become unknown.
    ASSERT_TRUE(map.Set(1, "b", TRUE));
    EXPECT_EQ(map.GetCount(), 1);
    CString key;
    DWORD id = 0;
    EXPECT_TRUE(map.Lookup1(1, key));
    EXPECT_EQ(key, "b");
    EXPECT_TRUE(map.Lookup2("b", id));
    EXPECT_EQ(id, 1u);
    EXPECT_FALSE(map.Lookup1(2, key));  // the old identifier of "b"
    EXPECT_FALSE(map.Lookup2("a", id)); // the old key of 1
    EXPECT_EQ(map.Fault(), "");
}

TEST(BiMap, NamesDifferingInCaseAreDifferentKeys) {
    NameMap map(10);
    ASSERT_TRUE(map.Set(1, "Sales", FALSE));
    ASSERT_TRUE(map.Set(2, "sales", FALSE));
    DWORD id = 0;
    EXPECT_TRUE(map.Lookup2("sales", id));
    EXPECT_EQ(id, 2u);
    EXPECT_FALSE(map.Lookup2("SALES", id));
}

TEST(BiMap, InfobaseReferencesAreEqualByIdentityAloneAndKeepTheirFirstTitle) {
    NfoMap map(10);
    const NFOID identity = {{0x11, 0x22, 0x33, 0x44}};
    CLCFDoc::CNfoRef first(identity, "First title");
    CLCFDoc::CNfoRef retitled(identity, "Other title");
    ASSERT_TRUE(map.Set(7, first, FALSE));
    // Succeeds without replacing because the reference counts as the same key. The stored title is
    // not updated, as the lookup by identifier shows below.
    EXPECT_TRUE(map.Set(7, retitled, FALSE));
    EXPECT_EQ(map.GetCount(), 1);

    DWORD id = 0;
    EXPECT_TRUE(map.Lookup2(retitled, id));
    EXPECT_EQ(id, 7u);
    CLCFDoc::CNfoRef found;
    ASSERT_TRUE(map.Lookup1(7, found));
    EXPECT_EQ(found.m_strName, "First title");
    EXPECT_EQ(found.m_id.dw[3], 0x44u);

    // Every word of the identity counts, not only the one that is hashed.
    for (int word = 1; word < 4; ++word) {
        CLCFDoc::CNfoRef other(identity, "First title");
        // Flipping the lowest bit turns 0x22 into 0x23, for example. The hash uses word 0, so the
        // changed reference lands in the same bucket and the comparison of elements has to reject
        // it.
        other.m_id.dw[word] ^= 1;
        EXPECT_FALSE(map.Lookup2(other, id)) << word;
    }
}

TEST(BiMap, RemovingTheOnlyAssociationFreesAllMemory) {
    NameMap map(10);
    ASSERT_TRUE(map.Set(1, "a", FALSE));
    // Once the count reaches zero the map gives back its tables and blocks instead of keeping the
    // association for reuse.
    ASSERT_TRUE(map.Remove2("a"));
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_FALSE(map.HasTables());
    EXPECT_FALSE(map.HasBlocks());
    EXPECT_EQ(map.Fault(), "");

    // And it behaves like a new map afterwards.
    ASSERT_TRUE(map.Set(2, "a", FALSE));
    DWORD id = 0;
    EXPECT_TRUE(map.Lookup2("a", id));
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(map.TableSize(), 17u);
}

TEST(BiMap, HashKeysFollowTheirElementType) {
    // Integers are shifted right by four bits, so 0x35 gives 3 and identifiers 0 to 15 share one
    // hash.
    EXPECT_EQ(HashKey(DWORD(0x35)), 3u);
    EXPECT_EQ(HashKey(DWORD(0xFFFFFFFFu)), 0x0FFFFFFFu);
    EXPECT_EQ(HashKey(CString("")), 0u);
    // Each step multiplies the hash by 33 and adds the next byte: 97 * 33 + 98 = 3299.
    EXPECT_EQ(HashKey(CString("ab")), 97u * 33u + 98u);
    // Bytes above 127 count as negative: "é" is C3 A9.
    EXPECT_EQ(HashKey(CString("\xC3\xA9")), UINT(-61 * 33 - 87));
    CLCFDoc::CNfoRef ref(NFOID{{0xDEADBEEFu, 1, 2, 3}}, "t");
    EXPECT_EQ(HashKey(ref), 0xDEADBEEFu);

    // A name's bucket comes from its bytes only, so any copy of it finds the association.
    NameMap map(10);
    ASSERT_TRUE(map.Set(1, "ab", FALSE));
    ASSERT_TRUE(map.Set(2, "\xC3\xA9", FALSE));
    // 3299 % 17 is bucket 1.
    EXPECT_EQ(map.KeyBucketOf("ab"), int((97u * 33u + 98u) % 17u));
    // The sum is -2100, which becomes 4294965196 as a UINT before the remainder is taken, giving
    // bucket 9. A signed remainder would be negative and no valid index.
    EXPECT_EQ(map.KeyBucketOf(CString("\xC3\xA9")), int(UINT(-61 * 33 - 87) % 17u));
}

TEST(BiMap, AssociationsComeFromBlocksInOrderAndAreRecycled) {
    NameMap map(10);
    // Ten associations fill the first block of ten exactly, which is why the free list is empty
    // afterwards.
    for (DWORD id = 1; id <= 10; ++id)
        ASSERT_TRUE(map.Set(id, CString(std::to_string(id)), FALSE));
    EXPECT_EQ(map.BlockCount(), 1);
    EXPECT_EQ(map.FreeCount(), 0);
    // Handed out in block order: each association sits right after the previous one.
    for (DWORD id = 2; id <= 10; ++id)
        EXPECT_EQ(static_cast<const char*>(map.AssocAddress(id)),
                  static_cast<const char*>(map.AssocAddress(id - 1)) + NameMap::AssocSize());

    // The eleventh needs a second block, of which nine associations stay free.
    ASSERT_TRUE(map.Set(11, "11", FALSE));
    EXPECT_EQ(map.BlockCount(), 2);
    EXPECT_EQ(map.FreeCount(), 9);

    // A freed association is the next one handed out.
    const void* freed = map.AssocAddress(4);
    ASSERT_TRUE(map.Remove2("4"));
    // The free list works last in, first out: the association given up by "4" is taken before the
    // nine unused ones, so no third block is needed.
    ASSERT_TRUE(map.Set(40, "40", FALSE));
    EXPECT_EQ(map.AssocAddress(40), freed);
    EXPECT_EQ(map.BlockCount(), 2);
    EXPECT_EQ(map.Fault(), "");
}

TEST(BiMap, InitHashTableSetsTheSizeOfBothTables) {
    NameMap map(10);
    // FALSE sets the size without allocating, so the tables still wait for the first Set.
    map.InitHashTable(5, FALSE);
    EXPECT_FALSE(map.HasTables());
    ASSERT_TRUE(map.Set(1, "ab", FALSE));
    EXPECT_EQ(map.TableSize(), 5u);
    // 3299 % 5 is bucket 4, where the default 17 buckets would have given 1.
    EXPECT_EQ(map.KeyBucketOf("ab"), int((97u * 33u + 98u) % 5u));
    EXPECT_EQ(map.Fault(), "");
}

} // namespace
