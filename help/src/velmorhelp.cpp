// The DDE client of the infobase reader: finding the help infobase and the reader, starting the reader when
// none answers, and sending it one request at a time.
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "cwinapp.h"
#include "helpstate.h"
#include "inputwait.h"
#include "module.h"
#include "nfohelp.h"
#include "pathsplit.h"
#include "process.h"
#include "registry.h"
#include "utf8_text.h"

namespace {

constexpr const char kService[] = "Velmor HELP";
constexpr const char kTopic[] = "System";
constexpr const char kFallbackInfobase[] = "VelmorHlp.NFO";
constexpr const char kReaderKey[] = "Infobase\\shell\\open\\command";
constexpr const char kReaderSwitch[] = "-VelmorHelp";
constexpr const char kReaderSettings[] = "-Csoftware\\Velmor\\4\\VelmorHelp";
constexpr DWORD kExecuteTimeoutMs = 1000;
// A reader that takes the connection but does not answer within the execute time-out counts as unreachable.
constexpr DWORD kConnectTimeoutMs = kExecuteTimeoutMs;
constexpr DWORD kConnectRetryMs = 100;

DWORD s_dwStartWaitMs = 30000;

// Signal 0 delivers nothing and only checks that the process exists. EPERM also means it exists,
// but this program may not signal it.
bool ProcessRuns(pid_t pid) {
    return kill(pid, 0) == 0 || errno == EPERM;
}

// Waits for a started reader to serve, at most the start wait, and ends early when it exits. Meanwhile the
// program paints and serves its own DDE; input is dropped.
HCONV AwaitStartedReader(pid_t pid, HSZ hszService, HSZ hszTopic) {
    CInputDiscardingWait wait;
    using Clock = std::chrono::steady_clock;
    // A steady clock keeps the wait at its length even if the system time is changed meanwhile.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(s_dwStartWaitMs);
    while (Clock::now() < deadline && ProcessRuns(pid)) {
        if (HCONV h = DdeConnect(idInst, hszService, hszTopic, nullptr))
            return h;
        CInputDiscardingWait::Pump(kConnectRetryMs);
    }
    // The reader may have begun to serve during the last pump, so it gets one more try. With a
    // start wait of 0 this is the only one.
    return DdeConnect(idInst, hszService, hszTopic, nullptr);
}

} // namespace

void VelmorHelpSetStartWait(DWORD dwMilliseconds) {
    s_dwStartWaitMs = dwMilliseconds;
}

// For "a.nfo", TRUE and "x" the command is [Help("a.nfo|TRUE|x")]. The parts are joined without
// escaping, and null strings count as empty.
std::string VelmorHelpCommand(const char* pszInfobase, BOOL bFlag, const char* pszRequest) {
    std::string command = "[Help(\"";
    command += pszInfobase ? pszInfobase : "";
    command += '|';
    command += bFlag ? "TRUE" : "FALSE";
    command += '|';
    command += pszRequest ? pszRequest : "";
    command += "\")]";
    // Pushed as a character so that size() counts it: VelmorHelp sends size() bytes, and the
    // terminator must be among them.
    command.push_back('\0');
    return command;
}

