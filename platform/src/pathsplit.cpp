/*
 * Splits slash-separated paths into folder, name and extension, and joins such pieces again.
 * SplitPath keeps the slash on the folder and the dot on the extension, so MakePath can put uncut
 * pieces back together unchanged.
 */
#include "pathsplit.h"

#include <cstring>
#include <string>
#include <string_view>

#include "text_copy.h"

namespace {

bool Put(std::string_view part, char* out, size_t cb) {
    // A null buffer means the caller does not want this piece, which is no failure.
    if (out == nullptr)
        return true;
    return platform_detail::CopyTextCut(part, out, cb) == part.size();
}

} // namespace

bool SplitPath(const char* pszPath, char* pszDrive, size_t cbDrive, char* pszDir, size_t cbDir, char* pszFName,
               size_t cbFName, char* pszExt, size_t cbExt) {
    std::string_view path = pszPath ? pszPath : "";
    size_t slash = path.find_last_of('/');
    std::string_view dir = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Only the last dot counts: "/a/b.tar.gz" gives "/a/", "b.tar" and ".gz".
    size_t dot = file.find_last_of('.');
    if (dot == 0)
        dot = std::string_view::npos; // ".profile" is a name, not an extension
    std::string_view name = dot == std::string_view::npos ? file : file.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : file.substr(dot);
    bool ok = Put("", pszDrive, cbDrive);
    // Put stands before "&& ok" so that later pieces are still written after one did not fit.
    ok = Put(dir, pszDir, cbDir) && ok;
    ok = Put(name, pszFName, cbFName) && ok;
    ok = Put(ext, pszExt, cbExt) && ok;
    return ok;
}

bool MakePath(char* pszPath, size_t cbPath, const char* pszDrive, const char* pszDir, const char* pszFName,
              const char* pszExt) {
    std::string out;
    if (pszDrive)
        out += pszDrive;
    if (pszDir && *pszDir) {
        out += pszDir;
        if (out.back() != '/')
            out += '/';
    }
    if (pszFName)
        out += pszFName;
    if (pszExt && *pszExt) {
        if (*pszExt != '.')
            out += '.';
        out += pszExt;
    }
    if (pszPath == nullptr || cbPath == 0)
        return false;
    // Equal length is too long as well, since the terminator needs a byte; the result is emptied,
    // not cut.
    if (out.size() >= cbPath) {
        pszPath[0] = '\0';
        return false;
    }
    std::memcpy(pszPath, out.c_str(), out.size() + 1);
    return true;
}
