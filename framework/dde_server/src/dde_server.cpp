/*
 * Runs one DDE service from Qt's event loop. Start registers the name and puts a read notifier on
 * each socket DDE reports; a readable socket or the idle timer leads to ProcessPending, which lets
 * DDE work and then sets the timer again. Callback takes connects and execute commands and finds
 * its object through s_server, so Start sets that pointer before it registers the name.
 */
#include "dde_server.h"

#include <strings.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>

namespace {
// The callback of the platform's DDE gets no context: it reaches the one server of the process.
DdeServer* s_server = nullptr;
} // namespace

DdeServer::DdeServer(std::string topic, Execute execute) : m_topic(std::move(topic)), m_execute(std::move(execute)) {}

DdeServer::~DdeServer() {
    End();
}

bool DdeServer::Start(const std::string& service) {
    if (s_server || m_idInst)
        return false;
    m_bInUse = false;
    if (DdeInitializeA(&m_idInst, &Callback, APPCLASS_STANDARD, 0) != DMLERR_NO_ERROR) {
        m_idInst = 0;
        return false;
    }
    s_server = this;
    m_idleTimer = std::make_unique<QTimer>();
    m_idleTimer->setSingleShot(true);
    QObject::connect(m_idleTimer.get(), &QTimer::timeout, [this] { ProcessPending(); });
    DdeSetWatchCallback(m_idInst, &Watch, this);
    HSZ hsz = DdeCreateStringHandleA(m_idInst, service.c_str(), CP_WINANSI);
    const bool ok = DdeNameService(m_idInst, hsz, nullptr, DNS_REGISTER) != nullptr;
    DdeFreeStringHandle(m_idInst, hsz);
    if (!ok) {
        // The error is read before End, which gives up the instance it belongs to.
        m_bInUse = DdeGetLastError(m_idInst) == DMLERR_SERVICE_IN_USE;
        End();
        return false;
    }
    for (int fd : DdeGetWatchFds(m_idInst))
        Watch(this, fd, TRUE);
    return true;
}

// Does nothing without an instance, so the destructor can follow a failed Start that has already
// cleaned up.
void DdeServer::End() {
    if (!m_idInst)
        return;
    DdeUninitialize(m_idInst); // removes the service's socket file
    m_idInst = 0;
    m_notifiers.clear();
    m_idleTimer.reset();
    if (s_server == this)
        s_server = nullptr;
}

void DdeServer::ProcessPending() {
    if (m_idInst)
        DdeProcessPending(m_idInst);
    ArmIdleTimer();
}

void DdeServer::ArmIdleTimer() {
    if (!m_idInst || !m_idleTimer)
        return;
    const DWORD due = DdeIdleCloseDue(m_idInst);
    // INFINITE means no close is due. Other waits are capped at 2^30 ms, about 12 days, to fit the
    // timer's int; after a capped wait, ProcessPending simply arms it again.
    if (due == INFINITE)
        m_idleTimer->stop();
    else
        m_idleTimer->start(int(std::min<DWORD>(due, 1u << 30)));
}

void DdeServer::Watch(void* pContext, int fd, BOOL bAdd) {
    auto* self = static_cast<DdeServer*>(pContext);
    if (!bAdd) {
        self->m_notifiers.erase(fd);
        return;
    }
    // A socket already watched keeps its notifier, so reporting it twice is harmless.
    if (!self->m_notifiers.count(fd)) {
        auto n = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(n.get(), &QSocketNotifier::activated, [self] { self->ProcessPending(); });
        self->m_notifiers[fd] = std::move(n);
    }
    self->ArmIdleTimer();
}

HDDEDATA DdeServer::Callback(UINT uType, UINT, HCONV, HSZ hsz1, HSZ, HDDEDATA hdata, ULONG_PTR, ULONG_PTR) {
    DdeServer* self = s_server;
    if (!self)
        return nullptr;
    switch (uType) {
    case XTYP_CONNECT: {
        // The first call only asks for the length; the second passes one more for the terminator,
        // so 6 characters need room for 7.
        std::string topic(DdeQueryStringA(self->m_idInst, hsz1, nullptr, 0, CP_WINANSI), '\0');
        DdeQueryStringA(self->m_idInst, hsz1, topic.data(), DWORD(topic.size() + 1), CP_WINANSI);
        // Equal lengths are required first, otherwise a mere prefix of the topic would match.
        const bool ours =
            topic.size() == self->m_topic.size() && strncasecmp(topic.data(), self->m_topic.data(), topic.size()) == 0;
        return reinterpret_cast<HDDEDATA>(uintptr_t(ours));
    }
    case XTYP_EXECUTE: {
        DWORD size = 0;
        const BYTE* data = DdeAccessData(hdata, &size);
        // The handler runs before the data is released, as its view points straight into it.
        const UINT answer =
            data ? self->m_execute(std::string_view(reinterpret_cast<const char*>(data), size)) : DDE_FNOTPROCESSED;
        DdeUnaccessData(hdata);
        return reinterpret_cast<HDDEDATA>(uintptr_t(answer));
    }
    default:
        return nullptr;
    }
}
