// Writes compiled resources as a blob (resource_format.h), as the C file that holds the blob, and as a
// dependency file for the build.
#pragma once

#include <string>
#include <vector>

#include "source_compiler.h"

std::vector<unsigned char> BuildBlob(const std::vector<CompiledResource>& resources);
// The C source of a resource library: the blob and its size as the two exported data symbols.
std::string BlobAsCSource(const std::vector<unsigned char>& blob, const std::string& sourceName);
// A make-style dependency line: target followed by every file it was built from.
std::string DependencyLine(const std::string& target, const std::vector<std::string>& files);
