#include "infobase_file.h"

#include "last_error.h"
#include "password_hash.h"
#include "text_rules.h"
#include "whole_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace rightsstore {
namespace {

// Exactly eight characters with no terminating zero, so it is used only together with its sizeof.
constexpr char kMagic[8] = {'T', 'L', 'V', 'I', 'N', 'F', 'O', 'B'};
constexpr uint32_t kFormatVersion = 1;
constexpr size_t kVerifierMax = 127;
// With the longest title (135 bytes) this is 8 + 4 + 16 + 2 + 135 + 2 + 127 = 294 bytes, so one
// buffer of this size holds any valid header.
constexpr size_t kHeaderMax = 8 + 4 + 16 + 2 + RM_INFOBASE_TITLE_MAX + 2 + kVerifierMax;

// Lowest byte first: 300 (0x012C) in 2 bytes becomes 2C 01. Bits above the given width are
// dropped, so the caller checks the range first.
void putLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// At most 4 bytes, as a shift by 32 would be undefined. The input is unsigned char so that bytes
// from 0x80 up are not sign-extended.
uint32_t getLe(const unsigned char* in, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(in[i]) << (8 * i);
    return value;
}

// Reads up to `capacity` bytes from the start of the file; returns the count or -1.
ssize_t readPrefix(int fd, unsigned char* buffer, size_t capacity) {
    size_t done = 0;
    while (done < capacity) {
        const ssize_t n = ::read(fd, buffer + done, capacity - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        // End of file is no error here: the short count goes back, and the caller compares it with
        // the lengths it needs.
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

std::string malformed(const std::string& path, const char* why) {
    return "Infobase file " + path + " is damaged or not an infobase file (" + why + ").";
}

} // namespace

// A title of 5 bytes and a verifier of 97 give 30 + 5 + 2 + 97 = 134. Must stay in step with the
// order in which createInfobaseFile appends the fields.
size_t infobaseContentOffset(const InfobaseFileHeader& header) {
    return 8 + 4 + 16 + 2 + header.title.size() + 2 + header.verifier.size();
}

int createInfobaseFile(const char* path, const char* title, const char* password, const std::string& content,
                       bool publicFile) {
    if (!path || !*path)
        return fail(RM_E_ARGUMENT, "No path was given for the new infobase file.");
    const std::string where = shownPath(path);
    if (!title)
        return fail(RM_E_ARGUMENT, "No title was given for the new infobase file " + where + ".");
    if (const std::string problem = nameProblem("Infobase title", title, RM_INFOBASE_TITLE_MAX); !problem.empty())
        return fail(RM_E_ARGUMENT, problem);
    if (!password || !*password)
        return fail(RM_E_ARGUMENT, "The password of the new infobase file " + where + " must not be empty.");

    // A public file of content is made from sources: its identity and its verifier's salt come from the title,
    // the password and the content, so that the same sources make the same bytes. Every other file gets fresh
    // random ones.
    NFOID identity{};
    unsigned char salt[crypto_pwhash_SALTBYTES];
    if (publicFile) {
        crypto_generichash_state state;
        crypto_generichash_init(&state, nullptr, 0, sizeof identity + sizeof salt);
        for (const std::string_view part :
             {std::string_view(title), std::string_view(password), std::string_view(content)}) {
            const uint64_t size = part.size();
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&size), sizeof size);
            crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(part.data()), part.size());
        }
        unsigned char derived[sizeof identity + sizeof salt];
        crypto_generichash_final(&state, derived, sizeof derived);
        std::memcpy(&identity, derived, sizeof identity);
        std::memcpy(salt, derived + sizeof identity, sizeof salt);
    }
    while (!identityProblem(&identity).empty()) // all zero names no infobase
        randombytes_buf(&identity, sizeof identity);
    const std::optional<std::string> verifier =
        publicFile ? hashPasswordWithSalt(password, salt) : hashPassword(password);
    if (!verifier)
        return fail(RM_E_INTERNAL, "The password of infobase file " + where + " could not be hashed (out of memory).");

    std::string bytes(kMagic, sizeof kMagic);
    putLe(bytes, kFormatVersion, 4);
    bytes.append(reinterpret_cast<const char*>(&identity), sizeof identity);
    const size_t titleLength = std::strlen(title);
    putLe(bytes, static_cast<uint32_t>(titleLength), 2);
    bytes.append(title, titleLength);
    putLe(bytes, static_cast<uint32_t>(verifier->size()), 2);
    bytes += *verifier;
    bytes += content;

    // Made whole beside the path and placed without replacing anything. A public file must be readable by
    // everyone, whatever the umask.
    const int error = publicFile ? wholefile::Create(path, bytes, 0644, wholefile::Umask::Ignored)
                                 : wholefile::Create(path, bytes, 0600);
    if (error == EEXIST)
        return fail(RM_E_EXISTS, "Infobase file " + where + " exists already; it is not overwritten.");
    if (error)
        return fail(RM_E_IO, "Infobase file " + where + " could not be created: " + std::strerror(error) + ".");
    return RM_OK;
}

