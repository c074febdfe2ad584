// The registry's file format: sections named by key paths, each with its values.
//
//   [Software\Velmor\4\DefaultLocale]
//   @="1031"
//   "Count"=dword:0000001f
//
// "@" is the default value. Strings use \\ \" \n \r \t and \xHH for other control bytes and bytes that are
// not UTF-8; section names use %HH for control bytes, '%', '[' and ']'. Lines that do not parse are skipped.
#pragma once

#include <string>
#include <vector>

#include "wintypes.h"

namespace platform_detail {

struct IniValue {
    std::string name; // "" is the default value
    DWORD type = 0;
    std::string data; // text bytes, or 4 little-endian bytes for a DWORD
};

struct IniSection {
    std::string path;
    std::vector<IniValue> values;
};

struct IniDocument {
    std::vector<IniSection> sections;
};

std::string SerializeIni(const IniDocument& doc);
IniDocument ParseIni(const std::string& text);

// Reads a file; a missing file is an empty document. False (with errno) when it exists but cannot be read.
bool LoadIniFile(const std::string& path, IniDocument& doc);
// Writes through a temporary file in the same directory and renames it over the old one (mode 0600).
bool SaveIniFileAtomic(const std::string& path, const IniDocument& doc);

} // namespace platform_detail
