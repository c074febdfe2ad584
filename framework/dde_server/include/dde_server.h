// A DDE server on Qt's event loop: one service with one topic, whose execute commands go to a handler. The
// platform's DDE (dde.h) keeps its limits on clients and messages and its rules for the socket folder; this
// watches the instance's sockets and its idle-close time from the event loop of the thread that starts it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "dde.h"

class QSocketNotifier;
class QTimer;

class DdeServer {
public:
    // Answers one execute command on the topic, the bytes as they were sent (valid during the call):
    // DDE_FACK when it was carried out or taken in, DDE_FBUSY or DDE_FNOTPROCESSED when not.
    using Execute = std::function<UINT(std::string_view command)>;

    // A server of the topic (compared without regard to ASCII case, as the platform compares names).
    DdeServer(std::string topic, Execute execute);
    // Ends the service: its socket file goes.
    ~DdeServer();
    DdeServer(const DdeServer&) = delete;
    DdeServer& operator=(const DdeServer&) = delete;

    // Registers the service. False when another running server holds the name (InUse), when the system
    // refuses, or when another server of this process is serving already: a process serves one service.
    bool Start(const std::string& service);
    // After a failed Start: true when another running server holds the service.
    bool InUse() const { return m_bInUse; }

private:
    static HDDEDATA Callback(UINT uType, UINT uFmt, HCONV hconv, HSZ hsz1, HSZ hsz2, HDDEDATA hdata, ULONG_PTR dwData1,
                             ULONG_PTR dwData2);
    static void Watch(void* pContext, int fd, BOOL bAdd);
    void ProcessPending();
    // Wakes the server when a quiet client's conversation is due to be ended.
    void ArmIdleTimer();
    void End();

    std::string m_topic;
    Execute m_execute;
    DWORD m_idInst = 0;
    bool m_bInUse = false;
    std::map<int, std::unique_ptr<QSocketNotifier>> m_notifiers;
    std::unique_ptr<QTimer> m_idleTimer;
};