// Once open has been called, every failure leaves fd at -1, so a caller has a descriptor to close
// only after RM_OK.
int openInfobaseFile(const std::string& path, HeldFiles& held, int& fd, struct stat& info) {
    const std::string shown = shownPath(path);
    const std::string heldFile =
        "File " + shown + " is not an infobase file: it is a control file open in this program.";
    // This must come before open, since a descriptor opened on a held file could not be closed
    // again. A failing stat is not reported here; the open below gives the reason.
    if (::stat(path.c_str(), &info) == 0 && held.holds(info.st_dev, info.st_ino))
        return fail(RM_E_FORMAT, heldFile);
    // O_NONBLOCK keeps the open from waiting for a writer when the path names a FIFO, and O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return fail(RM_E_IO, "Infobase file " + shown + " does not exist.");
        return fail(RM_E_IO, "Infobase file " + shown + " could not be opened: " + std::strerror(error) + ".");
    }
    if (::fstat(fd, &info) != 0) {
        // Without its identity the file might be one SQLite holds: the descriptor is never closed then.
        const int statError = errno;
        // Device and inode are given as 0 because fstat supplied neither.
        held.keepOpen(0, 0, fd);
        fd = -1;
        return fail(RM_E_IO, "Infobase file " + shown + " could not be examined: " + std::strerror(statError) + ".");
    }
    if (held.holds(info.st_dev, info.st_ino)) {
        // The path was changed to name a control file after the check above.
        held.keepOpen(info.st_dev, info.st_ino, fd);
        fd = -1;
        return fail(RM_E_FORMAT, heldFile);
    }
    // Tested after the check for held files, because only now may the descriptor be closed.
    // Directories, which open for reading without error, end here.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        fd = -1;
        return fail(RM_E_IO, "Infobase path " + shown + " is not a file.");
    }
    return RM_OK;
}

// The header is filled field by field, so after a failure it may hold some of the file's values
// and must not be used.
int readInfobaseFile(const std::string& path, InfobaseFileHeader& header, HeldFiles& held) {
    const std::string shown = shownPath(path);
    struct stat info {};
    int fd = -1;
    if (int rc = openInfobaseFile(path, held, fd, info))
        return rc;
    unsigned char buffer[kHeaderMax];
    const ssize_t size = readPrefix(fd, buffer, sizeof buffer);
    const int error = errno;
    ::close(fd);
    if (size < 0)
        return fail(RM_E_IO, "Infobase file " + shown + " could not be read: " + std::strerror(error) + ".");

    const size_t length = static_cast<size_t>(size);
    if (length < 8 || std::memcmp(buffer, kMagic, sizeof kMagic) != 0)
        return fail(RM_E_FORMAT, "File " + shown + " is not an infobase file.");
    // The fixed part up to and including the title length takes 30 bytes; everything read before
    // the next length check lies within it.
    if (length < 12 + 16 + 2)
        return fail(RM_E_FORMAT, malformed(shown, "it ends inside its header"));
    const uint32_t version = getLe(buffer + 8, 4);
    if (version != kFormatVersion)
        return fail(RM_E_VERSION, "Infobase file " + shown + " has format version " + std::to_string(version) +
                                      "; this store reads version " + std::to_string(kFormatVersion) + ".");
    std::memcpy(&header.id, buffer + 12, sizeof header.id);
    if (!identityProblem(&header.id).empty())
        return fail(RM_E_FORMAT, malformed(shown, "its identity is all zero"));
    size_t offset = 28;
    const size_t titleLength = getLe(buffer + offset, 2);
    offset += 2;
    // The extra 2 covers the verifier length behind the title: a title of 10 bytes needs 30 + 10 +
    // 2 = 42 bytes in the buffer.
    if (titleLength == 0 || titleLength > RM_INFOBASE_TITLE_MAX || offset + titleLength + 2 > length)
        return fail(RM_E_FORMAT, malformed(shown, "bad title length"));
    header.title.assign(reinterpret_cast<const char*>(buffer + offset), titleLength);
    offset += titleLength;
    if (!nameProblem("Title", header.title, RM_INFOBASE_TITLE_MAX).empty())
        return fail(RM_E_FORMAT, malformed(shown, "bad title"));
    const size_t verifierLength = getLe(buffer + offset, 2);
    offset += 2;
    if (verifierLength == 0 || verifierLength > kVerifierMax || offset + verifierLength > length)
        return fail(RM_E_FORMAT, malformed(shown, "bad password verifier length"));
    header.verifier.assign(reinterpret_cast<const char*>(buffer + offset), verifierLength);
    // verifierProblem returns the second half of a sentence, such as "is missing or malformed",
    // which is completed here.
    if (const std::string problem = verifierProblem(header.verifier); !problem.empty())
        return fail(RM_E_FORMAT, "The password verifier of infobase file " + shown + " " + problem + ".");
    return RM_OK;
}

} // namespace rightsstore
