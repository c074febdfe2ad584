/*
 * Takes a picture's width and height from fixed places in the first 24 bytes, without decoding the
 * image.
 */
#include "png_info.h"

#include <cstdint>

namespace {

uint32_t BigEndian32(const std::string& b, size_t at) {
    return uint32_t(static_cast<unsigned char>(b[at])) << 24 | uint32_t(static_cast<unsigned char>(b[at + 1])) << 16 |
           uint32_t(static_cast<unsigned char>(b[at + 2])) << 8 | uint32_t(static_cast<unsigned char>(b[at + 3]));
}

} // namespace

bool ReadPngSize(const std::string& bytes, int& width, int& height) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // The size test comes first: signature 8, chunk length 4, chunk type 4, width 4 and height 4
    // make 24 bytes.
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return false;
    uint32_t w = BigEndian32(bytes, 16), h = BigEndian32(bytes, 20);
    if (w == 0 || h == 0 || w > 4096 || h > 4096)
        return false;
    width = int(w);
    height = int(h);
    return true;
}
