// DDE-style conversations over Unix sockets; the wire format and the socket directory are in dde_wire.h.
#include "dde.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dde_wire.h"
#include "text_copy.h"

using namespace platform_detail::dde;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kConnectTimeoutMs = 5000; // unless the instance sets its own (DdeSetConnectTimeout)
// Bounds how long a client that doesn't read its replies can hold up the server's thread, since
// SendAll waits for room in the socket.
constexpr int kReplyWriteTimeoutMs = 1000;

// One end of a conversation, used for both sides. It owns fd, which DropConversation closes. A
// server end starts out unestablished when its connection is accepted; a client end starts out
// waiting, inside DdeConnect.
struct Conversation {
    uintptr_t id = 0;
    DWORD inst = 0;
    int fd = -1;
    bool client = false;
    bool established = false; // server: the topic was accepted; client: the connect completed
    bool peerClosed = false;  // end of input seen (or a broken frame); handled by the next processing pass
    bool waiting = false;     // a client call waits for its answer on it: leave its input to that call
    bool watched = false;     // reported to the watch callback
    std::string service;
    std::string topic;
    // Both handles are made once the conversation is established and freed by DropConversation, so
    // they stay null for one that was refused.
    HSZ hszService = nullptr;
    HSZ hszTopic = nullptr;
    // Bytes received but not yet taken out as frames. It may end in the middle of a frame.
    std::string inbuf;
    pid_t peerPid = 0;
    // Number of the next execute request. The server sends it back in its reply, which lets the
    // client tell a late reply from the one it waits for.
    uint32_t nextTx = 1;
    Clock::time_point lastInput = Clock::now(); // server: when the client last sent anything
};

// A registered name with its listening socket and its lock. The copies made of it share the
// descriptors, and UnregisterService is where they are closed.
struct Service {
    std::string name;
    std::string socketPath;
    int listenFd = -1;
    int lockFd = -1; // held while the service is ours: a second server cannot take the name
};

// What one DdeInitializeA call set up. It belongs to the thread that made it: the public functions
// look it up through FindOwnInstance, which refuses other threads.
struct Instance {
    DWORD id = 0;
    PFNCALLBACK callback = nullptr;
    DWORD flags = 0;
    std::thread::id owner;
    UINT lastError = DMLERR_NO_ERROR;
    std::vector<Service> services;
    // Identifiers instead of pointers, because a callback may drop a conversation while a list of
    // them is being worked through.
    std::vector<uintptr_t> convs;
    PFNDDEWATCH watch = nullptr;
    void* watchContext = nullptr;
    int connectTimeoutMs = kConnectTimeoutMs;
};

// Objects are reached through identifiers, so that a stale handle is refused instead of dereferenced. The
// mutex guards the tables only; an instance and its conversations are used by the instance's thread alone.
struct Tables {
    std::mutex mutex;
    std::map<DWORD, std::unique_ptr<Instance>> instances;
    std::map<uintptr_t, std::unique_ptr<Conversation>> convs;
    // Handle to owning instance and text. The owner lets DdeUninitialize remove the strings that
    // were not freed.
    std::map<uintptr_t, std::pair<DWORD, std::string>> strings;
    // Points at the data of execute requests whose callback is running. HandleExecute owns the
    // text and takes the entry out before the text goes away.
    std::map<uintptr_t, const std::string*> data;
    // Starts at 1, so that an instance id of 0 finds nothing and makes DdeInitializeA create a new
    // instance.
    DWORD nextInstance = 1;
    // One counter serves conversations, strings and data, so a handle of one kind is not found in
    // the table of another. Starting at 0x100 also keeps handles apart from null and from the
    // value 1 returned for plain success.
    uintptr_t nextHandle = 0x100;
};

Tables& T() {
    static Tables* tables = new Tables; // never destroyed: callbacks may run during exit
    return *tables;
}

// The pointer is used after the mutex is released. It stays good until the owning thread calls
// DdeUninitialize, which a callback may do, so look the instance up again after running one.
Instance* FindInstance(DWORD id) {
    std::lock_guard<std::mutex> lock(T().mutex);
    auto it = T().instances.find(id);
    return it == T().instances.end() ? nullptr : it->second.get();
}

// The instance when the calling thread owns it.
Instance* FindOwnInstance(DWORD id) {
    Instance* in = FindInstance(id);
    return (in && in->owner == std::this_thread::get_id()) ? in : nullptr;
}

// As with FindInstance, the pointer must be fetched again after anything that can run a callback,
// because the conversation may have been dropped meanwhile.
Conversation* FindConv(uintptr_t id) {
    std::lock_guard<std::mutex> lock(T().mutex);
    auto it = T().convs.find(id);
    return it == T().convs.end() ? nullptr : it->second.get();
}

// Checks ownership through the conversation's instance, so a handle used on another thread is
// refused like a stale one.
Conversation* FindOwnConv(HCONV h) {
    Conversation* c = FindConv(reinterpret_cast<uintptr_t>(h));
    return (c && FindOwnInstance(c->inst)) ? c : nullptr;
}

uintptr_t NewHandleId() {
    std::lock_guard<std::mutex> lock(T().mutex);
    return T().nextHandle++;
}

// Makes a new handle even for a text that already has one, so equal handles can't be expected for
// equal texts. The counter is advanced here directly because NewHandleId would lock the same
// non-recursive mutex again.
HSZ NewString(DWORD inst, const std::string& text) {
    std::lock_guard<std::mutex> lock(T().mutex);
    uintptr_t id = T().nextHandle++;
    T().strings[id] = {inst, text};
    return reinterpret_cast<HSZ>(id);
}

