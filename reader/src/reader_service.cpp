#include "reader_service.h"

#include <sys/stat.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>

#include "dde.h"
#include "help_command.h"
#include "reader_window.h"
#include "registry.h"

namespace {

constexpr const char kService[] = "Velmor HELP";
constexpr const char kTopic[] = "System";

ReaderService* s_service = nullptr;
ReaderWindow* s_window = nullptr;
DWORD s_inst = 0;

std::map<int, std::unique_ptr<QSocketNotifier>>& Notifiers() {
    static std::map<int, std::unique_ptr<QSocketNotifier>> notifiers;
    return notifiers;
}

// Wakes the service when a quiet client's conversation is due to be ended.
std::unique_ptr<QTimer>& IdleTimer() {
    static std::unique_ptr<QTimer> timer;
    return timer;
}

void ArmIdleTimer() {
    if (!s_inst || !IdleTimer())
        return;
    const DWORD due = DdeIdleCloseDue(s_inst);
    if (due == INFINITE)
        IdleTimer()->stop();
    else
        IdleTimer()->start(int(std::min<DWORD>(due, 1u << 30)));
}

void ProcessPending() {
    if (s_inst)
        DdeProcessPending(s_inst);
    ArmIdleTimer();
}

void WatchFd(void*, int fd, BOOL bAdd) {
    if (!bAdd) {
        Notifiers().erase(fd);
        return;
    }
    auto n = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(n.get(), &QSocketNotifier::activated, &ProcessPending);
    Notifiers()[fd] = std::move(n);
    ArmIdleTimer();
}

HDDEDATA Callback(UINT uType, UINT, HCONV, HSZ hsz1, HSZ, HDDEDATA hdata, ULONG_PTR, ULONG_PTR) {
    switch (uType) {
    case XTYP_CONNECT: {
        char topic[64] = {};
        DdeQueryStringA(s_inst, hsz1, topic, sizeof topic, CP_WINANSI);
        return reinterpret_cast<HDDEDATA>(
            uintptr_t(std::string(topic).size() == 6 && strncasecmp(topic, kTopic, 6) == 0));
    }
    case XTYP_EXECUTE: {
        DWORD size = 0;
        const BYTE* data = DdeAccessData(hdata, &size);
        std::optional<HelpCommand> command =
            data ? ParseHelpCommand(std::string_view(reinterpret_cast<const char*>(data), size)) : std::nullopt;
        DdeUnaccessData(hdata);
        bool shown = command && s_window && s_window->ShowRequest(*command);
        return reinterpret_cast<HDDEDATA>(uintptr_t(shown ? DDE_FACK : DDE_FNOTPROCESSED));
    }
    default:
        return nullptr;
    }
}

} // namespace

ReaderService::ReaderService(ReaderWindow& window) : m_window(window) {}

ReaderService::~ReaderService() {
    if (m_idInst) {
        DdeUninitialize(m_idInst);
        Notifiers().clear();
        IdleTimer().reset();
    }
    if (s_service == this) {
        s_service = nullptr;
        s_window = nullptr;
        s_inst = 0;
    }
}

bool ReaderService::Start() {
    if (s_service)
        return false;
    if (DdeInitializeA(&m_idInst, &Callback, APPCLASS_STANDARD, 0) != DMLERR_NO_ERROR) {
        m_idInst = 0;
        return false;
    }
    s_service = this;
    s_window = &m_window;
    s_inst = m_idInst;
    IdleTimer() = std::make_unique<QTimer>();
    IdleTimer()->setSingleShot(true);
    QObject::connect(IdleTimer().get(), &QTimer::timeout, &ProcessPending);
    DdeSetWatchCallback(m_idInst, &WatchFd, nullptr);
    HSZ hsz = DdeCreateStringHandleA(m_idInst, kService, CP_WINANSI);
    const bool ok = DdeNameService(m_idInst, hsz, nullptr, DNS_REGISTER) != nullptr;
    DdeFreeStringHandle(m_idInst, hsz);
    if (!ok) {
        m_bInUse = DdeGetLastError(m_idInst) == DMLERR_SERVICE_IN_USE;
        return false;
    }
    for (int fd : DdeGetWatchFds(m_idInst))
        WatchFd(nullptr, fd, TRUE);
    return true;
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
    bool keep = false;
    if (RegQueryValueExA(hKey, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &cb) == ERROR_SUCCESS &&
        type == REG_SZ) {
        value[sizeof value - 1] = '\0';
        std::string named = value;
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
    return wrote;
}
