// The infobase file format, owned by the store:
//   offset 0   8 bytes  magic "TLVINFOB"
//          8   4 bytes  format version, little-endian (1)
//         12  16 bytes  identity (random; the bytes of an NFOID)
//         28   2 bytes  title length n, little-endian (1..135)
//         30   n bytes  title, UTF-8
//              2 bytes  verifier length m, little-endian (1..127)
//              m bytes  crypto_pwhash_str verifier of the infobase password
//              the rest: content (may be empty)
#pragma once

#include "held_files.h"
#include "rmapi.h"

#include <string>

struct stat;

namespace rightsstore {

struct InfobaseFileHeader {
    NFOID id{};
    std::string title;
    std::string verifier;
};

// Writes a new infobase file with a fresh identity and the given content; never overwrites. Returns an RM_
// result. A public file (mode 0644) may be read by everyone; any other is its owner's alone (0600).
int createInfobaseFile(const char* path, const char* title, const char* password, const std::string& content = {},
                       bool publicFile = false);

// The number of bytes before the content of a file whose header was read into header.
size_t infobaseContentOffset(const InfobaseFileHeader& header);

// Reads and checks the header of an infobase file. A file that SQLite holds (a control file open in this
// process) is refused before it is opened, and if it takes that place between the check and the open, its
// descriptor is handed to `held` instead of being closed. Returns an RM_ result.
int readInfobaseFile(const std::string& path, InfobaseFileHeader& header, HeldFiles& held);

// Opens an infobase file for reading: refuses a file that SQLite holds before opening it, hands the
// descriptor to `held` instead of closing it when the path turned into such a file meanwhile, and refuses
// anything but a regular file. On RM_OK, fd is open and info describes it; the caller closes fd.
int openInfobaseFile(const std::string& path, HeldFiles& held, int& fd, struct stat& info);

} // namespace rightsstore
