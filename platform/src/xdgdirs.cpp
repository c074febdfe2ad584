/*
 * Works out configuration, data and runtime directories from the environment, with fixed
 * fallbacks. Variables are read afresh on every call, and only absolute paths are accepted, so a
 * relative setting counts as unset. The configuration and data lookups return paths without
 * checking that they exist. The runtime lookup may create its fallback directory, and
 * MakeDirectories creates the path it is given.
 */
#include "xdgdirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

std::string XdgRuntimeDir() {
    std::string v = EnvAbsolute("XDG_RUNTIME_DIR");
    if (!v.empty())
        return v;
    std::string dir = "/tmp/tolvane-runtime-" + std::to_string(geteuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // Someone else may have made it first: use it only when it is really ours and private.
    struct stat st;
    // lstat does not follow a symbolic link, so a link at this name is refused even if it leads to
    // a directory of ours.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return {};
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
        return {};
    return dir;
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
