// The size of a PNG picture, read from its header chunk.
#pragma once

#include <string>

// False when the bytes do not start like a PNG file with its header chunk.
bool ReadPngSize(const std::string& bytes, int& width, int& height);
