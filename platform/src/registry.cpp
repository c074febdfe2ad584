// Registry keys over INI files; see registry.h for where the files live.
#include "registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ini_file.h"
#include "xdgdirs.h"

using ini::SameName;

// Entry types pass between the registry calls and the INI code as plain numbers with no
// conversion, so the two pairs of constants must agree.
static_assert(ini::kText == REG_SZ && ini::kNumber == REG_DWORD);

namespace {

enum class Root { CurrentUser, ClassesRoot };

// Only a place, no contents: each call loads the files afresh, and a handle stays in the table
// even after its key is deleted.
struct KeyRef {
    Root root;
    std::string path; // normalised: components joined by one backslash, no leading or trailing one
};

std::mutex g_mutex; // guards the handle table and serialises this process's file updates
std::map<uintptr_t, KeyRef> g_openKeys;
// Counts up and is not wound back on close, so a closed handle is not found instead of naming a
// newer key.
uintptr_t g_nextHandle = 0x1000;

// True when path is key or lies below it.
bool IsSameOrBelow(const std::string& path, const std::string& key) {
    // The empty path is the root itself, which has everything below it.
    if (key.empty())
        return true;
    if (path.size() < key.size() || !SameName(std::string_view(path).substr(0, key.size()), key))
        return false;
    // The prefix must end at a component boundary: key A\B covers A\B and A\B\C but not A\BC.
    return path.size() == key.size() || path[key.size()] == '\\';
}

std::string NormalisePath(const char* p) {
    std::string out;
    if (p == nullptr)
        return out;
    std::string part;
    for (const char* c = p;; ++c) {
        if (*c == '\\' || *c == '\0') {
            if (!part.empty())
                out += (out.empty() ? "" : "\\") + part;
            part.clear();
            if (*c == '\0')
                break;
        } else {
            part += *c;
        }
    }
    return out;
}

std::string UserLayerFile(Root root) {
    return XdgConfigHome() + (root == Root::CurrentUser ? "/Velmor/registry.ini" : "/Velmor/classes.ini");
}

// Every layer of a root, the writable user layer first.
std::vector<std::string> LayerFiles(Root root) {
    // The order is the precedence: RegQueryValueExA prefers the earlier file. CurrentUser has this
    // one layer only.
    std::vector<std::string> files{UserLayerFile(root)};
    if (root == Root::ClassesRoot)
        for (const std::string& dir : XdgConfigDirs())
            files.push_back(dir + "/Velmor/classes.ini");
    return files;
}

std::optional<KeyRef> Resolve(HKEY hKey, const char* sub) {
    uintptr_t h = reinterpret_cast<uintptr_t>(hKey);
    KeyRef base;
    if (hKey == HKEY_CURRENT_USER)
        base = {Root::CurrentUser, ""};
    else if (hKey == HKEY_CLASSES_ROOT)
        base = {Root::ClassesRoot, ""};
    else {
        auto it = g_openKeys.find(h);
        if (it == g_openKeys.end())
            return std::nullopt;
        base = it->second;
    }
    std::string rest = NormalisePath(sub);
    if (!rest.empty())
        base.path += (base.path.empty() ? "" : "\\") + rest;
    return base;
}

// Parents need no section of their own: a lone [A\B\C] makes A and A\B exist too.
bool KeyExistsIn(const ini::Document& doc, const std::string& path) {
    for (const ini::Section& s : doc.sections)
        if (IsSameOrBelow(s.name, path))
            return true;
    return false;
}

bool KeyExists(const KeyRef& key) {
    if (key.path.empty())
        return true; // the roots always exist
    for (const std::string& file : LayerFiles(key.root)) {
        // A layer that fails to load counts as not holding the key, and the next one is still
        // tried.
        ini::Document doc;
        if (ini::Load(file, ini::Syntax::Registry, doc) == 0 && KeyExistsIn(doc, key.path))
            return true;
    }
    return false;
}

// Call with g_mutex held. Opening the same key twice gives two handles, each closed on its own.
HKEY NewHandle(const KeyRef& key) {
    uintptr_t h = g_nextHandle++;
    g_openKeys[h] = key;
    return reinterpret_cast<HKEY>(h);
}

// Loads the user layer of a root, lets change edit it, and writes it back whole when change says so, under the
// lock that keeps several processes' updates from losing each other's changes.
template <typename Change> LONG UpdateUserLayer(Root root, Change change) {
    std::string file = UserLayerFile(root);
    std::string dir = file.substr(0, file.find_last_of('/'));
    if (!MakeDirectories(dir, 0700))
        return errno ? static_cast<LONG>(errno) : static_cast<LONG>(ERROR_ACCESS_DENIED);
    LONG rc = static_cast<LONG>(ERROR_SUCCESS);
    // The callback can only answer whether to write, so the result of change leaves through rc. A
    // file error takes precedence over it below.
    int error = ini::Update(file, ini::Syntax::Registry, [&](ini::Document& doc) {
        bool write = false;
        rc = change(doc, write);
        return rc == static_cast<LONG>(ERROR_SUCCESS) && write;
    });
    return error ? static_cast<LONG>(error) : rc;
}

// Whether a text value is the absolute path of a file (in double quotes or not) that does not exist.
bool NamesMissingFile(const ini::Entry& v) {
    if (v.type != REG_SZ)
        return false;
    std::string path = v.data;
    // Asking for two characters keeps a lone quote from counting as both the opening and the
    // closing one.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    struct stat st {};
    // Only a path that is surely absent counts; a failure such as denied permission does not make
    // the value give way.
    return !path.empty() && path[0] == '/' && stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

} // namespace

LONG RegOpenKeyExA(HKEY hKey, const char* lpSubKey, DWORD, DWORD, HKEY* phkResult) {
    if (phkResult == nullptr)
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    *phkResult = nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    std::optional<KeyRef> key = Resolve(hKey, lpSubKey);
    if (!key)
        return static_cast<LONG>(ERROR_INVALID_HANDLE);
    if (!KeyExists(*key))
        return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    *phkResult = NewHandle(*key);
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegCreateKeyExA(HKEY hKey, const char* lpSubKey, DWORD, char*, DWORD, DWORD, void*, HKEY* phkResult,
                     DWORD* lpdwDisposition) {
    if (phkResult == nullptr)
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    *phkResult = nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    std::optional<KeyRef> key = Resolve(hKey, lpSubKey);
    if (!key)
        return static_cast<LONG>(ERROR_INVALID_HANDLE);
    // Any layer counts, so a class key found only in a system folder is opened as it is and
    // nothing is written to the user's file.
    bool existed = KeyExists(*key);
    if (!existed) {
        LONG rc = UpdateUserLayer(key->root, [&](ini::Document& doc, bool& write) {
            doc.Ensure(key->path);
            write = true;
            return static_cast<LONG>(ERROR_SUCCESS);
        });
        if (rc != static_cast<LONG>(ERROR_SUCCESS))
            return rc;
    }
    if (lpdwDisposition)
        *lpdwDisposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *phkResult = NewHandle(*key);
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegCloseKey(HKEY hKey) {
    // The roots are not in the handle table, so closing them succeeds and changes nothing.
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_CLASSES_ROOT)
        return static_cast<LONG>(ERROR_SUCCESS);
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_openKeys.erase(reinterpret_cast<uintptr_t>(hKey)) ? static_cast<LONG>(ERROR_SUCCESS)
                                                               : static_cast<LONG>(ERROR_INVALID_HANDLE);
}

LONG RegQueryValueExA(HKEY hKey, const char* lpValueName, DWORD*, DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
    if (lpData != nullptr && lpcbData == nullptr)
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    // The lock covers only the lookup. The copied KeyRef lets the files be read without it, even
    // if another thread closes the handle meanwhile.
    std::optional<KeyRef> key;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        key = Resolve(hKey, nullptr);
    }
    if (!key)
        return static_cast<LONG>(ERROR_INVALID_HANDLE);
    std::string name = lpValueName ? lpValueName : "";
    // A value that names a file that has gone (a program since moved or removed) gives way to the same value
    // of a layer below, the system's; when no layer has a better one, it is still what the key holds.
    std::optional<ini::Entry> found;
    for (const std::string& file : LayerFiles(key->root)) {
        ini::Document doc;
        if (ini::Load(file, ini::Syntax::Registry, doc) != 0)
            continue;
        const ini::Entry* v = doc.Find(key->path, name);
        if (v == nullptr)
            continue;
        // The first hit is kept as the fallback, copied because doc ends with this pass. If the
        // user's value names a missing /opt/app and the system's an existing /usr/bin/app, the
        // system's wins; if both are missing, the user's stays.
        if (!found)
            found = *v;
        if (!NamesMissingFile(*v)) {
            found = *v;
            break;
        }
    }
    if (!found)
        return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    // Text is stored without its NUL, which is added here and counted: "1031" needs 5 bytes, a
    // DWORD 4.
    std::string bytes = found->data;
    if (found->type == REG_SZ)
        bytes.push_back('\0');
    if (lpType)
        *lpType = found->type;
    DWORD need = static_cast<DWORD>(bytes.size());
    if (lpcbData == nullptr)
        return static_cast<LONG>(ERROR_SUCCESS);
    // The capacity is saved before the needed size overwrites it. A null lpData is thus a size
    // query, and a short buffer learns the size from ERROR_MORE_DATA with nothing copied.
    DWORD have = *lpcbData;
    *lpcbData = need;
    if (lpData == nullptr)
        return static_cast<LONG>(ERROR_SUCCESS);
    if (have < need)
        return static_cast<LONG>(ERROR_MORE_DATA);
    std::memcpy(lpData, bytes.data(), need);
    return static_cast<LONG>(ERROR_SUCCESS);
}

LONG RegSetValueExA(HKEY hKey, const char* lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    if (dwType != REG_SZ && dwType != REG_DWORD)
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    if (lpData == nullptr && cbData != 0)
        return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    std::string data;
    if (dwType == REG_SZ) {
        const char* p = reinterpret_cast<const char*>(lpData);
        // Stops at the first NUL or at cbData, so unterminated text is accepted: "1031" passed
        // with 5 bytes is stored as 4.
        data.assign(p ? p : "", p ? strnlen(p, cbData) : 0);
    } else {
        // This also catches a null lpData, which got this far only with cbData 0. Bytes past the
        // fourth are ignored.
        if (cbData < 4)
            return static_cast<LONG>(ERROR_INVALID_PARAMETER);
        data.assign(reinterpret_cast<const char*>(lpData), 4);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    std::optional<KeyRef> key = Resolve(hKey, nullptr);
    if (!key)
        return static_cast<LONG>(ERROR_INVALID_HANDLE);
    std::string name = lpValueName ? lpValueName : "";
    // The value goes to the user layer even when the key came from a system one; being read first,
    // it then hides the system's value.
    return UpdateUserLayer(key->root, [&](ini::Document& doc, bool& write) {
        doc.Set(key->path, ini::Entry{name, dwType, data});
        write = true;
        return static_cast<LONG>(ERROR_SUCCESS);
    });
}

LONG RegDeleteTreeA(HKEY hKey, const char* lpSubKey) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::optional<KeyRef> key = Resolve(hKey, lpSubKey);
    if (!key)
        return static_cast<LONG>(ERROR_INVALID_HANDLE);
    if (key->path.empty())
        return static_cast<LONG>(ERROR_ACCESS_DENIED); // a whole root is never deleted
    return UpdateUserLayer(key->root, [&](ini::Document& doc, bool& write) {
        size_t before = doc.sections.size();
        // Only the user layer is edited. A class key that a system layer also holds still opens
        // afterwards, and one held only there gives ERROR_FILE_NOT_FOUND.
        std::erase_if(doc.sections, [&](const ini::Section& s) { return IsSameOrBelow(s.name, key->path); });
        // An unchanged count means nothing matched, so the file is not rewritten.
        write = doc.sections.size() != before;
        return write ? static_cast<LONG>(ERROR_SUCCESS) : static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    });
}
