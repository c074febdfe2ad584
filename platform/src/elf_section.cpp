/*
 * Finds one section of an ELF file by name and copies out its contents, reading just the headers
 * and bytes it needs. ReadElfSection opens the file, checks the identification bytes and records
 * word size and byte order in an ElfFile. Find then walks the section header table through that
 * object, whose reads are checked against the file size taken at opening. Malformed or oversized
 * input ends as NotElf, while ReadError means the path could not be opened or examined, or is not
 * a regular file.
 */
#include "elf_section.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform_detail {
namespace {

class ElfFile {
public:
    explicit ElfFile(int fd, uint64_t size) : m_fd(fd), m_size(size) {}

    // The range test subtracts instead of adding, so a huge off cannot wrap around and pass it. If
    // the file shrinks meanwhile, pread returns 0, which counts as failure.
    bool Read(uint64_t off, void* buf, size_t n) const {
        if (off > m_size || n > m_size - off)
            return false;
        size_t done = 0;
        while (done < n) {
            ssize_t r = pread(m_fd, static_cast<char*>(buf) + done, n - done, static_cast<off_t>(off + done));
            if (r <= 0)
                return false;
            done += static_cast<size_t>(r);
        }
        return true;
    }

    // width may be at most 8, the size of b. Bytes are folded in from the most significant one: 34
    // 12 in a little-endian file is taken as 12, then 34, giving 0x1234.
    bool Uint(uint64_t off, size_t width, uint64_t& v) const {
        unsigned char b[8];
        if (!Read(off, b, width))
            return false;
        v = 0;
        for (size_t i = 0; i < width; ++i) {
            size_t k = m_bigEndian ? i : width - 1 - i;
            v = (v << 8) | b[k];
        }
        return true;
    }

    bool m_bigEndian = false;
    bool m_64 = false;

private:
    int m_fd;
    uint64_t m_size;
};

struct SectionHeader {
    uint64_t name = 0, type = 0, offset = 0, size = 0, link = 0;
};

bool ReadSectionHeader(const ElfFile& f, uint64_t shoff, uint64_t entsize, uint64_t index, SectionHeader& sh) {
    uint64_t base = shoff + index * entsize;
    if (f.m_64)
        return f.Uint(base, 4, sh.name) && f.Uint(base + 4, 4, sh.type) && f.Uint(base + 24, 8, sh.offset) &&
               f.Uint(base + 32, 8, sh.size) && f.Uint(base + 40, 4, sh.link);
    return f.Uint(base, 4, sh.name) && f.Uint(base + 4, 4, sh.type) && f.Uint(base + 16, 4, sh.offset) &&
           f.Uint(base + 20, 4, sh.size) && f.Uint(base + 24, 4, sh.link);
}

constexpr uint64_t kShtNobits = 8;
constexpr uint64_t kShnXindex = 0xFFFF;

ElfSectionResult Find(const ElfFile& f, const std::string& name, std::string& out, size_t maxSize) {
    uint64_t shoff = 0, entsize = 0, shnum = 0, shstrndx = 0;
    bool ok =
        f.m_64
            ? f.Uint(0x28, 8, shoff) && f.Uint(0x3A, 2, entsize) && f.Uint(0x3C, 2, shnum) && f.Uint(0x3E, 2, shstrndx)
            : f.Uint(0x20, 4, shoff) && f.Uint(0x2E, 2, entsize) && f.Uint(0x30, 2, shnum) && f.Uint(0x32, 2, shstrndx);
    if (!ok || shoff == 0)
        return ElfSectionResult::NotElf;
    if (entsize < (f.m_64 ? 64u : 40u))
        return ElfSectionResult::NotElf;
    SectionHeader first;
    if (!ReadSectionHeader(f, shoff, entsize, 0, first))
        return ElfSectionResult::NotElf;
    if (shnum == 0)
        shnum = first.size; // many sections: the real count lives in section 0
    // An index too large for the 16-bit header field is stored there as 0xFFFF, with the real one
    // in the link field of section 0.
    if (shstrndx == kShnXindex)
        shstrndx = first.link;
    if (shnum > 0x100000 || shstrndx >= shnum)
        return ElfSectionResult::NotElf;
    SectionHeader strtab;
    if (!ReadSectionHeader(f, shoff, entsize, shstrndx, strtab))
        return ElfSectionResult::NotElf;
    for (uint64_t i = 1; i < shnum; ++i) {
        SectionHeader sh;
        if (!ReadSectionHeader(f, shoff, entsize, i, sh))
            return ElfSectionResult::NotElf;
        // The name must fit in the string table with its terminator, so ".text" needs 6 bytes.
        // Comparing the terminator as well keeps ".text" from matching ".text2".
        if (sh.name >= strtab.size || strtab.size - sh.name < name.size() + 1)
            continue;
        std::string candidate(name.size() + 1, '\0');
        if (!f.Read(strtab.offset + sh.name, candidate.data(), candidate.size()))
            return ElfSectionResult::NotElf;
        if (candidate.compare(0, name.size(), name) != 0 || candidate.back() != '\0')
            continue;
        // The first section with this name decides the result. A NOBITS section occupies no space
        // in the file, so it has no contents to read.
        if (sh.type == kShtNobits || sh.size > maxSize)
            return ElfSectionResult::NotElf;
        out.assign(static_cast<size_t>(sh.size), '\0');
        return f.Read(sh.offset, out.data(), out.size()) ? ElfSectionResult::Found : ElfSectionResult::NotElf;
    }
    return ElfSectionResult::NoSuchSection;
}

} // namespace

ElfSectionResult ReadElfSection(const std::string& path, const std::string& name, std::string& out, size_t maxSize) {
    out.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ElfSectionResult::ReadError;
    struct stat st;
    bool statOk = fstat(fd, &st) == 0;
    if (!statOk || !S_ISREG(st.st_mode)) {
        int e = !statOk ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = e;
        return ElfSectionResult::ReadError;
    }
    ElfFile f(fd, static_cast<uint64_t>(st.st_size));
    unsigned char ident[16];
    ElfSectionResult result = ElfSectionResult::NotElf;
    // The literal below is split because E is a hex digit and would otherwise be read as part of
    // the \x7f escape.
    if (f.Read(0, ident, sizeof ident) &&
        std::memcmp(ident,
                    "\x7f"
                    "ELF",
                    4) == 0 &&
        (ident[4] == 1 || ident[4] == 2) && (ident[5] == 1 || ident[5] == 2)) {
        // Both flags must be set before Find runs, since they select its header offsets and the
        // byte order in Uint.
        f.m_64 = ident[4] == 2;
        f.m_bigEndian = ident[5] == 2;
        result = Find(f, name, out, maxSize);
    }
    close(fd);
    // Find may already have sized out when its last read fails.
    if (result != ElfSectionResult::Found)
        out.clear();
    return result;
}

} // namespace platform_detail
