/*
 * Tests a DDE interface that is carried over Unix domain sockets. Most tests start a server and a
 * client instance in one thread, connect them and send execute commands, while the callbacks
 * record what they see in two global records that are reset before each test. An instance handles
 * arriving data only when it is given the chance, so tests wait by pumping it until a condition
 * holds. Others speak the wire format over a raw socket, or use a second thread or a forked
 * process, to reach time-outs, broken frames, limits, idle closing and servers that died.
 */
#include <cerrno>
#include <gtest/gtest.h>
#include <poll.h>
#include <strings.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dde.h"
#include "dde_wire.h"
#include "test_env.h"

namespace {

// What the callbacks of this file saw and how the server answers.
struct Seen {
    // Counts refused attempts too, as the callback raises it before it looks at the topic.
    int connects = 0;
    std::vector<std::string> topics;
    std::vector<std::string> commands;
    std::vector<UINT> formats;
    std::vector<HCONV> disconnects;
    std::string acceptTopic = "System";
    // Becomes the callback's return value for an execute; a test changes it before sending to make
    // the server decline.
    UINT executeAnswer = DDE_FACK;
};
// Global because a DDE callback is a plain function without a context pointer of its own.
Seen g_server;
Seen g_client;

// The buffer holds 255 characters and the final NUL, ample for the short names used here; a longer
// string would be cut.
std::string Text(HSZ hsz) {
    char buf[256];
    DdeQueryStringA(0, hsz, buf, sizeof buf, CP_WINANSI);
    return buf;
}

// For a connect, a value other than null accepts the conversation, so 1 serves as a yes and is not
// a real data handle. For an execute, the return value carries the answer flags in a handle's
// type. Other transactions get null.
HDDEDATA ServerCallback(UINT type, UINT fmt, HCONV conv, HSZ hsz1, HSZ, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
    switch (type) {
    case XTYP_CONNECT:
        ++g_server.connects;
        g_server.topics.push_back(Text(hsz1));
        return strcasecmp(Text(hsz1).c_str(), g_server.acceptTopic.c_str()) == 0 ? reinterpret_cast<HDDEDATA>(1)
                                                                                 : nullptr;
    case XTYP_EXECUTE: {
        DWORD size = 0;
        BYTE* bytes = DdeAccessData(data, &size);
        // The bytes must be copied before DdeUnaccessData, after which the pointer may no longer
        // be used. Passing the size keeps NUL bytes, which a C string constructor would stop at.
        g_server.commands.emplace_back(reinterpret_cast<char*>(bytes), size);
        g_server.formats.push_back(fmt);
        DdeUnaccessData(data);
        return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(g_server.executeAnswer));
    }
    case XTYP_DISCONNECT:
        g_server.disconnects.push_back(conv);
        return nullptr;
    default:
        return nullptr;
    }
}

HDDEDATA ClientCallback(UINT type, UINT, HCONV conv, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    if (type == XTYP_DISCONNECT)
        g_client.disconnects.push_back(conv);
    return nullptr;
}

const char* const kService = "Velmor HELP";
const char* const kTopic = "System";