BOOL VelmorHelp(const char* pszInfobase, BOOL bFlag, const char* pszRequest) {
    char szInfobase[MAX_PATH];
    if (pszInfobase && std::strlen(pszInfobase) >= 2) {
        const size_t n = Utf8CutLength(pszInfobase, sizeof szInfobase - 1); // never inside a character
        std::memcpy(szInfobase, pszInfobase, n);
        szInfobase[n] = '\0';
    } else {
        DWORD cb = sizeof szInfobase;
        if (!VelmorHelpFindInfobase(AfxGetInstanceHandle(), szInfobase, &cb) || szInfobase[0] == '\0')
            std::strcpy(szInfobase, kFallbackInfobase);
    }
    if (!bHelpInitialized) {
        idInst = 0;
        if (DdeInitializeA(&idInst, &VelmorHelpDDECallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
            idInst = 0;
            return FALSE;
        }
        DdeSetConnectTimeout(idInst, kConnectTimeoutMs);
        bHelpInitialized = TRUE;
    }
    HCONV hConv = VelmorHelpConnect();
    if (!hConv)
        return FALSE;
    const std::string command = VelmorHelpCommand(szInfobase, bFlag, pszRequest);
    CInputDiscardingWait wait;
    return DdeClientTransaction(reinterpret_cast<const BYTE*>(command.data()), DWORD(command.size()), hConv, nullptr,
                                CF_TEXT, XTYP_EXECUTE, kExecuteTimeoutMs, nullptr) != nullptr;
}

HCONV VelmorHelpConnect() {
    if (s_hConvSys) {
        CONVINFO info{};
        info.cb = sizeof info;
        if (!DdeQueryConvInfo(s_hConvSys, QID_SYNC, &info)) {
            DdeDisconnect(s_hConvSys);
            s_hConvSys = nullptr;
        } else if (!(info.wStatus & ST_CONNECTED)) {
            // The layer has no partner window: a partner that has gone shows as a conversation not connected.
            DdeDisconnect(s_hConvSys);
            s_hConvSys = nullptr;
        }
    }
    if (idInst != 0 && !s_hConvSys) {
        HSZ hszService = DdeCreateStringHandleA(idInst, kService, CP_WINANSI);
        HSZ hszTopic = DdeCreateStringHandleA(idInst, kTopic, CP_WINANSI);
        s_hConvSys = DdeConnect(idInst, hszService, hszTopic, nullptr);
        // A reader that is there but does not answer keeps its service: a second one would only be refused.
        if (!s_hConvSys && DdeGetLastError(idInst) != DMLERR_BUSY) {
            char szReader[MAX_PATH];
            DWORD cb = sizeof szReader;
            VelmorHelpFindExecutable(szReader, &cb);
            pid_t pid = 0;
            // Only a program named by its full path is started, never a bare name looked up through PATH.
            if (szReader[0] == '/' && StartProcess(szReader, {kReaderSwitch, kReaderSettings}, TRUE, &pid))
                s_hConvSys = AwaitStartedReader(pid, hszService, hszTopic);
        }
        DdeFreeStringHandle(idInst, hszService);
        DdeFreeStringHandle(idInst, hszTopic);
    }
    return s_hConvSys;
}

HDDEDATA VelmorHelpDDECallback(UINT uType, UINT, HCONV hconv, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    // When the reader ends the conversation the stored handle is cleared, so the next request
    // connects again and NFOHelpExit does not disconnect it twice. Other conversations and
    // transaction types are left alone.
    if (uType == XTYP_DISCONNECT && hconv == s_hConvSys) {
        s_hConvSys = nullptr;
        return reinterpret_cast<HDDEDATA>(1);
    }
    return nullptr;
}

BOOL VelmorHelpFindExecutable(char* pszPath, DWORD* pcbPath) {
    if (!pszPath || !pcbPath || *pcbPath == 0)
        return FALSE;
    // Emptied first, so every later failure leaves an empty path.
    pszPath[0] = '\0';
    char szValue[MAX_PATH];
    DWORD cbValue = sizeof szValue;
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kReaderKey, 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS)
        return FALSE;
    DWORD dwType = REG_NONE;
    // Reads the key's default value and accepts plain strings only; REG_EXPAND_SZ is refused.
    const bool ok = RegQueryValueExA(hKey, nullptr, nullptr, &dwType, reinterpret_cast<BYTE*>(szValue), &cbValue) ==
                        ERROR_SUCCESS &&
                    dwType == REG_SZ;
    RegCloseKey(hKey);
    if (!ok)
        return FALSE;
    // Registry strings need not be stored with a terminator, so one is forced before strlen.
    szValue[sizeof szValue - 1] = '\0';
    const char* p = szValue[0] == '"' ? szValue + 1 : szValue;
    size_t n = std::strlen(p);
    // The size is checked before the closing quote is removed, so the buffer needs room for that
    // quote too.
    if (n + 1 > *pcbPath)
        return FALSE;
    std::memcpy(pszPath, p, n + 1);
    // A value quoted as a whole, such as "/opt/reader", loses its opening quote above and its
    // closing one here.
    if (n > 0 && pszPath[n - 1] == '"')
        pszPath[--n] = '\0';
    return TRUE;
}

BOOL VelmorHelpFindInfobase(HMODULE hModule, char* pszPath, DWORD* pcbPath) {
    char szModule[MAX_PATH];
    DWORD n = GetModuleFileNameA(hModule, szModule, sizeof szModule);
    if (n == 0 || n >= sizeof szModule - 1)
        return FALSE;
    char szDrive[8], szDir[MAX_PATH], szFound[MAX_PATH];
    if (!SplitPath(szModule, szDrive, sizeof szDrive, szDir, sizeof szDir, nullptr, 0, nullptr, 0) ||
        !MakePath(szFound, sizeof szFound, szDrive, szDir, "Help", ".NFL"))
        return FALSE;
    struct stat st {};
    if (stat(szFound, &st) != 0 || !S_ISREG(st.st_mode))
        return FALSE;
    if (!pszPath || !pcbPath || *pcbPath == 0)
        return FALSE;
    // At most size minus one bytes, never cut inside a character.
    const size_t len = Utf8CutLength(szFound, *pcbPath - 1);
    std::memcpy(pszPath, szFound, len);
    pszPath[len] = '\0';
    *pcbPath = DWORD(len);
    return TRUE;
}
