// The rules the store's reading applies to what a control file holds. A call that reads a row breaking one
// refuses it as damage with the text given here, and the check of a file reports the same text. Names that
// break the rules for new names are still read; only the check reports them.
#pragma once

#include <string>
#include <string_view>

namespace rightsstore {

// `record` is the stored licence record of `licence`.
std::string storedRecordProblem(std::string_view licence, std::string_view record);
// `identity` is the stored identity of the infobase titled `title`.
std::string storedIdentityProblem(std::string_view title, std::string_view identity);
std::string storedTitleProblem(std::string_view title);
std::string storedPathProblem(std::string_view title, std::string_view path);

} // namespace rightsstore