// Handles returned by the helpers belong to the test, which has to uninitialize each instance it
// starts.
class DdeTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_server = Seen{};
        g_client = Seen{};
    }

    // Starts an instance and registers kService with it. The id must be 0 on entry, as
    // DdeInitialize takes another value for an instance that exists already. The string handle can
    // be freed at once because the registration does not depend on it.
    static DWORD StartServer(PFNCALLBACK cb = ServerCallback) {
        DWORD id = 0;
        EXPECT_EQ(DdeInitializeA(&id, cb, APPCLASS_STANDARD, 0), DMLERR_NO_ERROR);
        HSZ service = DdeCreateStringHandleA(id, kService, CP_WINANSI);
        EXPECT_NE(DdeNameService(id, service, nullptr, DNS_REGISTER), nullptr) << DdeGetLastError(id);
        DdeFreeStringHandle(id, service);
        return id;
    }

    static DWORD StartClient() {
        DWORD id = 0;
        EXPECT_EQ(DdeInitializeA(&id, ClientCallback, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
        return id;
    }

    // Returns null when the server is absent, busy or refuses the topic; the reason is left for
    // DdeGetLastError, which the tests read after the string handles are freed.
    static HCONV Connect(DWORD client, const char* service = kService, const char* topic = kTopic) {
        HSZ s = DdeCreateStringHandleA(client, service, CP_WINANSI);
        HSZ t = DdeCreateStringHandleA(client, topic, CP_WINANSI);
        HCONV conv = DdeConnect(client, s, t, nullptr);
        DdeFreeStringHandle(client, s);
        DdeFreeStringHandle(client, t);
        return conv;
    }

    // Sends the final NUL along with the text, hence size plus one: "one" travels as four bytes.
    // An execute has no item name, so that handle is null.
    static HDDEDATA Execute(HCONV conv, const std::string& command, DWORD timeout = 5000, DWORD* result = nullptr) {
        return DdeClientTransaction(reinterpret_cast<const BYTE*>(command.c_str()),
                                    static_cast<DWORD>(command.size() + 1), conv, nullptr, CF_TEXT, XTYP_EXECUTE,
                                    timeout, result);
    }

    // Lets an instance handle what arrives until the condition holds (or a generous number of rounds passed).
    template <typename Done> static bool PumpUntil(DWORD inst, Done done) {
        // The condition is tested before each wait, so one that already holds returns without
        // pumping at all. Otherwise up to 200 rounds of at most 50 ms give about ten seconds
        // before the test counts as failed.
        for (int i = 0; i < 200 && !done(); ++i)
            DdeWaitForActivity(inst, 50);
        return done();
    }

    static std::string SocketPath() {
        using namespace platform_detail::dde;
        return SocketDirectory() + "/" + SocketFileName(kService);
    }

    // Opens a connection below the DDE client functions, so a test can send bytes those would not
    // produce. The address is zeroed and the path copied with its NUL; it must fit into sun_path.
    // Returns -1 when nobody listens, otherwise a descriptor the caller closes.
    static int RawConnect(const std::string& path = SocketPath()) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // As a member it is set up before SetUp runs and lasts until the test body is over. GoogleTest
    // builds a new fixture object for each test.
    test_env::IsolatedXdg m_xdg;
};

// With both ends in one thread, the client's waiting calls must let the server instance work
// meanwhile, or connect and execute would wait for themselves until they time out.
TEST_F(DdeTest, ExecuteRoundTripBetweenAClientAndAServerOfOneThread) {
    DWORD server = StartServer();
    DWORD client = StartClient();
    HCONV conv = Connect(client, "velmor help", "SYSTEM"); // names ignore case
    ASSERT_NE(conv, nullptr) << DdeGetLastError(client);
    // Matching ignores case, but the server is told the topic as the client spelled it.
    ASSERT_EQ(g_server.topics, std::vector<std::string>{"SYSTEM"});

    // Quotation marks, a backslash, bars and a letter outside ASCII check that the text is carried
    // as bytes and not interpreted on the way.
    const std::string command = "[Help(\"VelmorHlp.NFO|TRUE|topic \\\"x\\\" ü\")]";
    DWORD result = 0;
    EXPECT_NE(Execute(conv, command, 1000, &result), nullptr) << DdeGetLastError(client);
    EXPECT_EQ(result & DDE_FACK, DDE_FACK);
    ASSERT_EQ(g_server.commands.size(), 1u);
    EXPECT_EQ(g_server.commands[0], command + std::string(1, '\0')) << "the data arrive as sent, NUL included";
    EXPECT_EQ(g_server.formats[0], CF_TEXT);

    CONVINFO info{};
    // The size field must be set before the call; it tells the function which form of the
    // structure the caller has.
    info.cb = sizeof info;
    ASSERT_EQ(DdeQueryConvInfo(conv, QID_SYNC, &info), sizeof info);
    EXPECT_EQ(info.wStatus, ST_CONNECTED | ST_CLIENT);
    EXPECT_EQ(info.wConvst, XST_CONNECTED);
    EXPECT_EQ(Text(info.hszSvcPartner), "velmor help");
    EXPECT_EQ(Text(info.hszTopic), "SYSTEM");
    // Both ends live in this process, so the partner's process id is the test's own.
    EXPECT_EQ(info.pidPartner, getpid());

    EXPECT_TRUE(DdeDisconnect(conv));
    // A handle that has ended must be refused in each call that takes it, not followed to freed
    // data; the query below must return 0 for the same reason.
    EXPECT_FALSE(DdeDisconnect(conv)) << "a handle that has gone is refused";
    EXPECT_EQ(DdeQueryConvInfo(conv, QID_SYNC, &info), 0u);
    EXPECT_TRUE(DdeUninitialize(client));
    EXPECT_TRUE(DdeUninitialize(server));
    EXPECT_FALSE(DdeUninitialize(server));
}

TEST_F(DdeTest, RefusedTopicsAndUnprocessedCommandsFail) {
    DWORD server = StartServer();
    DWORD client = StartClient();
    // To the client a refused topic looks the same as an absent server: null and the same error
    // code.
    EXPECT_EQ(Connect(client, kService, "Other"), nullptr);
    EXPECT_EQ(DdeGetLastError(client), DMLERR_NO_CONV_ESTABLISHED);
    EXPECT_EQ(DdeGetLastError(client), DMLERR_NO_ERROR) << "reading the error resets it";

    HCONV conv = Connect(client);
    ASSERT_NE(conv, nullptr);
    g_server.executeAnswer = DDE_FNOTPROCESSED;
    // Starts at 1 so that the 0 expected below must have been written by the failed call.
    DWORD result = 1;
    EXPECT_EQ(Execute(conv, "[Unknown()]", 1000, &result), nullptr);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(DdeGetLastError(client), DMLERR_NOTPROCESSED);
    // XTYP_CONNECT is a kind of callback, not a transaction a client may request, so it is refused
    // as a wrong parameter on a conversation that is otherwise in order.
    EXPECT_EQ(DdeClientTransaction(nullptr, 0, conv, nullptr, CF_TEXT, XTYP_CONNECT, 1000, nullptr), nullptr);
    EXPECT_EQ(DdeGetLastError(client), DMLERR_INVALIDPARAMETER);
    DdeUninitialize(client);
    DdeUninitialize(server);
}

TEST_F(DdeTest, ConnectingWithoutAServerGivesNull) {
    DWORD client = StartClient();
    EXPECT_EQ(Connect(client), nullptr);
    EXPECT_EQ(DdeGetLastError(client), DMLERR_NO_CONV_ESTABLISHED);
    HSZ service = DdeCreateStringHandleA(client, kService, CP_WINANSI);
    EXPECT_EQ(DdeNameService(client, service, nullptr, DNS_REGISTER), nullptr) << "a client-only instance cannot serve";
    EXPECT_EQ(DdeGetLastError(client), DMLERR_DLL_USAGE);
    DdeUninitialize(client);
}

// The server runs on a thread of its own, so that it can keep the client waiting.
TEST_F(DdeTest, ATransactionTimesOutAndItsLateAnswerIsNotTakenForTheNextOne) {
    // These are static because the callback below must convert to a plain function pointer, so its
    // lambda cannot capture anything. They are set anew on each run of the test.
    static std::promise<void>* release;
    static std::atomic<int> executes;
    std::promise<void> releasePromise;
    release = &releasePromise;
    std::shared_future<void> released = releasePromise.get_future().share();
    executes = 0;
    static std::shared_future<void>* releasedPtr;
    releasedPtr = &released;

    // Lets the client wait until the service is registered; connecting earlier could find no
    // server.
    std::promise<void> ready;
    std::atomic<bool> stop{false};
    std::thread serverThread([&] {
        auto cb = [](UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) -> HDDEDATA {
            if (type == XTYP_CONNECT)
                return reinterpret_cast<HDDEDATA>(1);
            if (type != XTYP_EXECUTE)
                return nullptr;
            // The counter is read before it is raised, so only the first command waits. Its late
            // answer says "not processed", the opposite of what the second command gets: if the
            // client took it for the second answer, the second execute would fail.
            if (executes++ == 0) {
                releasedPtr->wait(); // keep the first command until the client has given up on it
                return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(DDE_FNOTPROCESSED));
            }
            return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(DDE_FACK));
        };
        // The instance is started, pumped and ended on this thread, so the callback blocks here
        // and leaves the client's thread free to time out.
        DWORD server = StartServer(cb);
        ready.set_value();
        while (!stop)
            DdeWaitForActivity(server, 20);
        DdeUninitialize(server);
    });
    ready.get_future().wait();

    DWORD client = StartClient();
    HCONV conv = Connect(client);
    ASSERT_NE(conv, nullptr);
    EXPECT_EQ(Execute(conv, "first", 200), nullptr);
    EXPECT_EQ(DdeGetLastError(client), DMLERR_EXECACKTIMEOUT);
    // Released only after the client has given up, so the first answer is sure to arrive late,
    // while the client is waiting for the second.
    release->set_value();
    DWORD result = 0;
    EXPECT_NE(Execute(conv, "second", 10000, &result), nullptr) << DdeGetLastError(client);
    EXPECT_EQ(result & DDE_FACK, DDE_FACK);
    EXPECT_EQ(executes, 2);

    // The thread uses local variables of this test by reference, so it has to be joined before
    // they go.
    stop = true;
    serverThread.join();
    DdeUninitialize(client);
}

