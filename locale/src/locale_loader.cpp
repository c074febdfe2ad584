#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "findfile.h"
#include "lasterror.h"
#include "localeinfo.h"
#include "localeloader.h"
#include "module.h"
#include "pathsplit.h"
#include "registry.h"
#include "utf8_text.h"

namespace {

constexpr const char* kVersionText = "4";
constexpr const char* kLibraryExtension = "dll";
constexpr DWORD kRegistryValueMax = 64;
constexpr size_t kSystemTextMax = 256;
constexpr const char* kLoadFailedFormat = "Unable to load the user interface resource library:\r\n%s\r\n%s";

LOCALELIBRARYCHECK s_pfnCheck = nullptr;

// Puts the two texts in place of the pattern's first two "%s" ("%%" is one "%"). The pattern is data, never
// handed to printf.
std::string FormatNamePattern(std::string_view pattern, const char* first, const char* second) {
    std::string out;
    int used = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && used < 2) {
            out += used++ == 0 ? first : second;
            ++i;
        } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Reads a decimal number the way atoi does: leading blanks, an optional sign, digits up to the first
// non-digit; no digits give 0. Values beyond 32 bits are held at the limit.
LCID ReadDecimal(const char* p) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (v <= INT_MAX)
            v = v * 10 + (*p - '0');
    if (negative)
        v = -v;
    if (v > INT_MAX)
        v = INT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    return static_cast<LCID>(static_cast<int32_t>(v));
}

// The first "-l" or "-L" anywhere in the text, or NULL.
const char* FindLocaleSwitch(const char* cmd) {
    for (const char* p = cmd; p[0] && p[1]; ++p)
        if (p[0] == '-' && (p[1] == 'l' || p[1] == 'L'))
            return p;
    return nullptr;
}

bool ReadRegistryLocale(const char* keyPath, LCID& lcid) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != static_cast<LONG>(ERROR_SUCCESS))
        return false;
    char text[kRegistryValueMax] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof text;
    LONG rc = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (rc != static_cast<LONG>(ERROR_SUCCESS) || type != REG_SZ)
        return false;
    text[sizeof text - 1] = '\0';
    lcid = ReadDecimal(text);
    return true;
}

