// Appends little-endian values and length-prefixed texts to a payload (the layout of resource_format.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Grows one byte vector, so the order of calls is the order in the payload; str("ab") gives 2, 0,
// 0, 0 and then the two characters, while raw() adds the characters with no count.
class ByteWriter {
public:
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void str(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    }
    void raw(const std::string& s) { m_bytes.insert(m_bytes.end(), s.begin(), s.end()); }
    std::vector<unsigned char>& bytes() { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
};