TEST_F(DdeTest, EachSideHearsWhenTheOtherGoesAway) {
    DWORD server = StartServer();
    DWORD client = StartClient();
    HCONV first = Connect(client);
    ASSERT_NE(first, nullptr);
    DdeDisconnect(first);
    // The server learns of the end only when it is pumped, as its callback runs while it handles
    // what has arrived.
    EXPECT_TRUE(PumpUntil(server, [] { return g_server.disconnects.size() == 1; }));
    EXPECT_TRUE(g_client.disconnects.empty()) << "the side that disconnects is not told";

    HCONV second = Connect(client);
    ASSERT_NE(second, nullptr);
    // Ends the server while the client still holds the conversation. The query then reports it as
    // no longer connected, though the client's callback has not run yet; the handle stays valid
    // until that notification.
    DdeUninitialize(server);
    CONVINFO info{};
    info.cb = sizeof info;
    ASSERT_EQ(DdeQueryConvInfo(second, QID_SYNC, &info), sizeof info);
    EXPECT_EQ(info.wStatus & ST_CONNECTED, 0u) << "the query notices the partner has gone";
    EXPECT_EQ(Execute(second, "[Help()]", 1000), nullptr);
    EXPECT_EQ(DdeGetLastError(client), DMLERR_NO_CONV_ESTABLISHED);

    // Pumping the client delivers the disconnect, once and for this handle. Only then does the
    // query stop knowing it.
    EXPECT_TRUE(PumpUntil(client, [] { return !g_client.disconnects.empty(); }));
    EXPECT_EQ(g_client.disconnects, std::vector<HCONV>{second});
    EXPECT_EQ(DdeQueryConvInfo(second, QID_SYNC, &info), 0u) << "after the notification the handle is gone";
    DdeUninitialize(client);
}

