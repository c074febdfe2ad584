#include "findfile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "lasterror.h"
#include "utf8_text.h"

namespace {

struct FindState {
    std::string directory;
    std::vector<std::string> names;
    size_t next = 0;
};

// The bytes of the character at s: a well-formed UTF-8 sequence, or one byte of a name that is not UTF-8.
size_t CharLength(const char* s) {
    char32_t c = 0;
    const size_t n = Utf8SequenceAt(std::string_view(s, strnlen(s, 4)), c);
    return n > 0 ? n : 1;
}

// Not fnmatch(3): there "?" is one byte in the C locale, and glibc's fnmatch in a UTF-8 locale also lets two
// "?" match one two-byte character ("a??z" matches "aéz"), and "[" and "\\" are special. Here "?" is exactly
// one UTF-8 character in any locale, and only "?" and "*" are wildcards.
bool Match(const char* p, const char* s) {
    // Backtracking over the last "*" is enough: a later "*" can always absorb what an earlier one would.
    const char* starP = nullptr;
    const char* starS = nullptr;
    while (*s) {
        if (*p == '*') {
            starP = ++p;
            starS = s;
        } else if (*p == '?') {
            ++p;
            s += CharLength(s);
        } else if (*p && *p == *s) {
            ++p;
            ++s;
        } else if (starP) {
            // Lets the last "*" swallow one more character and retries from there. With "*ab"
            // against "aab", the first "a" matches, "b" fails on the second "a", and the retry
            // from that second "a" succeeds.
            p = starP;
            starS += CharLength(starS);
            s = starS;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern may only be stars: "a*" matches "a".
    while (*p == '*')
        ++p;
    return *p == '\0';
}

void Fill(const FindState& st, const std::string& name, WIN32_FIND_DATAA* fd) {
    std::memset(fd, 0, sizeof *fd);
    std::string full = st.directory + "/" + name;
    struct stat sb;
    // stat follows symbolic links, so a link to a directory is reported as a directory. An entry
    // that has vanished or is a dangling link is still returned, as a normal file.
    if (stat(full.c_str(), &sb) == 0) {
        fd->dwFileAttributes = S_ISDIR(sb.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        if (!S_ISDIR(sb.st_mode) && (sb.st_mode & 0222) == 0)
            fd->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    } else {
        fd->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    std::memcpy(fd->cFileName, name.data(), name.size()); // names from readdir fit: NAME_MAX < MAX_PATH
}

} // namespace

bool MatchFileNamePattern(const char* pszPattern, const char* pszName) {
    return pszPattern && pszName && Match(pszPattern, pszName);
}

HANDLE FindFirstFileA(const char* pszPattern, WIN32_FIND_DATAA* pFindData) {
    if (pszPattern == nullptr || pFindData == nullptr || *pszPattern == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string pattern = pszPattern;
    auto* st = new FindState;
    size_t slash = pattern.find_last_of('/');
    std::string namePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    st->directory = slash == std::string::npos ? "." : slash == 0 ? "" : pattern.substr(0, slash);
    DIR* dir = opendir(st->directory.empty() ? "/" : st->directory.c_str());
    if (dir == nullptr) {
        int e = errno;
        delete st;
        SetLastError(e == ENOTDIR ? ERROR_FILE_NOT_FOUND : static_cast<DWORD>(e));
        return INVALID_HANDLE_VALUE;
    }
    while (struct dirent* ent = readdir(dir)) {
        if (std::strcmp(ent->d_name, ".") == 0 || std::strcmp(ent->d_name, "..") == 0)
            continue;
        if (Match(namePattern.c_str(), ent->d_name))
            st->names.emplace_back(ent->d_name);
    }
    closedir(dir);
    if (st->names.empty()) {
        delete st;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // readdir promises no order, so sorting by byte value makes the results repeatable.
    std::sort(st->names.begin(), st->names.end());
    Fill(*st, st->names[st->next++], pFindData);
    return static_cast<HANDLE>(st);
}

BOOL FindNextFileA(HANDLE hFindFile, WIN32_FIND_DATAA* pFindData) {
    if (hFindFile == nullptr || hFindFile == INVALID_HANDLE_VALUE || pFindData == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto* st = static_cast<FindState*>(hFindFile);
    // Running out of names does not free the state; the handle stays valid until FindClose.
    if (st->next >= st->names.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    Fill(*st, st->names[st->next++], pFindData);
    return TRUE;
}

// Must be called once per handle, which is a dangling pointer afterwards.
BOOL FindClose(HANDLE hFindFile) {
    if (hFindFile == nullptr || hFindFile == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete static_cast<FindState*>(hFindFile);
    return TRUE;
}
