// Reading one named section of an ELF file (32 or 64 bit, either byte order) without loading the file.
#pragma once

#include <string>

namespace platform_detail {

enum class ElfSectionResult { Found, NoSuchSection, NotElf, ReadError };

// Reads the contents of section `name` of the file at path into out (at most maxSize bytes, else NotElf).
ElfSectionResult ReadElfSection(const std::string& path, const std::string& name, std::string& out,
                                size_t maxSize = 1 << 20);

} // namespace platform_detail
