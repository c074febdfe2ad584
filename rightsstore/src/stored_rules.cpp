/*
 * Checks single values read from a control file and answers with a sentence naming the damage, or
 * an empty string when the value passes. Each function is a pure test of its arguments; the
 * licence or title passed along serves the message, and goes through quoted() so that damaged
 * bytes in it stay readable.
 */
#include "stored_rules.h"

#include "rmadmin.h"
#include "text_rules.h"

#include <algorithm>

namespace rightsstore {

std::string storedRecordProblem(std::string_view licence, std::string_view record) {
    if (record.size() != sizeof(RMLICENSEA))
        return "The record of licence " + quoted(licence) + " has the wrong size (" + std::to_string(record.size()) +
               " bytes).";
    return {};
}

std::string storedIdentityProblem(std::string_view title, std::string_view identity) {
    if (identity.size() != sizeof(NFOID))
        return "The identity of infobase " + quoted(title) + " is malformed.";
    // The size test above comes first, since all_of is also true for an empty range.
    if (std::all_of(identity.begin(), identity.end(), [](char c) { return c == 0; }))
        return "The identity of infobase " + quoted(title) + " is all zero.";
    return {};
}

std::string storedTitleProblem(std::string_view title) {
    if (title.size() > RM_INFOBASE_TITLE_MAX)
        return "The title of infobase " + quoted(title) + " is " + std::to_string(title.size()) +
               " bytes long; at most " + std::to_string(RM_INFOBASE_TITLE_MAX) + " bytes fit.";
    return {};
}

std::string storedPathProblem(std::string_view title, std::string_view path) {
    const std::string which = "The path of infobase " + quoted(title);
    if (path.empty())
        return "Infobase " + quoted(title) + " has no path.";
    if (path.size() > RMX_INFOBASE_PATH_MAX)
        return which + " is " + std::to_string(path.size()) + " bytes long; at most " +
               std::to_string(RMX_INFOBASE_PATH_MAX) + " bytes are kept.";
    // The view carries its length, so a NUL inside is found here; a C string would end there and
    // name another path.
    if (path.find('\0') != std::string_view::npos)
        return which + " contains a NUL byte.";
    // front() needs a non-empty path, which the first check ensures.
    if (path.front() != '/')
        return which + " is not absolute.";
    return {};
}

} // namespace rightsstore
