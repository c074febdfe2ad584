// A text of bytes in the system code page (UTF-8), in the framework's string style.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "wintypes.h"

class CString {
public:
    CString() = default;
    CString(const char* psz) : m_str(psz ? psz : "") {}
    CString(const char* pch, int nLength) : m_str(pch, nLength > 0 ? size_t(nLength) : 0) {}
    CString(std::string s) : m_str(std::move(s)) {}
    CString(std::string_view s) : m_str(s) {}

    operator const char*() const { return m_str.c_str(); }
    const char* GetString() const { return m_str.c_str(); }
    const std::string& str() const { return m_str; }

    int GetLength() const { return int(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    char operator[](int i) const { return m_str[size_t(i)]; }

    CString& operator=(const char* psz) {
        m_str = psz ? psz : "";
        return *this;
    }
    CString& operator+=(const CString& s) {
        m_str += s.m_str;
        return *this;
    }
    CString& operator+=(const char* psz) {
        if (psz)
            m_str += psz;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
    friend CString operator+(const CString& a, const char* b) { return CString(a.m_str + (b ? b : "")); }
    friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_str); }

    // Exact byte comparison, and comparison ignoring the case of ASCII letters.
    int Compare(const char* psz) const;
    int CompareNoCase(const char* psz) const;
    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, const char* b) { return a.m_str == (b ? b : ""); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }

    CString Mid(int nFirst) const;
    int Find(const char* psz) const;
    int Replace(const char* pszOld, const char* pszNew);
    void TrimLeft();
    void TrimRight();

    void Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    // Loads a string by number from the resource module the application set; FALSE when it has none.
    BOOL LoadString(UINT nID);

    // A writable buffer of at least nMinLength bytes; ReleaseBuffer takes the length up to the first NUL.
    char* GetBuffer(int nMinLength);
    void ReleaseBuffer(int nNewLength = -1);

private:
    void FormatV(const char* pszFormat, va_list args);

    std::string m_str;
};
