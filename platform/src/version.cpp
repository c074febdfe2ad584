// A version block as read into memory: a 4-byte length (of everything), then the section's bytes:
// "TVVB", the translation pair (language WORD, code page WORD, little-endian), then NUL-terminated
// name and value texts in turn, ended by an empty name.
#include "version.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "elf_section.h"
#include "lasterror.h"

namespace {

constexpr const char* kSectionName = ".tolvane_version";
constexpr size_t kLengthSize = 4;
constexpr size_t kHeaderSize = 8; // magic and translation

// Fills section and returns true only when it starts with the magic and holds at least kHeaderSize
// bytes, which the size and copy functions below depend on. A failure leaves its reason in the
// last error, so those callers just return.
bool ReadBlock(const char* path, std::string& section) {
    if (path == nullptr || *path == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    using platform_detail::ElfSectionResult;
    ElfSectionResult r = platform_detail::ReadElfSection(path, kSectionName, section);
    if (r == ElfSectionResult::ReadError) {
        // errno is read straight after the section read, before another call can change it. Zero
        // is replaced because a last error of 0 would read as success.
        SetLastError(errno ? static_cast<DWORD>(errno) : ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (r != ElfSectionResult::Found || section.size() < kHeaderSize || section.compare(0, 4, "TVVB") != 0) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    return true;
}

char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares a query with a stored name, ignoring leading backslashes of the query and ASCII case.
bool SameName(const char* query, const char* stored) {
    while (*query == '\\')
        ++query;
    for (; *query && *stored; ++query, ++stored)
        if (Fold(*query) != Fold(*stored))
            return false;
    // The loop also stops when one text runs out, so both must be at their end: "File" does not
    // match a stored "FileVersion".
    return *query == '\0' && *stored == '\0';
}

} // namespace

DWORD GetFileVersionInfoSizeA(const char* lptstrFilename, DWORD* lpdwHandle) {
    if (lpdwHandle)
        *lpdwHandle = 0;
    std::string section;
    if (!ReadBlock(lptstrFilename, section))
        return 0;
    return static_cast<DWORD>(kLengthSize + section.size());
}

BOOL GetFileVersionInfoA(const char* lptstrFilename, DWORD, DWORD dwLen, void* lpData) {
    if (lpData == nullptr || dwLen < kLengthSize + kHeaderSize) {
        SetLastError(lpData == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::string section;
    if (!ReadBlock(lptstrFilename, section))
        return FALSE;
    // A buffer smaller than the block gets a cut copy whose stored length is what was really
    // copied: a 40-byte section makes a 44-byte block, and with dwLen 30 the length says 30 and 26
    // section bytes follow. The entry checks keep total at 12 or more, so the subtraction below
    // cannot wrap.
    uint32_t total = static_cast<uint32_t>(std::min<size_t>(dwLen, kLengthSize + section.size()));
    auto* out = static_cast<unsigned char*>(lpData);
    std::memcpy(out, &total, kLengthSize);
    std::memcpy(out + kLengthSize, section.data(), total - kLengthSize);
    return TRUE;
}

// Hands back a pointer into the caller's block, so the result lives only as long as that buffer. A
// miss leaves null and 0 in the outputs and sets no last error.
BOOL VerQueryValueA(const void* pBlock, const char* lpSubBlock, void** lplpBuffer, UINT* puLen) {
    if (lplpBuffer)
        *lplpBuffer = nullptr;
    if (puLen)
        *puLen = 0;
    if (pBlock == nullptr || lpSubBlock == nullptr || lplpBuffer == nullptr)
        return FALSE;
    const auto* base = static_cast<const char*>(pBlock);
    uint32_t total = 0;
    std::memcpy(&total, base, kLengthSize);
    if (total < kLengthSize + kHeaderSize || std::memcmp(base + kLengthSize, "TVVB", 4) != 0)
        return FALSE;
    if (SameName(lpSubBlock, "VarFileInfo\\Translation")) {
        *lplpBuffer = const_cast<char*>(base + kLengthSize + 4);
        if (puLen)
            *puLen = 4;
        return TRUE;
    }
    const char* end = base + total;
    const char* p = base + kLengthSize + kHeaderSize;
    // Each search is bounded by end. If the name "Lang" starts at offset 12, its value starts at
    // 17; a value "abc" has its NUL at 20, gives length 3 and puts the next name at 21.
    while (p < end && *p != '\0') {
        const char* nameEnd = static_cast<const char*>(std::memchr(p, '\0', static_cast<size_t>(end - p)));
        if (nameEnd == nullptr)
            return FALSE;
        const char* value = nameEnd + 1;
        const char* valueEnd =
            value < end ? static_cast<const char*>(std::memchr(value, '\0', static_cast<size_t>(end - value)))
                        : nullptr;
        if (valueEnd == nullptr)
            return FALSE; // a cut block: the rest is unusable
        if (SameName(lpSubBlock, p)) {
            *lplpBuffer = const_cast<char*>(value);
            if (puLen)
                *puLen = static_cast<UINT>(valueEnd - value);
            return TRUE;
        }
        p = valueEnd + 1;
    }
    return FALSE;
}