TEST_F(DdeTest, ASocketLeftByAServerThatDiedIsReplacedButALiveServiceIsNotTaken) {
    // The child starts before this process has any instance, so it inherits none.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DWORD id = 0;
        DdeInitializeA(&id, ServerCallback, APPCLASS_STANDARD, 0);
        HSZ service = DdeCreateStringHandleA(id, kService, CP_WINANSI);
        // _exit skips destructors and exit handlers, so the socket file stays as after a crash.
        // The exit code tells the parent whether the service had been registered at all.
        _exit(DdeNameService(id, service, nullptr, DNS_REGISTER) ? 0 : 1); // dies without cleaning up
    }
    int status = 0;
    // Waiting for the child makes sure that its listener is closed, so the file left behind is
    // really stale.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(std::filesystem::exists(SocketPath())) << "the dead server's socket file is still there";

    DWORD client = StartClient();
    EXPECT_EQ(Connect(client), nullptr) << "nobody answers on the stale socket";
    // StartServer checks that the registration succeeds, which here means that the stale file did
    // not stand in the way.
    DWORD server = StartServer();
    HCONV conv = Connect(client);
    ASSERT_NE(conv, nullptr);
    EXPECT_NE(Execute(conv, "one"), nullptr);

    // A second server in the same process asks for a name in use. It must be refused with its own
    // error code, and ending it must not disturb the conversation of the first.
    DWORD rival = 0;
    DdeInitializeA(&rival, ServerCallback, APPCLASS_STANDARD, 0);
    HSZ service = DdeCreateStringHandleA(rival, kService, CP_WINANSI);
    EXPECT_EQ(DdeNameService(rival, service, nullptr, DNS_REGISTER), nullptr);
    EXPECT_EQ(DdeGetLastError(rival), DMLERR_SERVICE_IN_USE);
    DdeUninitialize(rival);
    EXPECT_NE(Execute(conv, "two"), nullptr) << "the first server keeps its service";
    EXPECT_EQ(g_server.commands.size(), 2u);
    DdeUninitialize(client);
    DdeUninitialize(server);
    EXPECT_FALSE(std::filesystem::exists(SocketPath())) << "a server that ends removes its socket";
}