// Copies the text out under the lock. When the handle is unknown, out is left as it was.
bool GetString(HSZ h, std::string& out) {
    std::lock_guard<std::mutex> lock(T().mutex);
    auto it = T().strings.find(reinterpret_cast<uintptr_t>(h));
    if (it == T().strings.end())
        return false;
    out = it->second.second;
    return true;
}

void FreeString(HSZ h) {
    if (h == nullptr)
        return;
    std::lock_guard<std::mutex> lock(T().mutex);
    T().strings.erase(reinterpret_cast<uintptr_t>(h));
}

// Folds ASCII letters only and ignores the locale, so the bytes of UTF-8 characters beyond ASCII
// compare exactly.
char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    // The sizes must be compared first: std::equal reads as many characters of b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

// Takes the id instead of a pointer, so that it can be called after a wait or callback that may
// have ended the instance; the error is then dropped.
void SetError(DWORD inst, UINT err) {
    if (Instance* in = FindInstance(inst))
        in->lastError = err;
}

// Tells the instance's event loop, if it set a callback, to start or stop watching a descriptor.
void Watch(Instance* in, int fd, bool add) {
    if (in && in->watch)
        in->watch(in->watchContext, fd, add ? TRUE : FALSE);
}

// Rounds down to whole milliseconds, so 0.9 ms left counts as expired. The cap of 1 << 30 (about
// 12 days) keeps the result within the int that poll takes.
int MillisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// Sends everything within one time limit for the whole text. After false, part of a frame may
// already be out, so the caller must close the connection or mark it broken instead of sending
// another frame.
bool SendAll(int fd, const std::string& bytes, int timeoutMs) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error; without it the process would
        // get SIGPIPE.
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int left = MillisecondsLeft(deadline);
            if (left == 0)
                return false;
            struct pollfd p {
                fd, POLLOUT, 0
            };
            poll(&p, 1, left);
            continue;
        }
        return false;
    }
    return true;
}

// The most a conversation holds of a message that has not arrived whole: a client that has not yet been
// accepted may send only its connect request.
size_t InputLimit(const Conversation* c) {
    return (c->client || c->established ? kMaxFrame : kMaxConnectFrame) + 5;
}

