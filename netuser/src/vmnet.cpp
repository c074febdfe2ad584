#include "vmnet.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "utf8_text.h"

namespace {

constexpr size_t kMaxUserName = 31;

bool NameOfUser(uid_t uid, std::string& name) {
    std::vector<char> buf(16384);
    struct passwd pw;
    struct passwd* result = nullptr;
    int rc;
    // ERANGE means the record did not fit: the buffer grows from 16384 to 65536, 262144 and at
    // last 1048576 bytes before the lookup gives up.
    while ((rc = getpwuid_r(uid, &pw, buf.data(), buf.size(), &result)) == ERANGE && buf.size() < (1u << 20))
        buf.resize(buf.size() * 4);
    if (rc != 0 || result == nullptr || result->pw_name == nullptr || *result->pw_name == '\0')
        return false;
    // pw_name points into buf, so the text is copied before buf is destroyed.
    name = result->pw_name;
    return true;
}

void CopyName(const std::string& name, char* out, size_t cb) {
    const size_t n = Utf8CutLength(name, std::min(cb - 1, kMaxUserName));
    std::memcpy(out, name.data(), n);
    out[n] = '\0';
}

} // namespace

extern "C" __attribute__((visibility("default"))) int VMNet_GetUser(const char* pszPath, char* pszUser, int cbUser) {
    if (pszUser == nullptr || cbUser <= 0)
        return EINVAL;
    pszUser[0] = '\0';
    std::string name;
    if (pszPath != nullptr && *pszPath != '\0') {
        struct stat st;
        // stat follows symbolic links, so a link gives its target's owner.
        if (stat(pszPath, &st) != 0)
            return errno;
        if (!NameOfUser(st.st_uid, name))
            name = std::to_string(st.st_uid);
    } else if (!NameOfUser(geteuid(), name)) {
        const char* login = std::getenv("LOGNAME");
        if (login == nullptr || *login == '\0')
            return ENOENT;
        name = login;
    }
    CopyName(name, pszUser, static_cast<size_t>(cbUser));
    return 0;
}
