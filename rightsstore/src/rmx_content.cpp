// The exported calls for infobase content (rmcontent.h). Content layout, after the infobase header:
//   4 bytes  magic "TLVC"
//   4 bytes  entry count n, little-endian
//   n times: 2 bytes name length, the name, 4 bytes data length, the data (all lengths little-endian)
// and nothing after the last entry.
#include "rmcontent.h"

#include "infobase_file.h"
#include "store_call.h"
#include "text_rules.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace rightsstore;

namespace {

constexpr char kContentMagic[4] = {'T', 'L', 'V', 'C'};

// Takes 64 bits so that a size_t fits without a cast; the callers check the limits before a value
// is cut to 2 or 4 bytes.
void putLe(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The inner cast stops sign extension: a byte 0xF0 held in a signed char would otherwise set all
// the higher bits. The caller makes sure that the bytes lie within the string.
uint32_t getLe(const std::string& in, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + static_cast<size_t>(i)])) << (8 * i);
    return value;
}

// Appends entry by entry while checking, so after a failure the output holds a partial content and
// must be dropped.
int encodeContent(const char* path, const RMXCONTENTENTRYA* entries, size_t count, std::string& out) {
    const std::string where = shownPath(path);
    if (count > RMX_CONTENT_ENTRIES_MAX)
        return fail(RM_E_ARGUMENT, "Infobase file " + where + " would hold " + std::to_string(count) +
                                       " entries; at most " + std::to_string(RMX_CONTENT_ENTRIES_MAX) + " fit.");
    // A null array is fine for a count of 0, which gives just the 8 bytes of magic and count.
    if (count > 0 && !entries)
        return fail(RM_E_ARGUMENT, "No entries were given for infobase file " + where + ".");
    out.assign(kContentMagic, sizeof kContentMagic);
    putLe(out, count, 4);
    std::set<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        const RMXCONTENTENTRYA& e = entries[i];
        if (!e.pszName)
            return fail(RM_E_ARGUMENT,
                        "Entry " + std::to_string(i + 1) + " of infobase file " + where + " has no name.");
        if (const std::string problem = nameProblem("Entry name", e.pszName, RMX_CONTENT_NAME_MAX); !problem.empty())
            return fail(RM_E_ARGUMENT, problem);
        // Names are compared byte by byte, so two that differ only in case are both accepted.
        // parseContent applies the same rule.
        if (!names.insert(e.pszName).second)
            return fail(RM_E_ARGUMENT, "Entry " + quoted(e.pszName) + " appears twice in infobase file " + where + ".");
        if (e.cbData > 0 && !e.pData)
            return fail(RM_E_ARGUMENT, "Entry " + quoted(e.pszName) + " of infobase file " + where + " has no data.");
        // The first comparison keeps the sum in the second from wrapping around when cbData is
        // close to the largest size_t.
        if (e.cbData > RMX_CONTENT_SIZE_MAX || out.size() + e.cbData > RMX_CONTENT_SIZE_MAX)
            return fail(RM_E_ARGUMENT, "The content of infobase file " + where + " is larger than " +
                                           std::to_string(RMX_CONTENT_SIZE_MAX >> 20) + " MiB.");
        const size_t nameLength = std::strlen(e.pszName);
        putLe(out, nameLength, 2);
        out.append(e.pszName, nameLength);
        putLe(out, e.cbData, 4);
        // An entry without data may have a null pointer, which must not reach append.
        out.append(e.pData ? e.pData : "", e.cbData);
    }
    return RM_OK;
}

// The whole file, refused before reading when it is larger than the cap. A file that SQLite holds in this
// process is refused before it is opened, and its descriptor is never closed when it takes that place late.
int readCapped(const std::string& path, std::string& bytes, HeldFiles& held) {
    const std::string shown = shownPath(path);
    struct stat info {};
    int fd = -1;
    if (int rc = openInfobaseFile(path, held, fd, info))
        return rc;
    // Tested before the buffer is allocated, so a huge file costs no memory.
    if (static_cast<unsigned long long>(info.st_size) > RMX_CONTENT_SIZE_MAX) {
        ::close(fd);
        return fail(RM_E_FORMAT, "Infobase file " + shown + " is larger than " +
                                     std::to_string(RMX_CONTENT_SIZE_MAX >> 20) + " MiB; it is not read.");
    }
    bytes.assign(static_cast<size_t>(info.st_size) + 1, '\0'); // one more byte shows a file that grew
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Saved before close, which may change errno.
            const int error = errno;
            ::close(fd);
            return fail(RM_E_IO, "Infobase file " + shown + " could not be read: " + std::strerror(error) + ".");
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    // For a file of 100 bytes the buffer takes 101. If the file grows meanwhile, byte 101 arrives
    // and the call reports RM_E_BUSY; if it shrinks to 90, only those 90 are kept and the later
    // checks judge them.
    if (done > static_cast<size_t>(info.st_size))
        return fail(RM_E_BUSY, "Infobase file " + shown + " changed while it was read.");
    bytes.resize(done);
    return RM_OK;
}

// Positions within the file's bytes instead of copies, so they are valid only while that string
// stays unchanged.
struct Entry {
    size_t nameAt, nameLength, dataAt, dataLength;
};

