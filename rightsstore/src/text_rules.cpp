#include "text_rules.h"

#include <cstring>

namespace rightsstore {
namespace {

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0 when it is malformed.
size_t sequenceLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    size_t length;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        if (lead == 0xF4)
            high = 0x8F; // past U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

} // namespace

bool isValidUtf8(std::string_view text) {
    while (!text.empty()) {
        const size_t length = sequenceLength(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string nameProblem(std::string_view what, std::string_view name, size_t maxBytes) {
    const std::string subject(what);
    if (name.empty())
        return subject + " is empty.";
    if (name.size() > maxBytes)
        return subject + " " + quoted(name) + " is " + std::to_string(name.size()) + " bytes long; at most " +
               std::to_string(maxBytes) + " bytes are allowed.";
    if (!isValidUtf8(name))
        return subject + " " + quoted(name) + " is not valid UTF-8 text.";
    for (const char c : name)
        if (isControl(static_cast<unsigned char>(c)))
            return subject + " " + quoted(name) + " contains a control character.";
    return {};
}

size_t fieldLength(const char* field, size_t capacity) {
    const void* nul = std::memchr(field, 0, capacity);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - field) : capacity;
}

std::string quoted(std::string_view name) {
    constexpr size_t kShownBytes = 64;
    std::string out = "\"";
    while (!name.empty()) {
        if (out.size() > kShownBytes) {
            out += "...";
            break;
        }
        const size_t length = sequenceLength(name);
        if (length == 0 || (length == 1 && isControl(static_cast<unsigned char>(name[0])))) {
            out += '?';
            name.remove_prefix(1);
        } else {
            out.append(name.substr(0, length));
            name.remove_prefix(length);
        }
    }
    return out + "\"";
}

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
