// A constant-time index in front of a catalogue map: key to identifier and identifier to key. The document
// binds every key in its map and in this index together, so a key met again is found here without walking
// the map's chains, and a key met for the first time is known to be new without asking the map.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "wintypes.h"

template <class KEY, class HASH = std::hash<KEY>, class EQUAL = std::equal_to<KEY>> class CCatalogueIndex {
public:
    // The identifier bound to the key; 0 when the catalogue does not hold it.
    template <class K> DWORD Find(const K& key) const {
        auto it = m_ids.find(key);
        return it == m_ids.end() ? 0 : it->second;
    }
    // The key bound to the identifier; null when there is none.
    const KEY* Key(DWORD dwID) const { return dwID < m_keys.size() ? m_keys[dwID] : nullptr; }
    // Binds a new key to a new identifier (neither may be bound yet).
    void Add(DWORD dwID, KEY key) {
        auto [it, bInserted] = m_ids.emplace(std::move(key), dwID);
        if (!bInserted)
            return;
        if (dwID >= m_keys.size())
            m_keys.resize(size_t(dwID) + 1, nullptr);
        m_keys[dwID] = &it->first; // the map's nodes do not move
    }
    size_t GetCount() const { return m_ids.size(); }

private:
    std::unordered_map<KEY, DWORD, HASH, EQUAL> m_ids;
    std::vector<const KEY*> m_keys; // by identifier; identifiers are handed out densely from 1
};

// Names are found by their bytes, also from a plain C string without making a copy first.
struct CatalogueNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
using CCatalogueNameIndex = CCatalogueIndex<std::string, CatalogueNameHash, std::equal_to<>>;
