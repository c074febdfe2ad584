/*
 * Turns a module handle, a resource type and an id into a span of bytes inside that module's blob,
 * and copies strings out of such spans. A lookup resolves the two exported symbols, checks the
 * header, then searches the sorted directory; nothing is cached, so each lookup repeats these
 * steps. The string functions sit on top of that path. The only state kept between calls is the
 * resource handle, a plain global without locking.
 */
#include "resource_module.h"

#include <cstring>

#include "byte_reader.h"
#include "module_symbol.h"
#include "utf8_text.h"

namespace {

HINSTANCE s_hResource = nullptr;

struct DirectoryEntry {
    uint32_t type, id, offset, size;
};

// Reads the header of a blob; false unless magic, version and sizes agree.
bool ReadHeader(const ResourceData& blob, uint32_t& count) {
    if (!blob.data || blob.size < kResHeaderSize)
        return false;
    if (std::memcmp(blob.data, kResMagic, sizeof kResMagic) != 0)
        return false;
    ByteReader r(blob.data + sizeof kResMagic, blob.size - sizeof kResMagic);
    uint16_t version = r.u16();
    // Skips the u16 after the version, so that the total size is read from offset 8 and the count
    // from offset 12.
    r.u16();
    uint32_t total = r.u32();
    count = r.u32();
    if (!r.ok() || version != kResFormatVersion || total != blob.size)
        return false;
    // Dividing avoids the overflow that count * 16 could have in 32 bits. A 48-byte blob has room
    // for (48 - 16) / 16 = 2 entries.
    return count <= (blob.size - kResHeaderSize) / kResEntrySize;
}

// The index must be below the count that ReadHeader accepted: the reader is bounded to one entry's
// 16 bytes, not to the blob.
DirectoryEntry ReadEntry(const ResourceData& blob, uint32_t index) {
    ByteReader r(blob.data + kResHeaderSize + size_t(index) * kResEntrySize, kResEntrySize);
    DirectoryEntry e;
    e.type = r.u32();
    e.id = r.u32();
    e.offset = r.u32();
    e.size = r.u32();
    return e;
}

bool EntryLess(const DirectoryEntry& e, uint32_t type, uint32_t id) {
    return e.type < type || (e.type == type && e.id < id);
}

} // namespace

void AfxSetResourceHandle(HINSTANCE hInstance) {
    s_hResource = hInstance;
}
HINSTANCE AfxGetResourceHandle() {
    return s_hResource;
}

bool GetResourceBlob(HINSTANCE hInstance, ResourceData& blob) {
    blob = {};
    if (!hInstance)
        return false;
    const void* data = ModuleDataSymbol(hInstance, kResBlobSymbol);
    const void* size = ModuleDataSymbol(hInstance, kResBlobSizeSymbol);
    if (!data || !size)
        return false;
    unsigned int n = 0;
    std::memcpy(&n, size, sizeof n);
    ResourceData candidate{static_cast<const unsigned char*>(data), n};
    uint32_t count = 0;
    if (!ReadHeader(candidate, count))
        return false;
    blob = candidate;
    return true;
}

bool FindResourceInBlob(const ResourceData& blob, ResourceType type, unsigned id, ResourceData& out) {
    // Clears the output before the blob is read, so the two must not be the same object.
    out = {};
    uint32_t count = 0;
    if (!ReadHeader(blob, count))
        return false;
    const uint32_t t = static_cast<uint32_t>(type);
    // Finds the first entry not less than (type, id). With ids 10, 20, 30 of one type, a search
    // for 20 narrows 0..3 to 0..1, then stops at 1.
    uint32_t lo = 0, hi = count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (EntryLess(ReadEntry(blob, mid), t, id))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == count)
        return false;
    DirectoryEntry e = ReadEntry(blob, lo);
    if (e.type != t || e.id != id)
        return false;
    // Subtracting cannot wrap once the offset is checked, whereas a 32-bit sum could: 0xFFFFFFF0 +
    // 0x20 gives 0x10.
    if (e.offset > blob.size || e.size > blob.size - e.offset)
        return false;
    out = {blob.data + e.offset, e.size};
    return true;
}

bool FindResourceData(HINSTANCE hInstance, ResourceType type, unsigned id, ResourceData& out) {
    ResourceData blob;
    out = {};
    return GetResourceBlob(hInstance, blob) && FindResourceInBlob(blob, type, id, out);
}

int LoadStringA(HINSTANCE hInstance, unsigned id, char* buf, int cchMax) {
    if (!buf || cchMax <= 0)
        return 0;
    // Terminated before the lookup, so an absent string leaves an empty text.
    buf[0] = '\0';
    ResourceData s;
    if (!FindResourceData(hInstance, ResourceType::String, id, s))
        return 0;
    const char* text = reinterpret_cast<const char*>(s.data);
    const size_t n = Utf8CutLength(std::string_view(text, s.size), size_t(cchMax) - 1);
    std::memcpy(buf, text, n);
    buf[n] = '\0';
    return int(n);
}

bool LoadResString(HINSTANCE hInstance, unsigned id, std::string& out) {
    out.clear();
    ResourceData s;
    if (!FindResourceData(hInstance, ResourceType::String, id, s) || s.size == 0)
        return false;
    out.assign(reinterpret_cast<const char*>(s.data), s.size);
    return true;
}

std::string LoadResString(unsigned id) {
    std::string s;
    LoadResString(AfxGetResourceHandle(), id, s);
    return s;
}

bool LoadDocStringPart(HINSTANCE hInstance, unsigned id, int index, std::string& out) {
    out.clear();
    std::string all;
    if (index < 0 || !LoadResString(hInstance, id, all))
        return false;
    size_t start = 0;
    // Each pass skips one separator. In "A\nB\n\nD", index 1 gives "B", index 2 is empty and index
    // 4 runs out of separators, so both of the latter return false.
    for (int i = 0; i < index; ++i) {
        size_t nl = all.find('\n', start);
        if (nl == std::string::npos)
            return false;
        start = nl + 1;
    }
    size_t end = all.find('\n', start);
    out = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return !out.empty();
}