TEST_F(DdeTest, ABrokenFrameDropsOnlyThatConnection) {
    using namespace platform_detail::dde;
    DWORD server = StartServer();
    // On the wire a frame is a 32-bit length, then a type byte counted in that length, then the
    // payload. The literals contain NUL bytes, so their lengths are given. An execute's payload
    // has eight bytes before the command text.
    const std::string frames[] = {
        std::string("\xff\xff\xff\xff\x01", 5),              // longer than any frame may be
        std::string("\0\0\0\0", 4),                          // no type byte
        EncodeFrame(kExecute, std::string(8, '\0') + "cmd"), // a command before the connect
        EncodeFrame(kConnect, "Velmor HELP-no-separator"),   // connect without topic
        EncodeFrame(99, "x"),                                // unknown type
    };
    for (const std::string& frame : frames) {
        int fd = RawConnect();
        ASSERT_GE(fd, 0);
        // MSG_NOSIGNAL turns a write to a closed connection into an error; without it a SIGPIPE
        // would end the whole test program.
        ASSERT_EQ(send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
        bool closed = PumpUntil(server, [fd] {
            struct pollfd p {
                fd, POLLIN, 0
            };
            char c;
            // Readable with zero bytes to read is the end of the stream, so the server has closed.
            // The flag and the zero time-out keep this check from blocking the thread that also
            // runs the server.
            return poll(&p, 1, 0) == 1 && recv(fd, &c, 1, MSG_DONTWAIT) == 0;
        });
        EXPECT_TRUE(closed) << "frame " << (&frame - frames);
        close(fd);
    }
    // None of the broken frames may reach the callback, not even the well-formed command that came
    // before a connect.
    EXPECT_EQ(g_server.connects, 0);
    EXPECT_TRUE(g_server.commands.empty());

    DWORD client = StartClient();
    HCONV conv = Connect(client);
    ASSERT_NE(conv, nullptr) << "the server still serves";
    EXPECT_NE(Execute(conv, "[Help()]"), nullptr);
    DdeUninitialize(client);
    DdeUninitialize(server);
}

TEST_F(DdeTest, AProcessOfAnotherUserIsRefused) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    using namespace platform_detail::dde;
    DWORD server = StartServer();
    std::string path = SocketPath();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another user's identity for the connection, the file system access of the directory's owner: so the
        // connection reaches the server and only the server's own check can refuse it.
        if (seteuid(65534) != 0)
            _exit(3);
        // On Linux seteuid changes the file system identity along with the effective one, so it
        // has to be set back after that call, not before it.
        setfsuid(0);
        int fd = RawConnect(path);
        if (fd < 0)
            _exit(4);
        // A connect carries the service and the topic, separated by one NUL. The request itself is
        // correct, so only the sender's identity can be the reason for refusing it.
        std::string frame = EncodeFrame(kConnect, std::string(kService) + std::string(1, '\0') + kTopic);
        send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        struct pollfd p {
            fd, POLLIN, 0
        };
        if (poll(&p, 1, 10000) != 1)
            _exit(2);
        char c;
        // Closed without an answer: an orderly end, or a reset because the server dropped our unread frame.
        ssize_t n = recv(fd, &c, 1, 0);
        // The exit codes tell the steps apart: 3 for the change of user, 4 for the connection, 2
        // for ten seconds without a reaction, 1 for an answer or another error, 0 for the expected
        // refusal.
        _exit(n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : 1);
    }
    int status = 0;
    // The parent is the server, so it must keep pumping while the child waits for a reaction.
    // WNOHANG makes the check for the child's end return at once, and the blocking wait is used
    // only if the pumping gave up.
    bool ended = PumpUntil(server, [&] { return waitpid(child, &status, WNOHANG) == child; });
    if (!ended)
        waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(g_server.connects, 0);
    DdeUninitialize(server);
}

