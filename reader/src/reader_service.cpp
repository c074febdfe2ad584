/*
 * Connects the DDE server to the window: the server's callback parses the bytes, hands the command
 * to the window and answers with the outcome. Registration is separate and needs no service
 * object.
 */
#include "reader_service.h"

#include <sys/stat.h>

#include "dde_server.h"
#include "help_command.h"
#include "reader_window.h"
#include "registry.h"

namespace {
constexpr const char kService[] = "Velmor HELP";
constexpr const char kTopic[] = "System";
} // namespace

// The callback keeps a reference to the window, so the window must outlive the service.
ReaderService::ReaderService(ReaderWindow& window)
    : m_server(std::make_unique<DdeServer>(kTopic, [&window](std::string_view bytes) {
          std::optional<HelpCommand> command = ParseHelpCommand(bytes);
          // An infobase that fails to load is still acknowledged, since ShowRequest then shows the
          // problem and returns true.
          return command && window.ShowRequest(*command) ? DDE_FACK : DDE_FNOTPROCESSED;
      })) {}

ReaderService::~ReaderService() = default;

bool ReaderService::Start() {
    return m_server->Start(kService);
}

bool ReaderService::InUse() const {
    return m_server->InUse();
}

bool RegisterReader(const std::string& readerPath) {
    if (readerPath.empty() || readerPath[0] != '/')
        return false;
    HKEY hKey = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, kReaderRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return false;
    char value[MAX_PATH] = {};
    DWORD cb = sizeof value;
    DWORD type = REG_NONE;
    // Stays false when the query fails or the type is not REG_SZ, so such a value is replaced.
    bool keep = false;
    if (RegQueryValueExA(hKey, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &cb) == ERROR_SUCCESS &&
        type == REG_SZ) {
        // Stored data may lack its terminating NUL.
        value[sizeof value - 1] = '\0';
        std::string named = value;
        // The file test needs the bare path, so one enclosing pair of quotes is dropped.
        if (named.size() >= 2 && named.front() == '"' && named.back() == '"')
            named = named.substr(1, named.size() - 2);
        struct stat st {};
        keep = !named.empty() && stat(named.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    bool wrote = false;
    if (!keep)
        wrote = RegSetValueExA(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(readerPath.c_str()),
                               DWORD(readerPath.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(hKey);
    // False covers both a value that was kept and a write that failed.
    return wrote;
}
