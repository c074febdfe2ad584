/*
 * Reads a data-only ELF shared object into private memory and hands out pointers to its exported
 * data by name. DataModule::Open copies the whole file, then has Inspect check it through the
 * bounds-checked MappedElf view and gather a file offset for each exported object. Only when
 * Inspect returns an empty reason does Open build a module and turn the offsets into addresses
 * inside the copy. The module owns that copy and its destructor unmaps it, so a pointer got from
 * Symbol must not be used after the module is deleted.
 */
#include "data_module.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform_detail {
namespace {

// A resource library holds a few megabytes of pictures and texts at most.
constexpr size_t kDataModuleMax = size_t(256) << 20;

// A view that does not own its bytes; the mapping must outlive it.
class MappedElf {
public:
    MappedElf(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}

    // Subtracting from the size instead of adding to the offset avoids overflow with huge offsets.
    // With 100 bytes and a 16-byte T, offset 84 passes and offset 90 fails, since only 10 bytes
    // are left.
    template <class T> bool Read(uint64_t at, T& out) const {
        if (at > m_size || sizeof(T) > m_size - at)
            return false;
        // Copied because a file offset need not be aligned for T.
        std::memcpy(&out, m_data + at, sizeof(T));
        return true;
    }
    bool Contains(uint64_t at, uint64_t n) const { return at <= m_size && n <= m_size - at; }
    // A NUL-terminated name inside [table, table + tableSize), or false.
    bool Name(uint64_t table, uint64_t tableSize, uint64_t at, std::string& out) const {
        if (!Contains(table, tableSize) || at >= tableSize)
            return false;
        const char* p = reinterpret_cast<const char*>(m_data + table + at);
        // The search stops at the table's end, so a last name without its NUL is refused rather
        // than read on into other data.
        const void* end = std::memchr(p, '\0', tableSize - at);
        if (end == nullptr)
            return false;
        out.assign(p, static_cast<const char*>(end));
        return true;
    }
    // Does no check of its own: pass only offsets that Contains has accepted.
    const unsigned char* At(uint64_t at) const { return m_data + at; }

private:
    const unsigned char* m_data;
    size_t m_size;
};

bool IsStartupTag(Elf64_Sxword tag) {
    return tag == DT_INIT || tag == DT_FINI || tag == DT_INIT_ARRAY || tag == DT_FINI_ARRAY || tag == DT_PREINIT_ARRAY;
}

// These tags give table sizes, so a tag with value 0 is harmless; the start-up tags above count by
// their mere presence.
bool IsRelocationSizeTag(Elf64_Sxword tag) {
    return tag == DT_RELASZ || tag == DT_RELSZ || tag == DT_PLTRELSZ || tag == DT_RELRSZ;
}

// Checks the mapped file and collects its data symbols; an empty result means it is fit, else the reason.
std::string Inspect(const MappedElf& f, std::unordered_map<std::string, uint64_t>& symbolOffsets) {
    Elf64_Ehdr eh;
    if (!f.Read(0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0)
        return "it is not a shared library";
    // The entry sizes must match because the header tables below are walked in steps of these
    // structs.
    if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB || eh.e_type != ET_DYN ||
        eh.e_phentsize != sizeof(Elf64_Phdr) || eh.e_shentsize != sizeof(Elf64_Shdr))
        return "it is not a shared library of this machine";

    std::vector<Elf64_Phdr> segments(eh.e_phnum);
    for (size_t i = 0; i < segments.size(); ++i)
        if (!f.Read(eh.e_phoff + i * sizeof(Elf64_Phdr), segments[i]))
            return "its program headers are damaged";
    for (const Elf64_Phdr& p : segments) {
        if (p.p_type == PT_LOAD && (p.p_flags & PF_X) && p.p_memsz > 0)
            return "it holds code";
        if (p.p_type == PT_INTERP)
            return "it is a program";
        if (p.p_type == PT_TLS)
            return "it needs thread-local storage";
    }
    for (const Elf64_Phdr& p : segments) {
        if (p.p_type != PT_DYNAMIC)
            continue;
        // This check is what lets the loop ignore the result of Read. A trailing part shorter than
        // one entry is skipped: 40 bytes hold two 16-byte entries.
        if (!f.Contains(p.p_offset, p.p_filesz))
            return "its dynamic section is damaged";
        for (uint64_t at = p.p_offset; at + sizeof(Elf64_Dyn) <= p.p_offset + p.p_filesz; at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn d;
            f.Read(at, d);
            if (d.d_tag == DT_NULL)
                break;
            if (d.d_tag == DT_NEEDED)
                return "it needs other libraries";
            if (IsStartupTag(d.d_tag))
                return "it runs start-up code";
            if (d.d_tag == DT_TEXTREL || (IsRelocationSizeTag(d.d_tag) && d.d_un.d_val > 0))
                return "it needs relocations when loaded";
        }
    }

    // Sections are checked as well as segments, so code or relocations that show up in only one of
    // the two tables are still found.
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    for (size_t i = 0; i < sections.size(); ++i)
        if (!f.Read(eh.e_shoff + i * sizeof(Elf64_Shdr), sections[i]))
            return "its section headers are damaged";
    for (const Elf64_Shdr& s : sections) {
        if ((s.sh_flags & SHF_EXECINSTR) && s.sh_size > 0)
            return "it holds code";
        if ((s.sh_type == SHT_REL || s.sh_type == SHT_RELA || s.sh_type == SHT_RELR) && s.sh_size > 0)
            return "it needs relocations when loaded";
        if ((s.sh_type == SHT_INIT_ARRAY || s.sh_type == SHT_FINI_ARRAY || s.sh_type == SHT_PREINIT_ARRAY) &&
            s.sh_size > 0)
            return "it runs start-up code";
    }

    // The file offset of [vaddr, vaddr + size) when it lies in the file part of one loaded segment.
    auto fileOffset = [&](uint64_t vaddr, uint64_t size, uint64_t& off) {
        // Works on p_filesz, so zero-filled data that has no bytes in the file is refused. For a
        // segment at address 0x1000 with file offset 0x400 and 0x200 file bytes, a 0x20-byte
        // symbol at 0x1010 gives offset 0x410.
        for (const Elf64_Phdr& p : segments)
            if (p.p_type == PT_LOAD && vaddr >= p.p_vaddr && size <= p.p_filesz &&
                vaddr - p.p_vaddr <= p.p_filesz - size) {
                off = p.p_offset + (vaddr - p.p_vaddr);
                return f.Contains(off, size);
            }
        return false;
    };
    for (const Elf64_Shdr& s : sections) {
        if (s.sh_type != SHT_DYNSYM)
            continue;
        if (s.sh_link >= sections.size() || !f.Contains(s.sh_offset, s.sh_size))
            return "its symbol table is damaged";
        // For a dynamic symbol table, sh_link is the index of the section with its names.
        const Elf64_Shdr& names = sections[s.sh_link];
        for (uint64_t at = s.sh_offset; at + sizeof(Elf64_Sym) <= s.sh_offset + s.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            f.Read(at, sym);
            std::string name;
            // Nameless entries, such as the reserved first one, cannot be looked up.
            if (sym.st_name == 0)
                continue;
            if (!f.Name(names.sh_offset, names.sh_size, sym.st_name, name))
                return "its symbol table is damaged";
            if (sym.st_shndx == SHN_UNDEF)
                return "it needs the symbol " + name + " from another library";
            unsigned type = ELF64_ST_TYPE(sym.st_info);
            if (type == STT_FUNC || type == STT_GNU_IFUNC)
                return "it holds code";
            // Other symbol types and local symbols are passed over, not treated as errors.
            if (type != STT_OBJECT || ELF64_ST_BIND(sym.st_info) == STB_LOCAL)
                continue;
            uint64_t off = 0;
            if (!fileOffset(sym.st_value, sym.st_size, off))
                return "its symbol " + name + " lies outside the file's data";
            symbolOffsets[name] = off;
        }
    }
    return {};
}

} // namespace