TEST_F(DdeTest, TheWatchCallbackReportsEveryDescriptorThatComesAndGoes) {
    // A multiset keeps a descriptor that was added twice as two entries, so a double report shows
    // up in the comparison and after the removals.
    struct Watcher {
        std::multiset<int> live;
        int adds = 0;
    };
    // The lambda captures nothing, so it can be passed as a function pointer; the context argument
    // tells it which instance's record to change.
    static auto onWatch = [](void* ctx, int fd, BOOL add) {
        auto* w = static_cast<Watcher*>(ctx);
        if (add) {
            w->live.insert(fd);
            ++w->adds;
        } else if (auto it = w->live.find(fd); it != w->live.end()) {
            w->live.erase(it);
        } else {
            ADD_FAILURE() << "removed a descriptor that was never added: " << fd;
        }
    };
    Watcher serverWatch, clientWatch;
    DWORD server = 0;
    DdeInitializeA(&server, ServerCallback, APPCLASS_STANDARD, 0);
    // Set between initializing and registering, which is why StartServer is not used: the listener
    // is opened by the registration and its report would otherwise be missed.
    DdeSetWatchCallback(server, onWatch, &serverWatch);
    HSZ service = DdeCreateStringHandleA(server, kService, CP_WINANSI);
    ASSERT_NE(DdeNameService(server, service, nullptr, DNS_REGISTER), nullptr);
    DWORD client = StartClient();
    DdeSetWatchCallback(client, onWatch, &clientWatch);
    HCONV conv = Connect(client);
    ASSERT_NE(conv, nullptr);

    std::vector<int> fds = DdeGetWatchFds(server);
    EXPECT_EQ(std::multiset<int>(fds.begin(), fds.end()), serverWatch.live);
    EXPECT_EQ(serverWatch.live.size(), 2u) << "the listener and the conversation";
    EXPECT_EQ(clientWatch.live.size(), 1u);
    DdeUninitialize(client);
    EXPECT_TRUE(clientWatch.live.empty());
    DdeUninitialize(server);
    EXPECT_TRUE(serverWatch.live.empty());
    // The set of live descriptors would not show one that was added and removed in between; the
    // count does.
    EXPECT_EQ(serverWatch.adds, 2);
}

} // namespace

