#include "whole_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace wholefile {
namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file system cannot do this way of placing a file (network and foreign file systems).
bool CannotPlaceThisWay(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EPERM ||
           error == EXDEV;
}

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

// Writes the content and syncs it: 0 or the errno value.
int WriteAndSync(int fd, std::string_view bytes) {
    if (const int error = WriteAll(fd, bytes))
        return error;
    return ::fsync(fd) == 0 ? 0 : errno;
}

// Six characters for a temporary name, from the kernel's random source (a clock and the process where that
// fails: the exclusive create catches any clash).
std::string RandomSuffix() {
    static const char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6];
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) * 2654435761u ^ ::getpid();
        for (unsigned char& c : random) {
            c = static_cast<unsigned char>(seed);
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        }
    }
    std::string suffix;
    for (unsigned char c : random)
        suffix += kCharacters[c % (sizeof kCharacters - 1)];
    return suffix;
}

} // namespace

NewFileBeside::NewFileBeside(const std::string& path, mode_t mode, Umask umask) : m_path(path) {
    const size_t slash = path.rfind('/');
    const std::string prefix = slash == std::string::npos ? "." : path.substr(0, slash + 1) + ".";
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = prefix + base + ".new-" + RandomSuffix();
        m_fd = ::open(m_temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (m_fd >= 0 || errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        m_error = errno;
        m_temporary.clear();
        return;
    }
    if (umask == Umask::Ignored && ::fchmod(m_fd, mode) != 0) {
        m_error = errno;
        return;
    }
    ::flock(m_fd, LOCK_EX);
}

NewFileBeside::~NewFileBeside() {
    if (m_fd < 0)
        return;
    // Removed only while the name still holds our file: a caller may have removed it already.
    struct stat ours {
    }, named{};
    if (!m_placed && ::fstat(m_fd, &ours) == 0 && ::lstat(m_temporary.c_str(), &named) == 0 &&
        ours.st_dev == named.st_dev && ours.st_ino == named.st_ino)
        ::unlink(m_temporary.c_str());
    ::close(m_fd);
}

int NewFileBeside::PlaceWithoutReplacing() {
    if (m_error)
        return m_error;
    if (::renameat2(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, m_path.c_str(), RENAME_NOREPLACE) != 0) {
        if (const int error = errno; !CannotPlaceThisWay(error))
            return error;
        // A second name for the file, which link refuses to give when the name exists; then the first goes.
        if (::link(m_temporary.c_str(), m_path.c_str()) != 0) {
            const int error = errno;
            return CannotPlaceThisWay(error) ? kCannotPlace : error;
        }
        ::unlink(m_temporary.c_str());
    }
    m_placed = true;
    SyncFolderOf(m_path);
    return 0;
}

int NewFileBeside::PlaceReplacing() {
    if (m_error)
        return m_error;
    if (::rename(m_temporary.c_str(), m_path.c_str()) != 0)
        return errno;
    m_placed = true;
    SyncFolderOf(m_path);
    return 0;
}

int SyncFolderOf(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

bool IsTemporaryName(const std::string& name) {
    const size_t mark = name.rfind(".new-");
    return name.size() > 1 && name[0] == '.' && mark != std::string::npos && mark > 1 && name.size() == mark + 5 + 6;
}

int Replace(const std::string& path, std::string_view bytes, mode_t newMode, Umask umask) {
    struct stat old {};
    const bool existing = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // An existing file's content is not readable by others while it is written; its own bits come at the end.
    NewFileBeside file(path, existing ? 0600 : newMode, existing ? Umask::Ignored : umask);
    if (file.Error())
        return file.Error();
    if (existing) {
        // Owner and group first: a change of owner clears the set-user and set-group bits.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
            ::fchown(file.Descriptor(), old.st_uid, old.st_gid) != 0 && errno != EPERM)
            return errno;
        if (::fchmod(file.Descriptor(), old.st_mode & 07777) != 0)
            return errno;
    }
    if (const int error = WriteAndSync(file.Descriptor(), bytes))
        return error;
    return file.PlaceReplacing();
}

int Create(const std::string& path, std::string_view bytes, mode_t mode, Umask umask) {
    struct stat there {};
    if (::lstat(path.c_str(), &there) == 0)
        return EEXIST;
    {
        NewFileBeside file(path, mode, umask);
        if (file.Error())
            return file.Error();
        if (const int error = WriteAndSync(file.Descriptor(), bytes))
            return error;
        if (const int placed = file.PlaceWithoutReplacing(); placed != NewFileBeside::kCannotPlace)
            return placed;
    }
    // Where nothing better works: an exclusive create at the path, then the content.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0)
        return errno;
    int error = umask == Umask::Ignored && ::fchmod(fd, mode) != 0 ? errno : WriteAndSync(fd, bytes);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error) {
        ::unlink(path.c_str());
        return error;
    }
    SyncFolderOf(path);
    return 0;
}

} // namespace wholefile