DataModule* DataModule::Open(const std::string& path, std::string& error) {
    // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; the regular-file test
    // below then refuses it.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<uint64_t>(st.st_size) > kDataModuleMax) {
        close(fd);
        error = path + " cannot be read as a resource library: it is not a regular file of a sensible size.";
        return nullptr;
    }
    // The file is copied into private read-only pages rather than mapped shared, so that a file changed or
    // cut short after the checks below can neither change what was checked nor fault a later read.
    size_t size = static_cast<size_t>(st.st_size);
    // Cleared so that a file that ends early, where pread returns 0 and sets no errno, is reported
    // as EIO below.
    errno = 0;
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    bool read = map != MAP_FAILED;
    for (size_t done = 0; read && done < size;) {
        ssize_t n = pread(fd, static_cast<char*>(map) + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes means the file has shrunk since fstat; a partly filled copy is not accepted.
        read = n > 0;
        done += read ? static_cast<size_t>(n) : 0;
    }
    // Saved before close, which may change errno.
    int readErrno = errno;
    close(fd);
    if (!read || mprotect(map, size, PROT_READ) != 0) {
        if (map != MAP_FAILED)
            munmap(map, size);
        error = path + " cannot be read: " + std::strerror(readErrno ? readErrno : EIO) + ".";
        return nullptr;
    }
    std::unordered_map<std::string, uint64_t> offsets;
    MappedElf elf(static_cast<const unsigned char*>(map), size);
    std::string why = Inspect(elf, offsets);
    if (!why.empty()) {
        munmap(map, size);
        error = path + " cannot be read as a resource library: " + why + ".";
        return nullptr;
    }
    auto* m = new DataModule;
    m->m_map = map;
    m->m_size = size;
    m->m_path = path;
    // The mapping does not move, so these addresses stay valid for the module's lifetime.
    for (const auto& [name, off] : offsets)
        m->m_symbols.emplace(name, elf.At(off));
    return m;
}

DataModule::~DataModule() {
    if (m_map)
        munmap(m_map, m_size);
}

const void* DataModule::Symbol(const std::string& name) const {
    auto it = m_symbols.find(name);
    return it == m_symbols.end() ? nullptr : it->second;
}

} // namespace platform_detail