namespace {

// True when the server has closed the raw connection (its end of input is there).
bool ClosedByServer(int fd) {
    struct pollfd p {
        fd, POLLIN, 0
    };
    char c;
    // MSG_PEEK leaves waiting data in place, so the check can be repeated on one descriptor
    // without changing the outcome. Data not yet read count as still open.
    return poll(&p, 1, 0) == 1 && recv(fd, &c, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
}

} // namespace

TEST_F(DdeTest, AServerKeepsAtMost64ClientsAndLetsTheQuietestGo) {
    DWORD server = StartServer();
    std::vector<int> fds;
    // With 200 connections and room for 64, the oldest 136 must go: none of them sends anything,
    // so the one that came first has been quiet longest. Indices 0 to 135 are closed and 136 to
    // 199 stay.
    for (int i = 0; i < 200; ++i) {
        int fd = RawConnect();
        ASSERT_GE(fd, 0) << "connection " << i;
        fds.push_back(fd);
        PumpUntil(server, [] { return true; }); // the server takes each as it comes
        // The condition given to PumpUntil holds at once, so it returns without a round; this call
        // is what lets the server take the new connection.
        DdeProcessPending(server);
    }
    // Connection 135 is the last that has to go, so once it is closed the others can be checked
    // without further waiting.
    PumpUntil(server, [&] { return ClosedByServer(fds[135]); });
    int open = 0;
    for (size_t i = 0; i < fds.size(); ++i) {
        const bool closed = ClosedByServer(fds[i]);
        open += closed ? 0 : 1;
        if (i < 136) {
            EXPECT_TRUE(closed) << "connection " << i << " is among the quietest";
        }
    }
    EXPECT_EQ(open, 64);

    // The server is full at this point, so a new client is served only if room is made for it.
    DWORD client = StartClient();
    HCONV conv = Connect(client);
    ASSERT_NE(conv, nullptr) << "a new client is still served";
    EXPECT_NE(Execute(conv, "[Help()]"), nullptr);
    for (int fd : fds)
        close(fd);
    DdeUninitialize(client);
    DdeUninitialize(server);
}

TEST_F(DdeTest, AClientMaySendOnlyAShortRequestBeforeItIsAcceptedAndOneMegabyteAfter) {
    using namespace platform_detail::dde;
    DWORD server = StartServer();
    std::string header;
    // A connect request that announces more than a connect request may be, sent only in part.
    PutU32(header, static_cast<uint32_t>(kMaxConnectFrame + 2));
    header += static_cast<char>(kConnect);
    // Only half the permitted size is sent after a header that announces too much. The server must
    // therefore close on the announced length alone, without waiting for the rest.
    const std::string part = header + std::string(kMaxConnectFrame / 2, 'x');
    int fd = RawConnect();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, part.data(), part.size(), MSG_NOSIGNAL), static_cast<ssize_t>(part.size()));
    EXPECT_TRUE(PumpUntil(server, [fd] { return ClosedByServer(fd); }));
    close(fd);
    EXPECT_EQ(g_server.connects, 0);

    // Accepted, a client may send a command of up to a megabyte (written from a thread of its own, since it
    // is more than the socket holds while this thread is the server).
    fd = RawConnect();
    ASSERT_GE(fd, 0);
    const std::string hello = EncodeFrame(kConnect, std::string(kService) + std::string(1, '\0') + kTopic);
    ASSERT_EQ(send(fd, hello.data(), hello.size(), MSG_NOSIGNAL), static_cast<ssize_t>(hello.size()));
    ASSERT_TRUE(PumpUntil(server, [] { return g_server.connects == 1; }));
    // The 64 bytes left free have room for the type byte and the eight bytes before the command,
    // so the whole frame stays below the limit.
    const std::string big(kMaxFrame - 64, 'b');
    const std::string frame = EncodeFrame(kExecute, std::string(8, '\0') + big);
    std::thread writer([&] {
        size_t done = 0;
        while (done < frame.size()) {
            // send may take only a part of the frame, so the loop goes on from where it stopped. A
            // failure ends the thread; the missing command then fails the test.
            ssize_t n = send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
    });
    EXPECT_TRUE(PumpUntil(server, [] { return g_server.commands.size() == 1; }));
    // Joined before the descriptor is closed, since the thread writes to it.
    writer.join();
    ASSERT_EQ(g_server.commands.size(), 1u);
    EXPECT_EQ(g_server.commands[0], big);
    close(fd);
    DdeUninitialize(server);
}

