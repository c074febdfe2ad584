// Stand-ins for the infobase reader, and the registry entry through which the program finds a reader.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dde.h"

// A reader in the test's own thread: it serves "Velmor HELP" while the program waits for its answers, keeps
// every command it gets and acknowledges it (after onExecute has run, when set).
class FakeReader {
public:
    FakeReader();
    ~FakeReader();
    bool Serving() const { return m_bServing; }

    std::vector<std::string> m_commands; // as sent, the trailing NUL included
    int m_nConnections = 0;
    std::function<void()> onExecute;

private:
    static HDDEDATA Callback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR);
    DWORD m_idInst = 0;
    bool m_bServing = false;
};

// A reader in a thread of its own that takes connections and commands but answers a command only when
// released (or after holdMs): the program's request times out meanwhile.
class SilentReader {
public:
    explicit SilentReader(int holdMs = 3000);
    ~SilentReader();
    bool Serving() const { return m_bServing; }
    int Commands() const { return m_nCommands; }

private:
    static HDDEDATA Callback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR);
    void Run();
    int m_holdMs;
    std::atomic<bool> m_bServing{false};
    std::atomic<bool> m_bReady{false};
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nCommands{0};
    std::thread m_thread;
};

// Writes the reader's executable under the classes root as a reader's installer would.
void RegisterReaderValue(const std::string& value);

// The process on the other end of the program's conversation with the reader, 0 when there is none.
pid_t ReaderPartnerPid();
// Ends a reader the test started, by its process id, and waits until it has gone.
void EndReader(pid_t pid);

// The value the reader keeps under its settings key (the program's fixed key), or "".
std::string ReaderSetting(const char* pszName);
