/*
 * Loads an ELF file into memory and gathers the facts that decide how it is loaded. The program
 * headers tell about RELRO and the interpreter; the section headers lead to the dynamic entries
 * and dynamic symbols, whose names lie in the string section that sh_link points to. A file that
 * cannot be opened, or is not 64-bit ELF, comes back with readable false and the other facts at
 * their defaults.
 */
#include "elf_facts.h"

#include <elf.h>

#include <cstring>
#include <fstream>

namespace {

template <class T> bool Read(const std::string& f, uint64_t at, T& out) {
    // Subtracting after the first test avoids the overflow that at + sizeof(T) could have. In a
    // 100-byte file, a 64-byte read at 40 fails because only 60 bytes are left.
    if (at > f.size() || sizeof(T) > f.size() - at)
        return false;
    std::memcpy(&out, f.data() + at, sizeof(T));
    return true;
}

std::string Text(const std::string& f, uint64_t at) {
    if (at >= f.size())
        return {};
    // Stops at the first NUL, at the latest the one that ends the string's buffer.
    return std::string(f.c_str() + at);
}

// Keeps empty entries: "a:" gives "a" and "", and an empty list gives one empty entry. The loader
// takes an empty entry as the current directory, so it must not be lost.
void SplitInto(const std::string& list, std::vector<std::string>& out) {
    size_t start = 0;
    for (;;) {
        size_t colon = list.find(':', start);
        // Without a further colon the length is still huge, and substr cuts it to the rest of the
        // list.
        out.push_back(list.substr(start, colon - start));
        if (colon == std::string::npos)
            return;
        start = colon + 1;
    }
}

} // namespace

ElfFacts ReadElfFacts(const std::string& path) {
    ElfFacts facts;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // The stream was opened at its end, so tellg is the file's size. A failed open gives an empty
    // string, which the header check rejects.
    std::string f(in ? static_cast<size_t>(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(f.data(), static_cast<std::streamsize>(f.size()));
    Elf64_Ehdr eh;
    if (!Read(f, 0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64)
        return facts;
    facts.readable = true;
    facts.sharedObject = eh.e_type == ET_DYN;
    for (unsigned i = 0; i < eh.e_phnum; ++i) {
        Elf64_Phdr p;
        if (!Read(f, eh.e_phoff + i * sizeof p, p))
            continue;
        facts.relro |= p.p_type == PT_GNU_RELRO;
        facts.hasInterpreter |= p.p_type == PT_INTERP;
    }
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    // A header outside the file leaves its zeroed entry, whose type is SHT_NULL, so the loop below
    // passes it over.
    for (size_t i = 0; i < sections.size(); ++i)
        Read(f, eh.e_shoff + i * sizeof(Elf64_Shdr), sections[i]);
    for (const Elf64_Shdr& s : sections) {
        if (s.sh_link >= sections.size())
            continue;
        const uint64_t strings = sections[s.sh_link].sh_offset;
        if (s.sh_type == SHT_DYNAMIC) {
            for (uint64_t at = s.sh_offset; at + sizeof(Elf64_Dyn) <= s.sh_offset + s.sh_size;
                 at += sizeof(Elf64_Dyn)) {
                Elf64_Dyn d;
                Read(f, at, d);
                if (d.d_tag == DT_RUNPATH || d.d_tag == DT_RPATH)
                    SplitInto(Text(f, strings + d.d_un.d_val), facts.runPath);
                else if (d.d_tag == DT_NEEDED)
                    facts.needed.push_back(Text(f, strings + d.d_un.d_val));
                else if (d.d_tag == DT_FLAGS)
                    facts.bindNow |= (d.d_un.d_val & DF_BIND_NOW) != 0;
                else if (d.d_tag == DT_FLAGS_1) {
                    facts.bindNow |= (d.d_un.d_val & DF_1_NOW) != 0;
                    facts.pieFlag |= (d.d_un.d_val & DF_1_PIE) != 0;
                }
            }
        } else if (s.sh_type == SHT_DYNSYM) {
            for (uint64_t at = s.sh_offset; at + sizeof(Elf64_Sym) <= s.sh_offset + s.sh_size;
                 at += sizeof(Elf64_Sym)) {
                Elf64_Sym sym;
                Read(f, at, sym);
                // The first entry of a symbol table is undefined and nameless; the name test
                // leaves it out.
                if (sym.st_shndx == SHN_UNDEF && sym.st_name != 0)
                    facts.undefinedSymbols.insert(Text(f, strings + sym.st_name));
            }
        }
    }
    return facts;
}
