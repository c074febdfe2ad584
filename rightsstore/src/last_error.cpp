/*
 * Keeps one failure text per thread; the flag, not the text, marks a failure, so even an empty
 * text counts as one.
 */
#include "last_error.h"

namespace rightsstore {
namespace {

thread_local std::string tlsText;
thread_local bool tlsHasText = false;

} // namespace

void clearLastError() {
    tlsHasText = false;
    tlsText.clear();
}

int fail(int code, std::string text) {
    tlsText = std::move(text);
    tlsHasText = true;
    return code;
}

const char* lastErrorText() {
    return tlsHasText ? tlsText.c_str() : nullptr;
}

} // namespace rightsstore
