// Modules are dlopen handles; the executable's handle is the one of dlopen(NULL).
#include "module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "data_module.h"
#include "lasterror.h"
#include "text_copy.h"

namespace {

void* MainProgramHandle() {
    static void* handle = dlopen(nullptr, RTLD_NOW);
    return handle;
}

struct LoadAttempt {
    void* handle = nullptr;
    std::string error;
};

LoadAttempt TryOpen(const std::string& name, int flags = RTLD_NOW | RTLD_LOCAL) {
    LoadAttempt a;
    dlerror();
    a.handle = dlopen(name.c_str(), flags);
    if (!a.handle) {
        const char* e = dlerror();
        a.error = e ? e : ("cannot load " + name);
    }
    return a;
}

// The directories the dynamic loader searches for the executable's own libraries: LD_LIBRARY_PATH, the
// executable's run path (with $ORIGIN expanded) and the system's directories, in the loader's order.
std::vector<std::string> LibrarySearchDirectories() {
    std::vector<std::string> dirs;
    Dl_serinfo size;
    if (dlinfo(MainProgramHandle(), RTLD_DI_SERINFOSIZE, &size) != 0 || size.dls_size < sizeof(Dl_serinfo))
        return dirs;
    auto* info = static_cast<Dl_serinfo*>(std::malloc(size.dls_size));
    if (info == nullptr)
        return dirs;
    *info = size;
    if (dlinfo(MainProgramHandle(), RTLD_DI_SERINFOSIZE, info) == 0 &&
        dlinfo(MainProgramHandle(), RTLD_DI_SERINFO, info) == 0)
        for (unsigned i = 0; i < info->dls_cnt; ++i)
            if (info->dls_serpath[i].dls_name && *info->dls_serpath[i].dls_name)
                dirs.emplace_back(info->dls_serpath[i].dls_name);
    std::free(info);
    return dirs;
}

// What a module name may be loaded as: a path as it is; a bare name as it is (the loader's own search), in
// each directory of the search path, and the same again with the library extension. The loader's own search
// depends on which object calls dlopen (an interposed dlopen loses the executable's run path), so the
// directories are tried explicitly too.
std::vector<std::string> CandidateNames(const std::string& name) {
    std::vector<std::string> names{name};
    if (name.find('/') != std::string::npos)
        return names;
    std::vector<std::string> dirs = LibrarySearchDirectories();
    for (const std::string& dir : dirs)
        names.push_back(dir + "/" + name);
    names.push_back(name + ".so");
    for (const std::string& dir : dirs)
        names.push_back(dir + "/" + name + ".so");
    return names;
}

bool IsNotFound(const std::string& dlError) {
    return dlError.find("No such file") != std::string::npos;
}

void SetLoadError(const std::string& dlError) {
    SetLastErrorWithText(IsNotFound(dlError) ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT, dlError.c_str());
}

std::string ExecutablePath() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf)
        return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string AbsolutePath(const char* path) {
    if (path == nullptr || *path == '\0')
        return {};
    if (path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        return path;
    return std::string(cwd) + "/" + path;
}

// A data module's handle is its object's address with the lowest bit set: dlopen handles are aligned, so
// the two kinds never meet. The open data modules are listed, so that a handle is checked before use.
constexpr uintptr_t kDataModuleTag = 1;

struct DataModuleList {
    std::mutex lock;
    std::set<platform_detail::DataModule*> open;
};
DataModuleList& DataModules() {
    static auto* s_list = new DataModuleList; // lives to the end: modules are still read at exit
    return *s_list;
}

bool IsDataModuleHandle(HMODULE hModule) {
    return (reinterpret_cast<uintptr_t>(hModule) & kDataModuleTag) != 0;
}

// The open data module of a handle, or null (not a data module's handle, or one already freed).
platform_detail::DataModule* AsDataModule(HMODULE hModule) {
    if (!IsDataModuleHandle(hModule))
        return nullptr;
    auto* m = reinterpret_cast<platform_detail::DataModule*>(reinterpret_cast<uintptr_t>(hModule) & ~kDataModuleTag);
    std::lock_guard<std::mutex> guard(DataModules().lock);
    return DataModules().open.count(m) ? m : nullptr;
}

std::string ExecutableDirectory() {
    std::string exe = ExecutablePath();
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

} // namespace

HMODULE LoadLibraryExA(const char* pszName, HANDLE hFile, DWORD dwFlags) {
    if ((dwFlags & LOAD_LIBRARY_AS_DATAFILE) == 0)
        return LoadLibraryA(pszName);
    if (pszName == nullptr || *pszName == '\0' || hFile != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A bare name: as it is, then with the library extension, both in the executable's folder only.
    std::vector<std::string> paths;
    if (std::strchr(pszName, '/') == nullptr) {
        std::string dir = ExecutableDirectory();
        if (dir.empty()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        paths = {dir + pszName, dir + pszName + ".so"};
    } else {
        paths = {AbsolutePath(pszName)};
    }
    std::string error;
    bool refused = false;
    for (const std::string& path : paths) {
        if (access(path.c_str(), F_OK) != 0) {
            if (error.empty())
                error = path + ": " + std::strerror(errno);
            continue;
        }
        std::string why;
        if (platform_detail::DataModule* m = platform_detail::DataModule::Open(path, why)) {
            std::lock_guard<std::mutex> guard(DataModules().lock);
            DataModules().open.insert(m);
            return reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(m) | kDataModuleTag);
        }
        if (!refused)
            error = why; // a file that exists but was refused says more than "not found"
        refused = true;
    }
    SetLastErrorWithText(refused ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND, error.c_str());
    return nullptr;
}

HMODULE LoadLibraryA(const char* pszName) {
    if (pszName == nullptr || *pszName == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LoadAttempt a;
    for (const std::string& candidate : CandidateNames(pszName)) {
        LoadAttempt b = TryOpen(candidate);
        if (b.handle) {
            a = b;
            break;
        }
        // Keep the most telling reason: a file that exists but cannot load beats "not found".
        if (a.error.empty() || (IsNotFound(a.error) && !IsNotFound(b.error)))
            a = b;
    }
    if (!a.handle) {
        SetLoadError(a.error);
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(a.handle);
}

BOOL FreeLibrary(HMODULE hModule) {
    if (hModule == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (hModule == reinterpret_cast<HMODULE>(MainProgramHandle()))
        return TRUE;
    if (IsDataModuleHandle(hModule)) {
        platform_detail::DataModule* m = AsDataModule(hModule);
        if (m == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        {
            std::lock_guard<std::mutex> guard(DataModules().lock);
            DataModules().open.erase(m);
        }
        delete m;
        return TRUE;
    }
    if (dlclose(hModule) != 0) {
        const char* e = dlerror();
        SetLastErrorWithText(ERROR_INVALID_HANDLE, e);
        return FALSE;
    }
    return TRUE;
}

void* GetProcAddress(HMODULE hModule, const char* pszSymbol) {
    if (hModule == nullptr || pszSymbol == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (IsDataModuleHandle(hModule)) {
        platform_detail::DataModule* m = AsDataModule(hModule);
        if (m == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        const void* data = m->Symbol(pszSymbol);
        if (data == nullptr)
            SetLastError(ERROR_PROC_NOT_FOUND);
        return const_cast<void*>(data);
    }
    dlerror();
    void* p = dlsym(hModule, pszSymbol);
    if (p == nullptr) {
        const char* e = dlerror();
        SetLastErrorWithText(ERROR_PROC_NOT_FOUND, e);
    }
    return p;
}

DWORD GetModuleFileNameA(HMODULE hModule, char* pszFileName, DWORD nSize) {
    std::string path;
    if (hModule == nullptr || hModule == reinterpret_cast<HMODULE>(MainProgramHandle())) {
        path = ExecutablePath();
    } else if (IsDataModuleHandle(hModule)) {
        if (platform_detail::DataModule* m = AsDataModule(hModule))
            path = m->Path();
    } else {
        struct link_map* map = nullptr;
        if (dlinfo(hModule, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr)
            path = (map->l_name && *map->l_name) ? AbsolutePath(map->l_name) : ExecutablePath();
    }
    if (path.empty()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (pszFileName == nullptr || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    size_t n = platform_detail::CopyTextCut(path, pszFileName, nSize);
    if (n < path.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    return static_cast<DWORD>(n);
}

HMODULE GetModuleHandleA(const char* pszName) {
    if (pszName == nullptr)
        return reinterpret_cast<HMODULE>(MainProgramHandle());
    // Only an already loaded module counts; the extra reference RTLD_NOLOAD takes is given back at once.
    LoadAttempt a;
    for (const std::string& candidate : CandidateNames(pszName)) {
        a = TryOpen(candidate, RTLD_NOW | RTLD_NOLOAD);
        if (a.handle)
            break;
    }
    if (!a.handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    dlclose(a.handle);
    return reinterpret_cast<HMODULE>(a.handle);
}
