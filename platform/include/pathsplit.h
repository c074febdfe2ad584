// Splitting a path into drive, directory, file name and extension, and joining them again.
// Linux paths have no drive: the drive part is always empty.
#pragma once

#include <cstddef>

// Splits pszPath. Every output may be NULL (not wanted); each non-NULL output gets its part, cut at a
// character boundary to fit its capacity. The directory keeps its trailing "/"; the extension is the part
// from the last "." of the file name on (with the dot), unless that dot starts the name. Returns false
// when a part had to be cut.
bool SplitPath(const char* pszPath, char* pszDrive, size_t cbDrive, char* pszDir, size_t cbDir, char* pszFName,
               size_t cbFName, char* pszExt, size_t cbExt);

// Joins drive, directory, file name and extension (each may be NULL or empty): a "/" is added after a
// directory that lacks one, a "." before an extension that lacks one. Returns false (and writes the empty
// text) when the result does not fit into cbPath bytes.
bool MakePath(char* pszPath, size_t cbPath, const char* pszDrive, const char* pszDir, const char* pszFName,
              const char* pszExt);
