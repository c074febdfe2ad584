#include "xdgdirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::string EnvAbsolute(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || v[0] != '/')
        return {};
    return v;
}

std::string HomeDir() {
    if (std::string home = EnvAbsolute("HOME"); !home.empty())
        return home;
    struct passwd pw;
    struct passwd* result = nullptr;
    char buf[4096];
    // A user without an entry gives return value 0 with a null result, so both are tested. pw_dir
    // points into buf and must be copied before buf goes away.
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return "/";
}

std::vector<std::string> SplitDirs(const char* name, std::vector<std::string> fallback) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0')
        return fallback;
    std::vector<std::string> dirs;
    std::string s = v;
    size_t start = 0;
    // "/a:b:/c" gives /a and /c, since relative and empty parts are dropped. When no part
    // survives, the fallback is used as if the variable were unset.
    while (start <= s.size()) {
        size_t end = s.find(':', start);
        if (end == std::string::npos)
            end = s.size();
        std::string d = s.substr(start, end - start);
        if (!d.empty() && d[0] == '/')
            dirs.push_back(d);
        start = end + 1;
    }
    return dirs.empty() ? fallback : dirs;
}

} // namespace

std::string XdgConfigHome() {
    std::string v = EnvAbsolute("XDG_CONFIG_HOME");
    return v.empty() ? HomeDir() + "/.config" : v;
}

std::vector<std::string> XdgConfigDirs() {
    return SplitDirs("XDG_CONFIG_DIRS", {"/etc/xdg"});
}

std::string XdgDataHome() {
    std::string v = EnvAbsolute("XDG_DATA_HOME");
    return v.empty() ? HomeDir() + "/.local/share" : v;
}

std::vector<std::string> XdgDataDirs() {
    return SplitDirs("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"});
}

std::string XdgCacheHome() {
    std::string v = EnvAbsolute("XDG_CACHE_HOME");
    return v.empty() ? HomeDir() + "/.cache" : v;
}

namespace {

// The longest path below a runtime folder that must fit a socket address: "/tolvane-dde/" and a socket
// file name of at most 36 bytes (the DDE layer's longest).
constexpr size_t kSocketPathBelow = 13 + 36;

std::string OwnerName(uid_t uid) {
    struct passwd pw;
    struct passwd* result = nullptr;
    char buf[4096];
    if (getpwuid_r(uid, &pw, buf, sizeof buf, &result) == 0 && result && result->pw_name)
        return std::string(result->pw_name) + " (uid " + std::to_string(uid) + ")";
    return "uid " + std::to_string(uid);
}

// Makes the folder when missing and takes it only when it is a real folder of this user, then private.
// Empty when taken; otherwise why not.
std::string TakePrivateFolder(const std::string& dir) {
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return "the folder " + dir + " could not be made (" + std::strerror(errno) + ")";
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0)
        return "the folder " + dir + " could not be examined (" + std::strerror(errno) + ")";
    if (st.st_uid != geteuid())
        return "the folder " + dir + " belongs to " + OwnerName(st.st_uid) + ", not to this user";
    if (!S_ISDIR(st.st_mode))
        return dir + " is not a folder";
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
        return "the folder " + dir + " could not be made private (" + std::strerror(errno) + ")";
    return {};
}

// This machine's name as a file name: a home folder may be shared by several machines.
std::string HostPart() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        return "localhost";
    std::string part;
    for (const char* p = host; *p; ++p) {
        const char c = *p;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || (c == '.' && p != host);
        part += plain ? c : '_';
    }
    return part;
}

// Eight hex digits for a long machine name (FNV-1a), the same in every program that asks.
std::string ShortHash(const std::string& text) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", hash);
    return buf;
}

// Said once per process: the same refusal would otherwise repeat at every connection.
void Warn(const std::string& text) {
    static std::once_flag once;
    std::call_once(once, [&] { std::fprintf(stderr, "%s\n", text.c_str()); });
}

} // namespace

std::string XdgRuntimeDir() {
    std::string v = EnvAbsolute("XDG_RUNTIME_DIR");
    if (!v.empty())
        return v;
    std::string tmp = EnvAbsolute("TMPDIR");
    while (tmp.size() > 1 && tmp.back() == '/')
        tmp.pop_back();
    const std::string shared = (tmp.empty() ? "/tmp" : tmp) + "/tolvane-runtime-" + std::to_string(geteuid());
    const std::string refused = TakePrivateFolder(shared);
    if (refused.empty())
        return shared;
    // Someone else got there first: a folder of our own instead, under the user's cache folder.
    const std::string cache = XdgCacheHome();
    std::string own = cache + "/tolvane-runtime-" + HostPart();
    if (own.size() + kSocketPathBelow >= sizeof(sockaddr_un::sun_path))
        own = cache + "/tolvane-" + ShortHash(HostPart());
    std::string failed;
    if (own.size() + kSocketPathBelow >= sizeof(sockaddr_un::sun_path))
        failed = "the folder " + own + " would make socket paths too long";
    else if (!MakeDirectories(cache, 0700))
        failed = "the folder " + cache + " could not be made";
    else
        failed = TakePrivateFolder(own);
    if (!failed.empty()) {
        Warn("tolvane: refused the runtime folder: " + refused + "; no other could be used: " + failed +
             ". Set XDG_RUNTIME_DIR to a private folder.");
        return {};
    }
    Warn("tolvane: refused the runtime folder: " + refused + "; using " + own + " instead.");
    return own;
}

// Creates missing parents first by calling itself on the part before the last slash; an existing
// ancestor ends the recursion. Parents already made stay behind when a later step fails.
bool MakeDirectories(const std::string& path, unsigned mode) {
    if (path.empty())
        return false;
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash), mode))
        return false;
    // EEXIST can mean that another process made the path since the first stat, so a second stat
    // decides whether it is a directory.
    if (mkdir(path.c_str(), mode) == 0 || errno == EEXIST)
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return false;
}
