// The checks a licence record passes before the store keeps it: its size field, and every name and text
// field terminated inside its array and valid UTF-8 (the name also within the licence name rules).
#pragma once

#include "rmapi.h"

#include <string>
#include <string_view>

namespace rightsstore {

// The licence name inside the record, never read past its array.
std::string_view recordName(const RMLICENSEA& record);

// What is wrong with the record, or an empty string. The size field must already be checked.
std::string recordProblem(const RMLICENSEA& record);

} // namespace rightsstore
