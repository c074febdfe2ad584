// The soundness check of a control file: SQLite's integrity check and the store's own invariants.
#pragma once

#include <string>

namespace rightsstore {

// 0 when the file is sound; otherwise RM_E_FORMAT (or the error of opening it) with a text that says what is
// wrong.
int checkControlFile(const std::string& path);

} // namespace rightsstore
