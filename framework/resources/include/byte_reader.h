// Reads little-endian values and length-prefixed texts from a byte range, never past its end. A read that
// does not fit marks the reader as failed; every later read fails too, so a parser checks once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class ByteReader {
public:
    ByteReader(const unsigned char* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

    bool ok() const { return m_ok; }
    size_t remaining() const { return m_size - m_pos; }
    void fail() { m_ok = false; }

    uint32_t u32() {
        uint32_t v = 0;
        if (take(4)) {
            const unsigned char* p = m_data + m_pos - 4;
            v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        }
        return v;
    }
    uint16_t u16() {
        uint16_t v = 0;
        if (take(2)) {
            const unsigned char* p = m_data + m_pos - 2;
            v = uint16_t(p[0] | p[1] << 8);
        }
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }

    // A u32 byte length and that many bytes; the bytes stay in place.
    bool bytes(const unsigned char*& p, size_t& n) {
        uint32_t len = u32();
        if (!take(len))
            return false;
        p = m_data + m_pos - len;
        n = len;
        return true;
    }
    std::string str() {
        const unsigned char* p = nullptr;
        size_t n = 0;
        if (!bytes(p, n))
            return {};
        return std::string(reinterpret_cast<const char*>(p), n);
    }

private:
    bool take(size_t n) {
        if (!m_ok || n > m_size - m_pos) {
            m_ok = false;
            return false;
        }
        m_pos += n;
        return true;
    }

    const unsigned char* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};
