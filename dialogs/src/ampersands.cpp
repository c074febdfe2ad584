// Doubling of "&", so that a text shown in a static control keeps its ampersands instead of turning the
// next letter into a mnemonic.
#include <cstring>

#include "formdata.h"
#include "utf8_text.h"

namespace {
// The bytes of the character that starts at p: a well-formed UTF-8 sequence, or one byte that starts none.
size_t CharacterBytes(const char* p) {
    char32_t c = 0;
    const size_t n = Utf8SequenceAt(std::string_view(p, strnlen(p, 4)), c);
    return n > 0 ? n : 1;
}
} // namespace

int CountAmpersands(const char* psz) {
    int nCount = 0;
    for (; *psz; ++psz)
        if (*psz == '&')
            ++nCount;
    return nCount;
}

int EscapeAmpersands(const char* pszSource, char* pszDest, int nCapacity) {
    size_t nUsed = 0;
    const size_t nCap = nCapacity > 0 ? size_t(nCapacity) : 0;
    for (const char* p = pszSource; *p;) {
        const size_t nChar = CharacterBytes(p);
        const size_t nNeed = (*p == '&') ? 2 : nChar;
        // One byte stays free for the terminating zero.
        if (nUsed + nNeed + 1 > nCap)
            return 0;
        std::memcpy(pszDest + nUsed, p, nChar);
        if (*p == '&')
            pszDest[nUsed + 1] = '&';
        nUsed += nNeed;
        p += nChar;
    }
    return 1;
}

char* CreateEscapedAmpersandString(const char* psz) {
    const size_t nSize = size_t(CountAmpersands(psz)) + std::strlen(psz) + 1;
    char* pszCopy = new char[nSize]();
    EscapeAmpersands(psz, pszCopy, int(nSize));
    return pszCopy;
}