TEST_F(DdeTest, AServerEndsAConversationWhoseClientStaysQuiet) {
    // The limit belongs to the process and not to an instance, so it is shortened before the
    // server starts and set to 30 seconds again near the end, for the tests that follow.
    platform_detail::dde::SetIdleLimitForTesting(std::chrono::milliseconds(300));
    DWORD server = StartServer();
    EXPECT_EQ(DdeIdleCloseDue(server), INFINITE) << "nobody to wait for";
    DWORD client = StartClient();
    HCONV conv = Connect(client);
    ASSERT_NE(conv, nullptr);
    // This connection never sends a connect request. The idle limit must end it as well as the
    // accepted conversation, but only the latter has a handle to report, so exactly one disconnect
    // is expected.
    int raw = RawConnect();
    ASSERT_GE(raw, 0);
    DdeProcessPending(server);
    // The time until the next idle close cannot exceed the limit of 300 ms; with no clients left
    // it is infinite again.
    EXPECT_LE(DdeIdleCloseDue(server), 300u);
    EXPECT_TRUE(PumpUntil(server, [&] { return ClosedByServer(raw) && g_server.disconnects.size() == 1; }));
    EXPECT_EQ(DdeIdleCloseDue(server), INFINITE);
    CONVINFO info{};
    info.cb = sizeof info;
    ASSERT_NE(DdeQueryConvInfo(conv, QID_SYNC, &info), 0u);
    EXPECT_EQ(info.wStatus & ST_CONNECTED, 0u) << "the client sees its conversation ended";
    close(raw);
    platform_detail::dde::SetIdleLimitForTesting(std::chrono::milliseconds(30000));
    DdeUninitialize(client);
    DdeUninitialize(server);
}

// A server that is there but does not answer: its socket listens, nobody takes the connection (or the queue
// of connections is full). The connect gives up after the instance's time-out and says so.
TEST_F(DdeTest, AServerThatDoesNotAnswerTheConnectIsBusyAfterTheTimeOut) {
    using namespace platform_detail::dde;
    const std::string path = SocketPath();
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The kernel completes connections up to this short queue without any accept. In the first
    // round the client is therefore connected and waits in vain for the answer; in the second it
    // cannot even connect.
    ASSERT_EQ(listen(listener, 2), 0);
    DWORD client = StartClient();
    ASSERT_TRUE(DdeSetConnectTimeout(client, 300));
    std::vector<int> queued;
    for (const char* what : {"nobody takes the connection", "the queue of connections is full"}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Connect(client), nullptr) << what;
        EXPECT_EQ(DdeGetLastError(client), DMLERR_BUSY) << what;
        // The bound is well above the 300 ms set for the instance, which leaves room for a slow
        // machine but would catch a connect that waits without limit.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << what;
        // Fill the queue for the second round.
        for (int i = 0; i < 8; ++i) {
            // Non-blocking, because a connect to a full queue would otherwise wait for a place
            // that nobody frees. Its failure is the sign that the queue is full. The sockets are
            // kept open in the list so that they go on occupying it.
            int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                close(fd);
                break;
            }
            queued.push_back(fd);
        }
    }
    for (int fd : queued)
        close(fd);
    close(listener);
    // Closing the listener does not remove its file, so it is deleted here. The last connect then
    // finds no server at all and must give the other error code.
    unlink(path.c_str());
    EXPECT_EQ(Connect(client), nullptr);
    EXPECT_EQ(DdeGetLastError(client), DMLERR_NO_CONV_ESTABLISHED) << "no server at all is not busy";
    DdeUninitialize(client);
}