void CopyCut(const std::string& text, char* out, size_t cb) {
    if (out == nullptr || cb == 0)
        return;
    const size_t n = Utf8CutLength(text, cb - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// A library that loaded, when the caller's check takes it; otherwise it goes again and the check's reason
// becomes the last error, as a library refused while loading says why.
HMODULE CheckedLibrary(HMODULE lib, const char* path) {
    char why[kSystemTextMax] = "";
    if (!s_pfnCheck || s_pfnCheck(lib, why, sizeof why))
        return lib;
    FreeLibrary(lib);
    const std::string text = std::string(path) + " cannot be used: " + why + ".";
    SetLastErrorWithText(ERROR_BAD_EXE_FORMAT, text.c_str());
    return nullptr;
}

} // namespace

BOOL GetLocaleCode(LCID lcid, char* pszCode, int cchCode) {
    if (pszCode == nullptr || cchCode <= 0)
        return FALSE;
    pszCode[0] = '\0';
    GetLocaleInfoA(lcid, LOCALE_SABBREVLANGNAME | LOCALE_NOUSEROVERRIDE, pszCode, cchCode);
    return pszCode[0] != '\0';
}

BOOL GetCodeLocale(const char* pszCode, LCID* pLocale) {
    if (pszCode == nullptr || pLocale == nullptr)
        return FALSE;
    for (const LocaleCodeEntry& row : s_Locales) {
        if (strcasecmp(row.code, pszCode) == 0) {
            *pLocale = row.lcid;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL BuildModuleRelativeFileName(HMODULE hModule, const char* pszName, const char* pszExt, char* pszPath,
                                 size_t cbPath) {
    if (pszPath == nullptr || cbPath == 0)
        return FALSE;
    pszPath[0] = '\0';
    char module[MAX_PATH];
    DWORD n = GetModuleFileNameA(hModule, module, MAX_PATH - 1);
    if (n == 0 || n >= MAX_PATH - 1)
        return FALSE; // no name, or one that was cut
    char drive[8];
    char dir[MAX_PATH];
    SplitPath(module, drive, sizeof drive, dir, sizeof dir, nullptr, 0, nullptr, 0);
    return MakePath(pszPath, cbPath, drive, dir, pszName, pszExt) ? TRUE : FALSE;
}

HMODULE LoadLocaleDLL(HINSTANCE hInstance, LCID lcid, const char* pszPattern, char* pszPath, size_t cbPath) {
    char code[4];
    if (!GetLocaleCode(lcid, code, sizeof code))
        return nullptr;
    std::string name = FormatNamePattern(pszPattern ? pszPattern : "", code, kVersionText);
    BuildModuleRelativeFileName(hInstance, name.c_str(), kLibraryExtension, pszPath, cbPath);
    // Resource libraries are read as data: nothing in them runs.
    HMODULE lib = pszPath[0] ? LoadLibraryExA(pszPath, nullptr, LOAD_LIBRARY_AS_DATAFILE) : nullptr;
    if (lib != nullptr)
        return CheckedLibrary(lib, pszPath);
    // The bare name is looked for in the executable's own folder, never through a search path.
    DWORD firstError = GetLastError();
    char firstText[kSystemTextMax] = "";
    if (pszPath[0])
        GetSystemErrorText(firstError, firstText, sizeof firstText);
    lib = LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // A library beside the module that exists but was refused says more than "not found" in the other folder.
    if (lib == nullptr && firstError == ERROR_BAD_EXE_FORMAT && GetLastError() == ERROR_MOD_NOT_FOUND)
        SetLastErrorWithText(firstError, firstText);
    return lib ? CheckedLibrary(lib, name.c_str()) : nullptr;
}

void Locale_SetLibraryCheck(LOCALELIBRARYCHECK pfnCheck) {
    s_pfnCheck = pfnCheck;
}

void Locale_FormatLoadFailure(const char* pszPath, const char* pszWhy, char* pszError, size_t cbError) {
    int n = std::snprintf(nullptr, 0, kLoadFailedFormat, pszPath, pszWhy);
    std::string message(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    std::snprintf(message.data(), message.size() + 1, kLoadFailedFormat, pszPath, pszWhy);
    CopyCut(message, pszError, cbError);
}

HMODULE Locale_LoadResourceDLL(HINSTANCE hInstance, const char* pszCmdLine, const char* pszRegKey,
                               const char* pszPattern, LCID* pLocale, char* pszError, size_t cbError) {
    LCID localLocale = 0;
    LCID& lcid = pLocale ? *pLocale : localLocale;
    const char* pattern = pszPattern ? pszPattern : "";
    char path[MAX_PATH] = "";
    HMODULE lib = nullptr;

    // 1. The caller's preset.
    if (lcid != 0)
        lib = LoadLocaleDLL(hInstance, lcid, pattern, path, sizeof path);

    // 2. The first "-l" of the command line, wherever it stands.
    if (!lib && pszCmdLine && *pszCmdLine) {
        if (const char* sw = FindLocaleSwitch(pszCmdLine)) {
            lcid = ReadDecimal(sw + 2);
            lib = LoadLocaleDLL(hInstance, lcid, pattern, path, sizeof path);
        }
    }

    // 3. The registry's default value under the current user.
    if (!lib && pszRegKey) {
        LCID fromRegistry = 0;
        if (ReadRegistryLocale(pszRegKey, fromRegistry)) {
            lcid = fromRegistry;
            lib = LoadLocaleDLL(hInstance, lcid, pattern, path, sizeof path);
        }
    }

    // 4. The user's locale, then its primary language with sublanguage 1 (not stored).
    if (!lib) {
        lcid = GetUserDefaultLCID();
        lib = LoadLocaleDLL(hInstance, lcid, pattern, path, sizeof path);
        LANGID lang = LANGIDFROMLCID(lcid);
        if (!lib && SUBLANGID(lang) != 1)
            lib = LoadLocaleDLL(hInstance, MAKELANGID(PRIMARYLANGID(lang), 1), pattern, path, sizeof path);
    }

    // 5. English (not stored).
    if (!lib)
        lib = LoadLocaleDLL(hInstance, 1033, pattern, path, sizeof path);

    // 6. Whatever library the directory search reports first.
    if (!lib) {
        std::string anyName = FormatNamePattern(pattern, "???", kVersionText);
        char searchPath[MAX_PATH];
        BuildModuleRelativeFileName(hInstance, anyName.c_str(), kLibraryExtension, searchPath, sizeof searchPath);
        WIN32_FIND_DATAA found;
        HANDLE search = searchPath[0] ? FindFirstFileA(searchPath, &found) : INVALID_HANDLE_VALUE;
        if (search != INVALID_HANDLE_VALUE) {
            const char* percent = std::strchr(pattern, '%');
            size_t offset = percent ? static_cast<size_t>(percent - pattern) : 0;
            if (percent && std::strlen(found.cFileName) >= offset + 3) {
                std::string code(found.cFileName + offset, 3);
                GetCodeLocale(code.c_str(), &lcid);
            }
            lib = LoadLocaleDLL(hInstance, lcid, pattern, path, sizeof path);
            FindClose(search);
        }
    }

    // 7. Nothing loaded: say which library and why.
    if (!lib && pszError && cbError > 0) {
        char systemText[kSystemTextMax];
        GetSystemErrorText(GetLastError(), systemText, sizeof systemText);
        Locale_FormatLoadFailure(path, systemText, pszError, cbError);
    }
    return lib;
}
