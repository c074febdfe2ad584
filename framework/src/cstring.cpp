/*
 * Holds the text operations of CString, which keeps its bytes in the std::string m_str. The
 * comparing, searching and replacing methods accept null text, while formatting needs a real
 * format text. GetBuffer lends out the bytes for direct writing, and ReleaseBuffer must follow to
 * bring the length back in line.
 */
#include "cstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
int Sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
} // namespace

int CString::Compare(const char* psz) const {
    return Sign(std::strcmp(m_str.c_str(), psz ? psz : ""));
}

// Bytes are compared unsigned after lowering A to Z alone, so '_' (0x5F) sorts before 'A', which
// counts as 'a' (0x61), while Compare puts it after.
int CString::CompareNoCase(const char* psz) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_str.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(psz ? psz : "");
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(AsciiLower(char(*a)));
        int cb = static_cast<unsigned char>(AsciiLower(char(*b)));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

CString CString::Mid(int nFirst) const {
    nFirst = std::clamp(nFirst, 0, GetLength());
    return CString(m_str.substr(size_t(nFirst)));
}

int CString::Find(const char* psz) const {
    if (!psz)
        return -1;
    size_t pos = m_str.find(psz);
    return pos == std::string::npos ? -1 : int(pos);
}

int CString::Replace(const char* pszOld, const char* pszNew) {
    if (!pszOld || !*pszOld)
        return 0;
    std::string from(pszOld), to(pszNew ? pszNew : "");
    int n = 0;
    // The search resumes behind the inserted text, so replacing "a" with "aa" comes to an end.
    for (size_t pos = 0; (pos = m_str.find(from, pos)) != std::string::npos; pos += to.size(), ++n)
        m_str.replace(pos, from.size(), to);
    return n;
}

void CString::TrimLeft() {
    size_t i = m_str.find_first_not_of(" \t\r\n");
    m_str.erase(0, i == std::string::npos ? m_str.size() : i);
}

void CString::TrimRight() {
    size_t i = m_str.find_last_not_of(" \t\r\n");
    m_str.erase(i == std::string::npos ? 0 : i + 1);
}

void CString::Format(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(const char* pszFormat, va_list args) {
    // Measuring uses up a va_list, so that pass runs on a copy. Writing to a separate buffer lets
    // an argument point into this string.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    if (n < 0) {
        m_str.clear();
        return;
    }
    std::vector<char> buf(size_t(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), pszFormat, args);
    m_str.assign(buf.data(), size_t(n));
}

char* CString::GetBuffer(int nMinLength) {
    if (nMinLength > GetLength())
        m_str.resize(size_t(nMinLength));
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength) {
    // A negative length means up to the first zero byte: "hello" written after GetBuffer(10)
    // leaves a length of 5.
    if (nNewLength < 0)
        nNewLength = int(std::strlen(m_str.c_str()));
    m_str.resize(size_t(std::min(nNewLength, GetLength())));
}
