#include "dde_wire.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "xdgdirs.h"

namespace platform_detail::dde {

namespace {
std::chrono::milliseconds s_idleLimit{30000};
} // namespace

std::chrono::milliseconds IdleLimit() {
    return s_idleLimit;
}

void SetIdleLimitForTesting(std::chrono::milliseconds limit) {
    s_idleLimit = limit;
}

std::string EncodeFrame(uint8_t type, std::string_view payload) {
    std::string out;
    PutU32(out, static_cast<uint32_t>(payload.size() + 1));
    out += static_cast<char>(type);
    out += payload;
    return out;
}

TakeResult TakeFrame(std::string& buf, uint8_t& type, std::string& payload) {
    uint32_t len = 0;
    if (!GetU32(buf, 0, len))
        return TakeResult::Incomplete;
    if (len == 0 || len > kMaxFrame + 1)
        return TakeResult::Bad;
    if (buf.size() < 4 + static_cast<size_t>(len))
        return TakeResult::Incomplete;
    type = static_cast<uint8_t>(buf[4]);
    payload.assign(buf, 5, len - 1);
    buf.erase(0, 4 + static_cast<size_t>(len));
    if (buf.empty() && buf.capacity() > (64u << 10))
        std::string().swap(buf); // a large message handled: its buffer is not kept for a quiet connection
    return TakeResult::Frame;
}

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool GetU32(std::string_view in, size_t off, uint32_t& v) {
    if (in.size() < off + 4)
        return false;
    v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(in[off + static_cast<size_t>(i)]);
    return true;
}

std::string SocketDirectory() {
    std::string base = XdgRuntimeDir();
    if (base.empty() || !MakeDirectories(base, 0700))
        return {};
    std::string dir = base + "/tolvane-dde";
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st;
    // lstat does not follow a symbolic link, so a link under this name is refused, as is a
    // directory owned by another user.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return {};
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
        return {};
    return dir;
}

std::string SocketFileName(std::string_view service) {
    std::string name;
    uint64_t hash = 1469598103934665603ull; // FNV-1a over the folded name
    for (char ch : service) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        hash = (hash ^ c) * 1099511628211ull;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_') {
            name += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            name += buf;
        }
    }
    if (name.empty() || name[0] == '.')
        name = std::string(1, '_') + name;
    if (name.size() > kSocketNameMax - 5) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "~%016llx", static_cast<unsigned long long>(hash));
        name = name.substr(0, kSocketNameMax - 5 - 17) + buf;
    }
    return name + ".sock";
}

bool PeerIsSameUser(int fd, pid_t* peerPid) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    if (peerPid)
        *peerPid = cred.pid;
    return cred.uid == geteuid();
}

} // namespace platform_detail::dde
