/*
 * Checks names and identities and prepares names, paths and identities for messages. The checks
 * return a finished sentence, or an empty string when there is nothing to object to. nameProblem
 * quotes the offending name through quoted, which shares appendEscaped with shownPath, so even a
 * name refused for its bytes can be put into the message.
 */
#include "text_rules.h"

#include <cstring>

#include "utf8_text.h"

namespace rightsstore {
namespace {

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// The marks, embeddings, overrides and isolates of the bidirectional algorithm: they let a name display as
// another one (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069).
bool changesDirection(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

const char kHex[] = "0123456789ABCDEF";

// Appends the text with every byte that is not printable UTF-8 written as \xNN and every direction
// control as \u{NNNN}, so that a message shows exactly which bytes are there and nothing reorders it.
void appendEscaped(std::string& out, std::string_view text, size_t stopAfter) {
    while (!text.empty()) {
        // Tested only between characters, so a cut splits neither a sequence nor an escape, and
        // the output may pass the limit by a few bytes. In quoted the opening quote counts too: a
        // plain name of 64 bytes appears whole, one of 65 shows 64 and then the dots.
        if (out.size() > stopAfter) {
            out += "...";
            return;
        }
        char32_t c = 0;
        const size_t length = Utf8SequenceAt(text, c);
        // Only one byte is consumed here, so decoding starts again at the very next byte and valid
        // text after a broken sequence still shows as text.
        if (length == 0 || (length == 1 && isControl(static_cast<unsigned char>(text[0])))) {
            const auto byte = static_cast<unsigned char>(text[0]);
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
            text.remove_prefix(1);
            continue;
        }
        if (changesDirection(c)) {
            out += "\\u{";
            // Four digits are enough because every character changesDirection accepts lies below
            // 0x10000; U+202E is written as 2, 0, 2, E.
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(c >> shift) & 0xF];
            out += '}';
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
}

} // namespace

std::string nameProblem(std::string_view what, std::string_view name, size_t maxBytes) {
    const std::string subject(what);
    if (name.empty())
        return subject + " is empty.";
    if (name.size() > maxBytes)
        return subject + " " + quoted(name) + " is " + std::to_string(name.size()) + " bytes long; at most " +
               std::to_string(maxBytes) + " bytes are allowed.";
    // Must come before the direction loop below, which advances by the sequence length and would
    // not end on a length of zero.
    if (!Utf8IsValid(name))
        return subject + " " + quoted(name) + " is not valid UTF-8 text.";
    for (const char c : name)
        if (isControl(static_cast<unsigned char>(c)))
            return subject + " " + quoted(name) + " contains a control character.";
    for (std::string_view rest = name; !rest.empty();) {
        char32_t c = 0;
        const size_t length = Utf8SequenceAt(rest, c);
        if (changesDirection(c))
            return subject + " " + quoted(name) +
                   " contains a character that changes the direction of text, so it could display as another name.";
        rest.remove_prefix(length);
    }
    return {};
}

std::string lookupProblem(std::string_view what, const char* name) {
    if (!name)
        return "No " + std::string(what) + " was given.";
    if (!*name) {
        std::string text(what);
        // Plain ASCII arithmetic, so the text must start with a lower-case letter: "user name"
        // becomes "User name".
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
        return text + " is empty.";
    }
    return {};
}

size_t fieldLength(const char* field, size_t capacity) {
    // The search stops at the capacity, so a field filled to its last byte without a NUL is not
    // read beyond its array.
    const void* nul = std::memchr(field, 0, capacity);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : capacity;
}

std::string quoted(std::string_view name) {
    constexpr size_t kShownBytes = 64;
    std::string out = "\"";
    appendEscaped(out, name, kShownBytes);
    return out + "\"";
}

std::string shownPath(std::string_view path) {
    std::string out;
    appendEscaped(out, path, std::string::npos);
    return out;
}

std::string identityProblem(const NFOID* identity) {
    if (!identity)
        return "No infobase identity was given.";
    // The OR of the four words is zero only when each of them is zero.
    if (!(identity->dw[0] | identity->dw[1] | identity->dw[2] | identity->dw[3]))
        return "The infobase identity is all zero, which names no infobase.";
    return {};
}

// Reads exactly 16 bytes, high half first, so a byte 0x4F gives "4f". The digits are lower case,
// unlike those of the escapes.
std::string identityHex(const void* identity16) {
    static const char hex[] = "0123456789abcdef";
    const auto* bytes = static_cast<const unsigned char*>(identity16);
    std::string out;
    for (int i = 0; i < 16; ++i) {
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 0xF];
    }
    return out;
}

} // namespace rightsstore