// Reads what has arrived, at most up to the conversation's input limit; the rest stays in the socket until
// what is held has been handled. At the end of input (or on an error) the conversation is marked closed.
void ReadAvailable(Conversation* c) {
    char buf[16384];
    const size_t limit = InputLimit(c);
    while (!c->peerClosed && c->inbuf.size() < limit) {
        // Asks for no more than the room left under the limit, so inbuf can't grow past it.
        // Reaching the limit ends the loop without marking the conversation closed.
        ssize_t n = recv(c->fd, buf, std::min(sizeof buf, limit - c->inbuf.size()), MSG_DONTWAIT);
        if (n > 0) {
            c->inbuf.append(buf, static_cast<size_t>(n));
            c->lastInput = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // Reached at end of input (n is 0) or on a real error. Bytes already in inbuf are kept, so
        // requests sent just before the peer closed are still handled.
        c->peerClosed = true;
    }
}

// A frame that breaks the protocol ends the conversation: no further input is read from it.
void MarkBroken(Conversation* c) {
    c->peerClosed = true;
    c->inbuf.clear();
    shutdown(c->fd, SHUT_RDWR);
}

// Removes a conversation; with notify, the instance's callback hears XTYP_DISCONNECT for an established one.
void DropConversation(uintptr_t id, bool notify) {
    std::unique_ptr<Conversation> c;
    {
        // The conversation leaves the table before the callback runs, so a nested call for the
        // same id returns at once. The lock must end with this block, because the callback may
        // call functions that take the mutex.
        std::lock_guard<std::mutex> lock(T().mutex);
        auto it = T().convs.find(id);
        if (it == T().convs.end())
            return;
        c = std::move(it->second);
        T().convs.erase(it);
    }
    Instance* in = FindInstance(c->inst);
    if (in)
        std::erase(in->convs, id);
    // The watcher hears of the removal before close, while the number still stands for this
    // socket; once closed, the system may give the same number to a new descriptor.
    if (c->watched)
        Watch(in, c->fd, false);
    close(c->fd);
    PFNCALLBACK cb = in ? in->callback : nullptr;
    // A conversation that was refused or never finished connecting goes without notice, since the
    // callback was not told that it began. The id passed here no longer finds a conversation.
    if (notify && c->established && cb)
        cb(XTYP_DISCONNECT, 0, reinterpret_cast<HCONV>(id), nullptr, nullptr, nullptr, 0, 0);
    FreeString(c->hszService);
    FreeString(c->hszTopic);
}

uintptr_t AddConversation(std::unique_ptr<Conversation> c) {
    // Both values are read before the move, which leaves c empty.
    uintptr_t id = c->id;
    DWORD inst = c->inst;
    {
        std::lock_guard<std::mutex> lock(T().mutex);
        T().convs[id] = std::move(c);
    }
    if (Instance* in = FindInstance(inst))
        in->convs.push_back(id);
    return id;
}

// ---- server side ----

bool HandleConnect(DWORD inst, uintptr_t id, const std::string& payload) {
    size_t nul = payload.find('\0');
    if (nul == std::string::npos || payload.find('\0', nul + 1) != std::string::npos)
        return false;
    std::string service = payload.substr(0, nul);
    std::string topic = payload.substr(nul + 1);
    Conversation* c = FindConv(id);
    Instance* in = FindInstance(inst);
    bool accept = false;
    HSZ hszService = nullptr;
    HSZ hszTopic = nullptr;
    // The requested name must match the service whose socket accepted the connection; the callback
    // then gets the name as it was registered.
    if (c && in && in->callback && EqualNoCase(service, c->service)) {
        hszService = NewString(inst, c->service);
        hszTopic = NewString(inst, topic);
        accept = in->callback(XTYP_CONNECT, 0, nullptr, hszTopic, hszService, nullptr, 0, 0) != nullptr;
        c = FindConv(id); // the callback may have ended the instance
    }
    // A refusal by the callback is answered too, so that the client gets its result at once and
    // needn't wait for its time-out.
    bool sent =
        c && SendAll(c->fd, EncodeFrame(kConnectReply, std::string(1, accept ? '\1' : '\0')), kReplyWriteTimeoutMs);
    if (!c || !accept || !sent) {
        FreeString(hszService);
        FreeString(hszTopic);
        return false;
    }
    // From here on InputLimit allows full-sized frames and HandleServerInput accepts execute
    // requests instead of a connect request.
    c->established = true;
    c->topic = topic;
    c->hszService = hszService;
    c->hszTopic = hszTopic;
    in = FindInstance(inst);
    if (in && in->callback)
        in->callback(XTYP_CONNECT_CONFIRM, 0, reinterpret_cast<HCONV>(id), hszTopic, hszService, nullptr, 0, 0);
    return true;
}

// Runs one execute request. The payload holds the transaction number in bytes 0 to 3, the format
// in bytes 4 to 7 and the data from byte 8 on; the reply holds the same transaction number and the
// status.
bool HandleExecute(DWORD inst, uintptr_t id, const std::string& payload) {
    uint32_t tx = 0, fmt = 0;
    if (!GetU32(payload, 0, tx) || !GetU32(payload, 4, fmt))
        return false;
    const std::string data = payload.substr(8);
    uintptr_t dataId = NewHandleId();
    {
        std::lock_guard<std::mutex> lock(T().mutex);
        // Lends the callback the local text through a handle. The handle works only until the
        // callback returns, so a callback that needs the data later must copy it.
        T().data[dataId] = &data;
    }
    UINT status = DDE_FNOTPROCESSED;
    Instance* in = FindInstance(inst);
    Conversation* c = FindConv(id);
    if (in && in->callback && c) {
        HDDEDATA r = in->callback(XTYP_EXECUTE, fmt, reinterpret_cast<HCONV>(id), c->hszTopic, nullptr,
                                  reinterpret_cast<HDDEDATA>(dataId), 0, 0);
        // The callback's result is read as a number, not as a data handle, and only the
        // acknowledge and busy bits are passed on to the client.
        status = static_cast<UINT>(reinterpret_cast<uintptr_t>(r)) & (DDE_FACK | DDE_FBUSY);
    }
    {
        std::lock_guard<std::mutex> lock(T().mutex);
        T().data.erase(dataId);
    }
    // The callback may have disconnected this client or ended the instance. There is then nobody
    // to answer, and true is returned because the request itself was well formed.
    c = FindConv(id);
    if (c == nullptr)
        return true;
    std::string reply;
    PutU32(reply, tx);
    PutU32(reply, status);
    // A failed send may have left half a frame in the stream, after which the client could not
    // find the next one. The caller's next turn then drops the conversation.
    if (!SendAll(c->fd, EncodeFrame(kExecuteReply, reply), kReplyWriteTimeoutMs))
        MarkBroken(c);
    return true;
}

// Handles the whole frames held in inbuf one after another. It looks the conversation up anew on
// each turn, because the handlers run callbacks that may have dropped it.
void HandleServerInput(DWORD inst, uintptr_t id) {
    for (;;) {
        Conversation* c = FindConv(id);
        if (c == nullptr)
            return;
        uint8_t type = 0;
        std::string payload;
        TakeResult r = TakeFrame(c->inbuf, type, payload);
        uint32_t announced = 0;
        // The announced number leaves out its own 4 bytes, hence the + 4. The 64-bit sum matters:
        // in 32 bits, 0xFFFFFFFF + 4 would wrap to 3 and pass. Without this check a message over
        // the limit would stay incomplete for good, because ReadAvailable stops reading at the
        // limit.
        if (r == TakeResult::Incomplete && GetU32(c->inbuf, 0, announced) && announced + 4ull > InputLimit(c))
            r = TakeResult::Bad; // more than this conversation may send in one message
        if (r == TakeResult::Incomplete) {
            // Closing is looked at only when no whole frame is left, so that requests received
            // before the end are still carried out.
            if (c->peerClosed)
                DropConversation(id, true);
            return;
        }
        // The first frame must be a connect request and the later ones execute requests; another
        // type at either stage ends the conversation.
        bool ok = r == TakeResult::Frame && (c->established ? type == kExecute && HandleExecute(inst, id, payload)
                                                            : type == kConnect && HandleConnect(inst, id, payload));
        if (!ok) {
            DropConversation(id, true);
            return;
        }
    }
}

// The number of server conversations of an instance.
size_t ServerConversations(Instance* in) {
    size_t n = 0;
    for (uintptr_t id : in->convs)
        if (Conversation* c = FindConv(id); c && !c->client)
            ++n;
    return n;
}

// Keeps the instance within its number of clients after one has come: while it serves too many, the one
// that has been quiet the longest goes (a partner that still wants it simply connects again).
void KeepClientsWithinLimit(DWORD inst, uintptr_t newcomer) {
    // Starts afresh after each removal, because the disconnect callback may have dropped more
    // conversations or ended the instance.
    for (;;) {
        Instance* in = FindInstance(inst);
        if (in == nullptr || ServerConversations(in) <= kMaxServerConversations)
            return;
        uintptr_t quietest = 0;
        Clock::time_point since = Clock::time_point::max();
        // The newcomer is passed over so that it isn't dropped before its request has been read.
        for (uintptr_t id : in->convs)
            if (Conversation* c = FindConv(id); c && !c->client && id != newcomer && c->lastInput < since) {
                since = c->lastInput;
                quietest = id;
            }
        // Handles start at 0x100, so 0 means that no candidate was found.
        if (quietest == 0)
            return;
        DropConversation(quietest, true);
    }
}

// Ends the server conversations whose client has sent nothing for the idle limit.
void CloseIdleConversations(DWORD inst) {
    Instance* in = FindInstance(inst);
    if (in == nullptr)
        return;
    const Clock::time_point now = Clock::now();
    // The ids are gathered first because DropConversation removes them from in->convs, which would
    // upset the loop over it. An id that a callback has dropped meanwhile is ignored.
    std::vector<uintptr_t> idle;
    for (uintptr_t id : in->convs)
        if (Conversation* c = FindConv(id); c && !c->client && now - c->lastInput >= IdleLimit())
            idle.push_back(id);
    for (uintptr_t id : idle)
        DropConversation(id, true);
}

// Takes in the connections that are queued on a listener until accept4 has no more to give. The
// new ids go into accepted, so that the caller can read their connect requests in the same pass.
void AcceptConnections(DWORD inst, const Service& svc, std::vector<uintptr_t>& accepted) {
    for (;;) {
        int fd = accept4(svc.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        pid_t pid = 0;
        if (!PeerIsSameUser(fd, &pid)) { // another user's process: refused without a word
            close(fd);
            continue;
        }
        auto c = std::make_unique<Conversation>();
        c->id = NewHandleId();
        c->inst = inst;
        c->fd = fd;
        c->service = svc.name;
        c->peerPid = pid;
        c->watched = true;
        uintptr_t id = AddConversation(std::move(c));
        Watch(FindInstance(inst), fd, true);
        accepted.push_back(id);
        KeepClientsWithinLimit(inst, id);
    }
}

// ---- client side, outside a call ----

void HandleClientInput(uintptr_t id) {
    Conversation* c = FindConv(id);
    if (c == nullptr)
        return;
    for (;;) {
        uint8_t type = 0;
        std::string payload;
        TakeResult r = TakeFrame(c->inbuf, type, payload);
        if (r == TakeResult::Incomplete)
            break;
        if (r == TakeResult::Bad || type != kExecuteReply) { // only late answers may come unasked
            MarkBroken(c);
            break;
        }
    }
    if (c->peerClosed)
        DropConversation(id, true);
}

// One descriptor to poll and what it belongs to.
struct Watched {
    int fd;
    bool listener;
    uintptr_t conv;    // the conversation, for a conversation's descriptor
    size_t serviceIdx; // the service, for a listener
};

// Lists listeners and conversations to poll. A conversation in a waiting call is left out, because
// WaitForAnswer reads it itself, and so is a client whose connect has not completed.
// serverSideOnly leaves out the other clients too.
std::vector<Watched> CollectWatched(Instance* in, bool serverSideOnly) {
    std::vector<Watched> out;
    for (size_t i = 0; i < in->services.size(); ++i)
        out.push_back({in->services[i].listenFd, true, 0, i});
    for (uintptr_t id : in->convs) {
        Conversation* c = FindConv(id);
        if (c == nullptr || c->waiting || (serverSideOnly && c->client) || !c->watched)
            continue;
        out.push_back({c->fd, false, id, 0});
    }
    return out;
}

// One processing pass that doesn't wait for input: it closes idle clients, polls with a zero
// time-out, reads and accepts, then handles what was received. The result tells whether a
// descriptor had something to report, not whether a request was carried out.
bool ProcessInstance(DWORD inst, bool serverSideOnly) {
    CloseIdleConversations(inst);
    Instance* in = FindInstance(inst);
    if (in == nullptr)
        return false;
    std::vector<Watched> watched = CollectWatched(in, serverSideOnly);
    std::vector<struct pollfd> pfds;
    // Keeps the order of watched, so that index i means the same descriptor in both lists.
    for (const Watched& w : watched)
        pfds.push_back({w.fd, POLLIN, 0});
    if (!pfds.empty())
        poll(pfds.data(), pfds.size(), 0);
    bool did = false;
    std::vector<uintptr_t> work;
    for (size_t i = 0; i < watched.size(); ++i) {
        if (watched[i].listener) {
            if (pfds[i].revents) {
                AcceptConnections(inst, in->services[watched[i].serviceIdx], work);
                did = true;
            }
        } else {
            Conversation* c = FindConv(watched[i].conv);
            if (c == nullptr)
                continue;
            if (pfds[i].revents) {
                ReadAvailable(c);
                did = true;
            }
            // Bytes or an end of input may be left from an earlier pass or a waiting call, and
            // poll won't report bytes that were already read.
            if (pfds[i].revents || !c->inbuf.empty() || c->peerClosed)
                work.push_back(watched[i].conv);
        }
    }
    for (uintptr_t id : work) {
        Conversation* c = FindConv(id);
        // Checked again because the callback for an earlier entry may have dropped this
        // conversation or started a call on it.
        if (c == nullptr || c->waiting)
            continue;
        ReadAvailable(c); // a connection accepted just now may already hold its request
        if (c->client)
            HandleClientInput(id);
        else
            HandleServerInput(inst, id);
        if (FindInstance(inst) == nullptr)
            break; // a callback ended the instance
    }
    return did;
}

// Returns a copy of the ids, so that the lock is not held while the instances are served and their
// callbacks run.
std::vector<DWORD> InstancesOfThisThread() {
    std::lock_guard<std::mutex> lock(T().mutex);
    std::vector<DWORD> ids;
    for (auto& [id, in] : T().instances)
        if (in->owner == std::this_thread::get_id())
            ids.push_back(id);
    return ids;
}

enum class WaitResult { Got, Timeout, Closed };

// Longest single poll while a wait hook is set, so that the hook keeps being called during a long
// wait.
constexpr int kWaitHookSliceMs = 20;
thread_local PFNDDEWAITHOOK t_waitHook = nullptr;
thread_local void* t_waitHookContext = nullptr;

// Waits for the answer of the given type (and transaction) on a client conversation. Meanwhile the
// servers of this thread's instances keep being served, so a client may talk to a server of its own thread.
WaitResult WaitForAnswer(uintptr_t id, uint8_t want, uint32_t tx, Clock::time_point deadline, std::string& out) {
    for (;;) {
        Conversation* c = FindConv(id);
        if (c == nullptr)
            return WaitResult::Closed;
        for (;;) {
            uint8_t type = 0;
            std::string payload;
            TakeResult r = TakeFrame(c->inbuf, type, payload);
            if (r == TakeResult::Incomplete)
                break;
            uint32_t gotTx = 0;
            if (r == TakeResult::Bad || (type != want && type != kExecuteReply) ||
                (type == kExecuteReply && !GetU32(payload, 0, gotTx))) {
                MarkBroken(c);
                return WaitResult::Closed;
            }
            // If call 1 timed out and call 2 is waiting, the reply numbered 1 is skipped here and
            // the loop goes on to look for number 2.
            if (type != want || (want == kExecuteReply && gotTx != tx))
                continue; // a late answer to an old call
            out = payload;
            return WaitResult::Got;
        }
        if (c->peerClosed)
            return WaitResult::Closed;
        int left = MillisecondsLeft(deadline);
        if (left == 0)
            return WaitResult::Timeout;

        // Entry 0 is the client's own socket and the servers' descriptors follow; the checks after
        // the poll rely on this order.
        std::vector<struct pollfd> pfds{{c->fd, POLLIN, 0}};
        std::vector<DWORD> servers = InstancesOfThisThread();
        for (DWORD inst : servers)
            if (Instance* in = FindInstance(inst))
                for (const Watched& w : CollectWatched(in, true))
                    pfds.push_back({w.fd, POLLIN, 0});
        PFNDDEWAITHOOK hook = t_waitHook;
        // With a hook and 5000 ms left, this polls for at most 20 ms at a time; without one it may
        // sleep for the whole rest. An interrupted poll goes on with revents still 0.
        if (poll(pfds.data(), pfds.size(), hook ? std::min(left, kWaitHookSliceMs) : left) < 0 && errno != EINTR)
            return WaitResult::Closed;
        if (hook) {
            hook(t_waitHookContext);
            c = FindConv(id); // the hook may have ended the conversation or its instance
            if (c == nullptr)
                return WaitResult::Closed;
        }
        if (pfds[0].revents)
            ReadAvailable(c);
        bool serverInput = std::any_of(pfds.begin() + 1, pfds.end(), [](const pollfd& p) { return p.revents != 0; });
        if (serverInput)
            for (DWORD inst : servers)
                ProcessInstance(inst, true);
    }
}

// Takes a name out of service; conversations already accepted under it go on. The socket file must
// be removed before the lock is closed: otherwise a new server could take the name in between and
// lose its own file to this unlink.
void UnregisterService(Instance* in, size_t idx) {
    // A copy, because the erase destroys the entry while its descriptors and path are still
    // needed.
    Service svc = in->services[idx];
    in->services.erase(in->services.begin() + static_cast<std::ptrdiff_t>(idx));
    Watch(in, svc.listenFd, false);
    close(svc.listenFd);
    unlink(svc.socketPath.c_str()); // still ours: we hold the lock
    close(svc.lockFd);
}

bool SocketAddress(const std::string& service, struct sockaddr_un& addr, std::string& path) {
    std::string dir = SocketDirectory();
    if (dir.empty())
        return false;
    path = dir + "/" + SocketFileName(service);
    // The path needs room for its NUL. Linux gives sun_path 108 bytes, so a path of 107 bytes fits
    // and one of 108 is refused.
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Claims a name by locking a file beside the socket, then makes the socket. Registering a name
// that this instance already has succeeds without doing anything. The returned 1 only means
// success and is not a data handle.
HDDEDATA RegisterService(Instance* in, const std::string& name) {
    for (const Service& s : in->services)
        if (EqualNoCase(s.name, name))
            return reinterpret_cast<HDDEDATA>(1);
    struct sockaddr_un addr;
    std::string path;
    if (!SocketAddress(name, addr, path)) {
        in->lastError = DMLERR_SYS_ERROR;
        return nullptr;
    }
    // O_CLOEXEC keeps the lock from passing to programs started from here, which would otherwise
    // hold the name after this server has ended.
    Service svc{name, path, -1, open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)};
    if (svc.lockFd < 0) {
        in->lastError = DMLERR_SYS_ERROR;
        return nullptr;
    }
    // The lock belongs to this opening of the file, so it also keeps out another instance in the
    // same process. LOCK_NB reports a taken name at once instead of waiting for it.
    if (flock(svc.lockFd, LOCK_EX | LOCK_NB) != 0) {
        close(svc.lockFd);
        in->lastError = DMLERR_SERVICE_IN_USE;
        return nullptr;
    }
    // Holding the lock, any socket file there is left over from a server that has ended.
    unlink(path.c_str());
    svc.listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (svc.listenFd < 0 || bind(svc.listenFd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(svc.listenFd, 16) != 0) {
        if (svc.listenFd >= 0)
            close(svc.listenFd);
        close(svc.lockFd);
        in->lastError = DMLERR_SYS_ERROR;
        return nullptr;
    }
    // Added only when the socket is listening, so the entries in services have both descriptors
    // open.
    in->services.push_back(svc);
    Watch(in, svc.listenFd, true);
    return reinterpret_cast<HDDEDATA>(1);
}

} // namespace

// Reads *pidInst as well as writing it, so the caller must set it first: 0 asks for a new
// instance, the id of one's own instance changes its callback and flags.
UINT DdeInitializeA(DWORD* pidInst, PFNCALLBACK pfnCallback, DWORD afCmd, DWORD) {
    if (pidInst == nullptr)
        return DMLERR_INVALIDPARAMETER;
    if (Instance* in = FindOwnInstance(*pidInst)) { // a second call for the same instance changes its settings
        in->callback = pfnCallback;
        in->flags = afCmd;
        return DMLERR_NO_ERROR;
    }
    auto in = std::make_unique<Instance>();
    in->callback = pfnCallback;
    in->flags = afCmd;
    in->owner = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(T().mutex);
    in->id = T().nextInstance++;
    *pidInst = in->id;
    T().instances[in->id] = std::move(in);
    return DMLERR_NO_ERROR;
}

// Ends an instance from its own thread. The callback hears no XTYP_DISCONNECT, and string handles
// still left are freed.
BOOL DdeUninitialize(DWORD idInst) {
    Instance* in = FindOwnInstance(idInst);
    if (in == nullptr)
        return FALSE;
    // A copy, because DropConversation removes entries from in->convs.
    std::vector<uintptr_t> convs = in->convs;
    for (uintptr_t id : convs)
        DropConversation(id, false);
    in = FindInstance(idInst);
    if (in == nullptr)
        return TRUE;
    while (!in->services.empty())
        UnregisterService(in, in->services.size() - 1);
    // Locked only now, since the steps above take the same mutex themselves.
    std::lock_guard<std::mutex> lock(T().mutex);
    std::erase_if(T().strings, [&](const auto& s) { return s.second.first == idInst; });
    T().instances.erase(idInst);
    return TRUE;
}

// Reading the error also clears it, so a second call gives DMLERR_NO_ERROR unless something failed
// in between.
UINT DdeGetLastError(DWORD idInst) {
    Instance* in = FindOwnInstance(idInst);
    if (in == nullptr)
        return DMLERR_DLL_NOT_INITIALIZED;
    UINT e = in->lastError;
    in->lastError = DMLERR_NO_ERROR;
    return e;
}

HSZ DdeCreateStringHandleA(DWORD idInst, const char* psz, int) {
    if (FindOwnInstance(idInst) == nullptr)
        return nullptr;
    if (psz == nullptr) {
        SetError(idInst, DMLERR_INVALIDPARAMETER);
        return nullptr;
    }
    return NewString(idInst, psz);
}

BOOL DdeFreeStringHandle(DWORD idInst, HSZ hsz) {
    // Checks the owner under the same lock that covers the erase, so an instance can't free
    // another's string by its handle.
    std::lock_guard<std::mutex> lock(T().mutex);
    auto it = T().strings.find(reinterpret_cast<uintptr_t>(hsz));
    if (it == T().strings.end() || it->second.first != idInst)
        return FALSE;
    T().strings.erase(it);
    return TRUE;
}

DWORD DdeQueryStringA(DWORD, HSZ hsz, char* psz, DWORD cchMax, int) {
    std::string s;
    if (!GetString(hsz, s))
        return 0;
    if (psz)
        platform_detail::CopyTextCut(s, psz, cchMax);
    // The full length of the text, even when psz is null or the buffer holds less, so a first call
    // with null gives the size needed.
    return static_cast<DWORD>(s.size());
}

HDDEDATA DdeNameService(DWORD idInst, HSZ hsz1, HSZ, UINT afCmd) {
    Instance* in = FindOwnInstance(idInst);
    if (in == nullptr)
        return nullptr;
    if (in->flags & APPCMD_CLIENTONLY) {
        in->lastError = DMLERR_DLL_USAGE;
        return nullptr;
    }
    std::string name;
    if (hsz1 != nullptr && !GetString(hsz1, name)) {
        in->lastError = DMLERR_INVALIDPARAMETER;
        return nullptr;
    }
    // A null hsz1 unregisters all names of the instance. When nothing matches, the result is null
    // but no error is recorded.
    if (afCmd & DNS_UNREGISTER) {
        bool any = false;
        // Goes backwards because UnregisterService erases the entry: with three services it visits
        // 2, 1 and 0, and an erase moves only entries already seen.
        for (size_t i = in->services.size(); i-- > 0;) {
            if (hsz1 == nullptr || EqualNoCase(in->services[i].name, name)) {
                UnregisterService(in, i);
                any = true;
            }
        }
        return any ? reinterpret_cast<HDDEDATA>(1) : nullptr;
    }
    if ((afCmd & DNS_REGISTER) == 0 || name.empty()) {
        in->lastError = DMLERR_INVALIDPARAMETER;
        return nullptr;
    }
    return RegisterService(in, name);
}

// Connects, sends the service and topic, and waits for the server's one-byte answer. The server
// may live on the same thread, since WaitForAnswer keeps serving this thread's instances.
HCONV DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, void*) {
    Instance* in = FindOwnInstance(idInst);
    if (in == nullptr)
        return nullptr;
    std::string service, topic;
    if (!GetString(hszService, service) || !GetString(hszTopic, topic) || service.empty()) {
        in->lastError = DMLERR_INVALIDPARAMETER;
        return nullptr;
    }
    struct sockaddr_un addr;
    std::string path;
    if (!SocketAddress(service, addr, path)) {
        in->lastError = DMLERR_NO_CONV_ESTABLISHED;
        return nullptr;
    }
    const int timeoutMs = in->connectTimeoutMs;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Never blocks: a server whose queue of new connections is full is there but not answering.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    pid_t pid = 0;
    int connected = fd < 0 ? -1 : connect(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr);
    // Taken right after connect, because the calls that follow may change errno.
    const bool queueFull = connected != 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (connected != 0 || !PeerIsSameUser(fd, &pid) ||
        !SendAll(fd, EncodeFrame(kConnect, service + std::string(1, '\0') + topic), timeoutMs)) {
        if (fd >= 0)
            close(fd);
        in->lastError = queueFull ? DMLERR_BUSY : DMLERR_NO_CONV_ESTABLISHED;
        return nullptr;
    }
    auto conv = std::make_unique<Conversation>();
    conv->id = NewHandleId();
    conv->inst = idInst;
    conv->fd = fd;
    conv->client = true;
    // Set before the conversation enters the table, so that no processing pass reads the answer
    // meant for WaitForAnswer.
    conv->waiting = true;
    conv->service = service;
    conv->topic = topic;
    conv->peerPid = pid;
    uintptr_t id = AddConversation(std::move(conv));

    std::string answer;
    WaitResult r = WaitForAnswer(id, kConnectReply, 0, deadline, answer);
    Conversation* c = FindConv(id);
    // Only a single byte 1 means accepted. The wait ran callbacks, so the conversation may also be
    // gone; dropping it again does no harm.
    if (r != WaitResult::Got || answer != std::string(1, '\1') || c == nullptr) {
        DropConversation(id, false);
        SetError(idInst, r == WaitResult::Timeout ? DMLERR_BUSY : DMLERR_NO_CONV_ESTABLISHED);
        return nullptr;
    }
    c->waiting = false;
    c->established = true;
    c->hszService = NewString(idInst, service);
    c->hszTopic = NewString(idInst, topic);
    // The watcher is told only now. A failed connect leaves this false, so DropConversation
    // doesn't report the removal of a descriptor that was never announced.
    c->watched = true;
    Watch(FindInstance(idInst), fd, true);
    return reinterpret_cast<HCONV>(id);
}

BOOL DdeSetConnectTimeout(DWORD idInst, DWORD dwTimeoutMs) {
    Instance* in = FindOwnInstance(idInst);
    if (in == nullptr || dwTimeoutMs == 0)
        return FALSE;
    // Capped to fit an int, so INFINITE becomes 1 << 30 ms, about 12 days.
    in->connectTimeoutMs = static_cast<int>(std::min<DWORD>(dwTimeoutMs, 1u << 30));
    return TRUE;
}

BOOL DdeDisconnect(HCONV hConv) {
    Conversation* c = FindOwnConv(hConv);
    if (c == nullptr)
        return FALSE;
    DropConversation(c->id, false);
    return TRUE;
}

// Sends an execute request and waits for its reply. One call at a time may use a conversation, so
// a nested call on it from a hook or callback is refused. After a time-out the conversation stays
// open and a late reply is thrown away.
HDDEDATA DdeClientTransaction(const BYTE* pData, DWORD cbData, HCONV hConv, HSZ, UINT wFmt, UINT wType, DWORD dwTimeout,
                              DWORD* pdwResult) {
    if (pdwResult)
        *pdwResult = 0;
    Conversation* c = FindOwnConv(hConv);
    if (c == nullptr || !c->client)
        return nullptr;
    DWORD inst = c->inst;
    uintptr_t id = c->id;
    // The 16 bytes taken off kMaxFrame leave room for the 8 bytes of transaction number and format
    // before the data.
    if (wType != XTYP_EXECUTE || dwTimeout == 0 || (pData == nullptr && cbData != 0) || cbData > kMaxFrame - 16 ||
        c->waiting) {
        SetError(inst, DMLERR_INVALIDPARAMETER);
        return nullptr;
    }
    if (c->peerClosed) {
        SetError(inst, DMLERR_NO_CONV_ESTABLISHED);
        return nullptr;
    }
    uint32_t tx = c->nextTx++;
    std::string payload;
    PutU32(payload, tx);
    PutU32(payload, wFmt);
    payload.append(reinterpret_cast<const char*>(pData), cbData);
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(dwTimeout);
    if (!SendAll(c->fd, EncodeFrame(kExecute, payload), static_cast<int>(std::min<DWORD>(dwTimeout, 1u << 30)))) {
        // A send that timed out may have left half a frame behind, so the stream can't be used
        // again. The conversation itself is dropped by a later processing pass.
        MarkBroken(c);
        SetError(inst, DMLERR_NO_CONV_ESTABLISHED);
        return nullptr;
    }
    c->waiting = true;
    std::string answer;
    WaitResult r = WaitForAnswer(id, kExecuteReply, tx, deadline, answer);
    // Looked up again because the wait may have ended the conversation.
    if (Conversation* again = FindConv(id))
        again->waiting = false;
    uint32_t status = 0;
    if (r == WaitResult::Got && GetU32(answer, 4, status)) {
        // The caller gets the status without an acknowledgement too, which lets it tell a busy
        // server from a refusal.
        if (pdwResult)
            *pdwResult = status;
        if (status & DDE_FACK)
            return reinterpret_cast<HDDEDATA>(1);
        SetError(inst, DMLERR_NOTPROCESSED);
        return nullptr;
    }
    SetError(inst, r == WaitResult::Timeout ? DMLERR_EXECACKTIMEOUT : DMLERR_NO_CONV_ESTABLISHED);
    return nullptr;
}

// The caller must set cb to the size of its structure beforehand; a smaller one gives 0 and is not
// written.
UINT DdeQueryConvInfo(HCONV hConv, DWORD, CONVINFO* pConvInfo) {
    Conversation* c = FindOwnConv(hConv);
    if (c == nullptr || pConvInfo == nullptr || pConvInfo->cb < sizeof(CONVINFO))
        return 0;
    if (!c->peerClosed && !c->waiting) {
        char probe;
        // Peeks at one byte so that a closed peer shows up at once, while waiting input stays in
        // the socket for the next pass. The drop and its notice are left to that pass as well.
        ssize_t n = recv(c->fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            c->peerClosed = true;
    }
    CONVINFO info{};
    info.cb = sizeof info;
    info.hszSvcPartner = c->hszService;
    info.hszTopic = c->hszTopic;
    info.wStatus = (c->peerClosed ? 0 : ST_CONNECTED) | (c->client ? ST_CLIENT : 0);
    info.wConvst = c->peerClosed ? XST_NULL : XST_CONNECTED;
    info.pidPartner = c->peerPid;
    *pConvInfo = info;
    return sizeof info;
}

// Applies to the waits of the calling thread, across its instances. A null hook turns it off and
// lets the waits sleep without slices.
void DdeSetWaitHook(PFNDDEWAITHOOK pfnHook, void* pContext) {
    t_waitHook = pfnHook;
    t_waitHookContext = pContext;
}

// Gives a pointer into the request's own text, not a copy. It is good only during the XTYP_EXECUTE
// callback, and the bytes must not be written to.
BYTE* DdeAccessData(HDDEDATA hData, DWORD* pcbDataSize) {
    std::lock_guard<std::mutex> lock(T().mutex);
    auto it = T().data.find(reinterpret_cast<uintptr_t>(hData));
    if (pcbDataSize)
        *pcbDataSize = 0;
    if (it == T().data.end())
        return nullptr;
    if (pcbDataSize)
        *pcbDataSize = static_cast<DWORD>(it->second->size());
    return reinterpret_cast<BYTE*>(const_cast<char*>(it->second->data()));
}

// Nothing to release: HandleExecute owns the data and withdraws the handle itself.
BOOL DdeUnaccessData(HDDEDATA) {
    return TRUE;
}

std::vector<int> DdeGetWatchFds(DWORD idInst) {
    std::vector<int> fds;
    Instance* in = FindOwnInstance(idInst);
    if (in == nullptr)
        return fds;
    for (const Watched& w : CollectWatched(in, false))
        fds.push_back(w.fd);
    return fds;
}

// Descriptors that are already open are not reported to the new callback; DdeGetWatchFds gives
// those.
BOOL DdeSetWatchCallback(DWORD idInst, PFNDDEWATCH pfnWatch, void* pContext) {
    Instance* in = FindOwnInstance(idInst);
    if (in == nullptr)
        return FALSE;
    in->watch = pfnWatch;
    in->watchContext = pContext;
    return TRUE;
}

// Milliseconds until the next idle client is to be closed, or INFINITE without clients. Closing
// happens only in a processing pass, so an event loop needs this to wake in time. With a limit of
// 60 s and clients last heard 10 s and 4 s ago, the result is about 50 s.
DWORD DdeIdleCloseDue(DWORD idInst) {
    Instance* in = FindOwnInstance(idInst);
    if (in == nullptr)
        return INFINITE;
    Clock::time_point first = Clock::time_point::max();
    for (uintptr_t id : in->convs)
        if (Conversation* c = FindConv(id); c && !c->client)
            first = std::min(first, c->lastInput + IdleLimit());
    if (first == Clock::time_point::max())
        return INFINITE;
    return static_cast<DWORD>(MillisecondsLeft(first));
}

BOOL DdeProcessPending(DWORD idInst) {
    if (FindOwnInstance(idInst) == nullptr)
        return FALSE;
    return ProcessInstance(idInst, false) ? TRUE : FALSE;
}

// Sleeps until a descriptor has input or the time is up, then runs a processing pass in either
// case. Without descriptors it simply sleeps for the whole time.
BOOL DdeWaitForActivity(DWORD idInst, DWORD dwTimeoutMs) {
    Instance* in = FindOwnInstance(idInst);
    if (in == nullptr)
        return FALSE;
    std::vector<struct pollfd> pfds;
    for (const Watched& w : CollectWatched(in, false))
        pfds.push_back({w.fd, POLLIN, 0});
    int timeout = dwTimeoutMs > (1u << 30) ? (1 << 30) : static_cast<int>(dwTimeoutMs);
    poll(pfds.data(), pfds.size(), timeout);
    return ProcessInstance(idInst, false) ? TRUE : FALSE;
}
