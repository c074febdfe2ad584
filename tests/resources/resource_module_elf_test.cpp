// A resource library is data only: no code, nothing that runs when it loads, no libraries it pulls in, and
// exactly the two data symbols of the blob.
#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The library is read whole into memory and its section headers are walked once. Executable
// sections, start-up sections, dynamic entries that load or run something, and symbols that are
// undefined or not data each add a line to the problems. Names of defined dynamic symbols are
// collected beside them. The test then wants no problems and exactly the two expected names for
// each library.
struct ElfFacts {
    std::vector<std::string> problems;
    std::set<std::string> definedSymbols;
};

// Copies a T from offset at, or returns false and leaves out untouched. The first test keeps the
// subtraction from wrapping, and subtracting avoids an overflow in at + sizeof(T). With 100 bytes
// and at = 90, a 64-byte header is refused because 64 > 10.
template <class T> bool Read(const std::vector<char>& f, size_t at, T& out) {
    if (at > f.size() || sizeof(T) > f.size() - at)
        return false;
    std::memcpy(&out, f.data() + at, sizeof(T));
    return true;
}

ElfFacts Inspect(const std::string& path) {
    ElfFacts facts;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Elf64_Ehdr eh;
    if (!Read(f, 0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) {
        facts.problems.push_back("not a 64-bit ELF file");
        return facts;
    }
    // The headers start zeroed, so one that Read cannot fill stays a section of type SHT_NULL.
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    for (size_t i = 0; i < sections.size(); ++i)
        Read(f, eh.e_shoff + i * sizeof(Elf64_Shdr), sections[i]);
    auto name = [&](const Elf64_Shdr& s) {
        const Elf64_Shdr& names = sections[eh.e_shstrndx];
        return std::string(f.data() + names.sh_offset + s.sh_name);
    };
    // The array sections hold function pointers, not instructions, so the check for executable
    // sections would miss them.
    const std::set<std::string> startupSections = {".init",          ".fini",  ".init_array", ".fini_array",
                                                   ".preinit_array", ".ctors", ".dtors"};
    for (const Elf64_Shdr& s : sections) {
        // Empty sections are accepted, since a linker may keep a .text of size 0 even when there
        // is no code.
        if ((s.sh_flags & SHF_EXECINSTR) && s.sh_size > 0)
            facts.problems.push_back("code section " + name(s));
        if (startupSections.count(name(s)) && s.sh_size > 0)
            facts.problems.push_back("start-up section " + name(s));
        if (s.sh_type == SHT_DYNAMIC) {
            for (size_t at = s.sh_offset; at + sizeof(Elf64_Dyn) <= s.sh_offset + s.sh_size; at += sizeof(Elf64_Dyn)) {
                Elf64_Dyn d;
                Read(f, at, d);
                if (d.d_tag == DT_NEEDED || d.d_tag == DT_INIT || d.d_tag == DT_FINI || d.d_tag == DT_INIT_ARRAY ||
                    d.d_tag == DT_FINI_ARRAY || d.d_tag == DT_PREINIT_ARRAY)
                    facts.problems.push_back("dynamic entry " + std::to_string(d.d_tag));
            }
        }
        // The dynamic symbol table is the one the loader and dlsym use. Its sh_link gives the
        // index of the section holding its names.
        if (s.sh_type == SHT_DYNSYM) {
            const Elf64_Shdr& strtab = sections[s.sh_link];
            for (size_t at = s.sh_offset; at + sizeof(Elf64_Sym) <= s.sh_offset + s.sh_size; at += sizeof(Elf64_Sym)) {
                Elf64_Sym sym;
                Read(f, at, sym);
                // Entry 0 of an ELF symbol table is a reserved undefined symbol without a name, so
                // only a named one counts as a problem.
                if (sym.st_shndx == SHN_UNDEF) {
                    if (sym.st_name)
                        facts.problems.push_back("undefined symbol");
                    continue;
                }
                std::string symName = f.data() + strtab.sh_offset + sym.st_name;
                facts.definedSymbols.insert(symName);
                if (ELF64_ST_TYPE(sym.st_info) != STT_OBJECT)
                    facts.problems.push_back(symName + " is not data");
            }
        }
    }
    return facts;
}

TEST(ResourceModuleElf, LibrariesHoldOnlyTheBlobAndNoCode) {
    for (const char* lib : {"QvrENU4.dll", "QvrDEU4.dll", "restest_all.dll"}) {
        ElfFacts facts = Inspect(std::string(TOLVANE_BIN_DIR) + "/" + lib);
        for (const std::string& p : facts.problems)
            ADD_FAILURE() << lib << ": " << p;
        // Comparing whole sets catches a missing symbol as well as an extra one.
        EXPECT_EQ(facts.definedSymbols, (std::set<std::string>{"QvrResources", "QvrResourcesSize"})) << lib;
    }
}

} // namespace