// Checks the whole content before any entry is reported.
int parseContent(const std::string& path, const std::string& bytes, size_t at, std::vector<Entry>& entries) {
    // A file without any content is valid and has no entries. The caller guarantees that at is not
    // beyond the end, which keeps the subtractions below from wrapping.
    if (at == bytes.size())
        return RM_OK;
    const auto damaged = [&](const char* why) {
        return fail(RM_E_FORMAT, "The content of infobase file " + shownPath(path) + " is damaged (" + why + ").");
    };
    if (bytes.size() - at < 8 || std::memcmp(bytes.data() + at, kContentMagic, sizeof kContentMagic) != 0)
        return damaged("no content header");
    const uint32_t count = getLe(bytes, at + 4, 4);
    if (count > RMX_CONTENT_ENTRIES_MAX)
        return damaged("too many entries");
    at += 8;
    std::set<std::string> names;
    for (uint32_t i = 0; i < count; ++i) {
        if (bytes.size() - at < 2)
            return damaged("it ends inside an entry");
        Entry e{};
        e.nameLength = getLe(bytes, at, 2);
        e.nameAt = at + 2;
        // The 4 added bytes are the data length behind the name: a name of 5 bytes needs 9 more
        // bytes in the file.
        if (e.nameLength == 0 || e.nameLength > RMX_CONTENT_NAME_MAX || bytes.size() - e.nameAt < e.nameLength + 4)
            return damaged("bad entry name length");
        const std::string name = bytes.substr(e.nameAt, e.nameLength);
        if (!nameProblem("Entry name", name, RMX_CONTENT_NAME_MAX).empty() || !names.insert(name).second)
            return damaged("bad entry name");
        e.dataLength = getLe(bytes, e.nameAt + e.nameLength, 4);
        e.dataAt = e.nameAt + e.nameLength + 4;
        // Compares with what is left instead of adding the length to the position, so a huge
        // stated length cannot overflow.
        if (bytes.size() - e.dataAt < e.dataLength)
            return damaged("bad entry length");
        // The check above keeps this at or before the end, as the next round requires.
        at = e.dataAt + e.dataLength;
        entries.push_back(e);
    }
    if (at != bytes.size())
        return damaged("bytes after the last entry");
    return RM_OK;
}

} // namespace

extern "C" {

// The content is encoded completely before the file is created, so a bad entry leaves no file. The
// last argument makes the file readable by everyone.
RMAPI int RMX_CreateInfobaseContentA(const char* pszPath, const char* pszTitle, const char* pszPassword,
                                     const RMXCONTENTENTRYA* pEntries, size_t nEntries) {
    return storeCall([&](StoreRegistry&) {
        if (!pszPath || !*pszPath)
            return fail(RM_E_ARGUMENT, "No path was given for the new infobase file.");
        std::string content;
        if (int rc = encodeContent(pszPath, pEntries, nEntries, content))
            return rc;
        return createInfobaseFile(pszPath, pszTitle, pszPassword, content, true);
    });
}

RMAPI int RMX_ReadInfobaseContentA(const char* pszPath, char* pszTitle, size_t cbTitle, RMX_CONTENTPROC pfnEntry,
                                   void* pContext) {
    return storeCall([&](StoreRegistry& registry) {
        if (!pszPath || !*pszPath)
            return fail(RM_E_ARGUMENT, "No infobase file path was given.");
        // The buffer must have room for the longest title, whatever the length of the actual one,
        // so the outcome does not depend on the file.
        if (!pszTitle || cbTitle < RM_INFOBASE_TITLE_MAX + 1)
            return fail(RM_E_ARGUMENT, "The title buffer for infobase file " + shownPath(pszPath) + " is too small.");
        const std::string path(pszPath);
        std::string bytes;
        if (int rc = readCapped(path, bytes, registry))
            return rc;
        InfobaseFileHeader header;
        if (int rc = readInfobaseFile(path, header, registry))
            return rc;
        // The header was read a second time by the check above: both reads must agree.
        const size_t offset = infobaseContentOffset(header);
        // The title begins at byte 30. The size is tested first because compare throws when its
        // start lies beyond the end.
        if (bytes.size() < offset || bytes.compare(30, header.title.size(), header.title) != 0)
            return fail(RM_E_BUSY, "Infobase file " + shownPath(path) + " changed while it was read.");
        std::vector<Entry> entries;
        if (int rc = parseContent(path, bytes, offset, entries))
            return rc;
        // Written only after the whole content has passed, so a damaged file leaves the caller's
        // buffer untouched. The title limit guarantees room for the final zero.
        std::memcpy(pszTitle, header.title.c_str(), header.title.size() + 1);
        for (const Entry& e : entries) {
            // Copied to get a terminating zero, since in the file the data length follows the name
            // directly.
            const std::string name = bytes.substr(e.nameAt, e.nameLength);
            // Without a callback the call only checks the file and gives its title. Here a result
            // other than 0 stops the walk, the opposite of the RM_ walks, and the call still
            // returns RM_OK. The data has no terminator of its own and is gone after the call.
            if (pfnEntry && pfnEntry(name.c_str(), bytes.data() + e.dataAt, e.dataLength, pContext) != 0)
                break;
        }
        return RM_OK;
    });
}

} // extern "C"
