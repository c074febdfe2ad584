/*
 * Keeps one error code per thread, with an optional detail text, and turns codes into readable
 * text. SetLastError drops the detail and SetLastErrorWithText stores a new one, so a detail
 * belongs to the code it was set with. GetSystemErrorText tries that detail first, then the fixed
 * texts here, then the C library's errno text.
 */
#include "lasterror.h"

#include <cstring>
#include <string>

#include "text_copy.h"

namespace {

struct LastError {
    DWORD code = ERROR_SUCCESS;
    std::string detail;
};

thread_local LastError t_lastError;

const char* PlatformErrorText(DWORD code) {
    switch (code) {
    case ERROR_MORE_DATA:
        return "The buffer is too small for the data.";
    case ERROR_NO_MORE_FILES:
        return "There are no more files.";
    case ERROR_MOD_NOT_FOUND:
        return "The shared library could not be found.";
    case ERROR_BAD_EXE_FORMAT:
        return "The shared library could not be loaded.";
    case ERROR_PROC_NOT_FOUND:
        return "The shared library has no such symbol.";
    case ERROR_INVALID_HANDLE:
        return "The handle is invalid.";
    case ERROR_INSUFFICIENT_BUFFER:
        return "The result did not fit into the buffer.";
    case ERROR_RESOURCE_DATA_NOT_FOUND:
        return "The file has no version information.";
    default:
        return nullptr;
    }
}

} // namespace

DWORD GetLastError() {
    return t_lastError.code;
}

void SetLastError(DWORD dwErrCode) {
    t_lastError.code = dwErrCode;
    t_lastError.detail.clear();
}

void SetLastErrorWithText(DWORD dwErrCode, const char* pszDetail) {
    t_lastError.code = dwErrCode;
    t_lastError.detail = pszDetail ? pszDetail : "";
}

size_t GetSystemErrorText(DWORD dwCode, char* pszBuf, size_t cbBuf) {
    std::string text;
    // The detail counts only for the code last set on this thread; another code gets its general
    // text.
    if (dwCode == t_lastError.code && !t_lastError.detail.empty()) {
        text = t_lastError.detail;
    } else if (const char* own = PlatformErrorText(dwCode)) {
        text = own;
    } else if (dwCode == ERROR_SUCCESS) {
        text = "The operation completed successfully.";
    } else {
        // A code without a text here is read as an errno value, which is what StartProcess and
        // WaitForProcess store on system failures.
        char tmp[256];
        // The GNU strerror_r returns the text, which may or may not live in tmp.
        text = strerror_r(static_cast<int>(dwCode), tmp, sizeof tmp);
    }
    return platform_detail::CopyTextCut(text, pszBuf, cbBuf);
}
