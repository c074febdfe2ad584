#include "reader_doubles.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "helpstate.h"
#include "registry.h"

namespace {
FakeReader* s_fake = nullptr;
SilentReader* s_silent = nullptr;

bool IsSystemTopic(DWORD inst, HSZ hsz) {
    char topic[32] = {};
    DdeQueryStringA(inst, hsz, topic, sizeof topic, CP_WINANSI);
    return std::string(topic) == "System";
}

bool Register(DWORD inst) {
    HSZ hsz = DdeCreateStringHandleA(inst, "Velmor HELP", CP_WINANSI);
    const bool ok = DdeNameService(inst, hsz, nullptr, DNS_REGISTER) != nullptr;
    DdeFreeStringHandle(inst, hsz);
    return ok;
}
} // namespace

FakeReader::FakeReader() {
    // Set before DDE starts, since the callback does nothing without it; the destructor clears it
    // only after DDE has ended.
    s_fake = this;
    m_bServing =
        DdeInitializeA(&m_idInst, &FakeReader::Callback, APPCLASS_STANDARD, 0) == DMLERR_NO_ERROR && Register(m_idInst);
}

FakeReader::~FakeReader() {
    DdeUninitialize(m_idInst);
    s_fake = nullptr;
}

HDDEDATA FakeReader::Callback(UINT uType, UINT, HCONV, HSZ hsz1, HSZ, HDDEDATA hData, ULONG_PTR, ULONG_PTR) {
    FakeReader* self = s_fake;
    if (!self)
        return nullptr;
    switch (uType) {
    case XTYP_CONNECT:
        // For a connect request the first string is the topic, and a nonzero result accepts the
        // conversation.
        return reinterpret_cast<HDDEDATA>(uintptr_t(IsSystemTopic(self->m_idInst, hsz1)));
    case XTYP_CONNECT_CONFIRM:
        ++self->m_nConnections;
        return nullptr;
    case XTYP_EXECUTE: {
        DWORD size = 0;
        BYTE* data = DdeAccessData(hData, &size);
        // Copied with its explicit size, so a NUL at the end or inside is kept.
        self->m_commands.emplace_back(reinterpret_cast<const char*>(data), size);
        DdeUnaccessData(hData);
        if (self->onExecute)
            self->onExecute();
        return reinterpret_cast<HDDEDATA>(uintptr_t(DDE_FACK));
    }
    default:
        return nullptr;
    }
}

SilentReader::SilentReader(int holdMs) : m_holdMs(holdMs) {
    s_silent = this;
    m_thread = std::thread([this] { Run(); });
    // Waits until the thread has registered or failed to, so Serving() is settled when the
    // constructor returns.
    while (!m_bReady)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

SilentReader::~SilentReader() {
    // The hold in the callback watches this flag too, so the join need not wait for the full
    // holdMs.
    m_bStop = true;
    m_thread.join();
    s_silent = nullptr;
}

void SilentReader::Run() {
    // A DDE instance belongs to the thread that initialised it, so starting, serving and ending
    // all happen here.
    DWORD inst = 0;
    m_bServing =
        DdeInitializeA(&inst, &SilentReader::Callback, APPCLASS_STANDARD, 0) == DMLERR_NO_ERROR && Register(inst);
    m_bReady = true;
    while (!m_bStop)
        DdeWaitForActivity(inst, 20);
    DdeUninitialize(inst);
}

HDDEDATA SilentReader::Callback(UINT uType, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    SilentReader* self = s_silent;
    if (uType == XTYP_CONNECT)
        return reinterpret_cast<HDDEDATA>(1);
    if (uType == XTYP_EXECUTE && self) {
        ++self->m_nCommands;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(self->m_holdMs);
        while (!self->m_bStop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return reinterpret_cast<HDDEDATA>(uintptr_t(DDE_FACK));
    }
    return nullptr;
}

void RegisterReaderValue(const std::string& value) {
    HKEY hKey = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, "Infobase\\shell\\open\\command", 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &hKey, nullptr) != ERROR_SUCCESS)
        return;
    // The size of a REG_SZ value includes its terminator, hence the added one.
    RegSetValueExA(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
    RegCloseKey(hKey);
}

pid_t ReaderPartnerPid() {
    if (!s_hConvSys)
        return 0;
    CONVINFO info{};
    info.cb = sizeof info;
    return DdeQueryConvInfo(s_hConvSys, QID_SYNC, &info) ? info.pidPartner : 0;
}

void EndReader(pid_t pid) {
    // A stand-in reader of this process is no process of its own.
    if (pid <= 0 || pid == getpid() || kill(pid, SIGTERM) != 0)
        return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The program reaps the readers it started; until then a reader that has ended still answers kill 0.
    while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (kill(pid, 0) == 0)
        kill(pid, SIGKILL);
}

std::string ReaderSetting(const char* pszName) {
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "software\\Velmor\\4\\VelmorHelp", 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return "";
    char value[4096] = {};
    DWORD cb = sizeof value;
    const bool ok =
        RegQueryValueExA(hKey, pszName, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &cb) == ERROR_SUCCESS;
    RegCloseKey(hKey);
    return ok ? value : "";
}
