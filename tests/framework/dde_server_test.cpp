// The DDE server on Qt's event loop: a client on another thread reaches it while the loop runs, its topic
// is the only one it takes, each command reaches the handler as its bytes and the handler's answer goes back;
// a name that another server holds is refused as in use, and an ended server's name is free again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <future>
#include <string>
#include <vector>

#include "dde_server.h"
#include "test_env.h"

namespace {

const char kService[] = "Dde Server Test";

HDDEDATA AcceptNothing(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    return nullptr;
}

// What a client on its own thread saw: whether each topic connected, and what each command was answered.
struct ClientRun {
    std::vector<bool> connected;
    std::vector<DWORD> answers; // the server's status flags, or the client's error for a refused command
};

ClientRun RunClient(const std::vector<std::string>& topics, const std::vector<std::string>& commands) {
    ClientRun run;
    DWORD client = 0;
    if (DdeInitializeA(&client, nullptr, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
        return run;
    HSZ service = DdeCreateStringHandleA(client, kService, CP_WINANSI);
    for (const std::string& name : topics) {
        HSZ topic = DdeCreateStringHandleA(client, name.c_str(), CP_WINANSI);
        HCONV conv = DdeConnect(client, service, topic, nullptr);
        DdeFreeStringHandle(client, topic);
        run.connected.push_back(conv != nullptr);
        if (!conv)
            continue;
        if (run.answers.empty())
            for (const std::string& command : commands) {
                DWORD flags = 0;
                const bool done =
                    DdeClientTransaction(reinterpret_cast<const BYTE*>(command.data()), DWORD(command.size()), conv,
                                         nullptr, CF_TEXT, XTYP_EXECUTE, 5000, &flags) != nullptr;
                run.answers.push_back(done ? flags : DdeGetLastError(client));
            }
        DdeDisconnect(conv);
    }
    DdeFreeStringHandle(client, service);
    DdeUninitialize(client);
    return run;
}

// Runs the event loop until the client on its thread has finished.
ClientRun Serve(std::future<ClientRun> client) {
    while (client.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return client.get();
}

class DdeServerTest : public ::testing::Test {
protected:
    test_env::IsolatedXdg m_xdg;
    int m_argc = 1;
    char m_arg0[16] = "dde_server_test";
    char* m_argv[1] = {m_arg0};
    QCoreApplication m_app{m_argc, m_argv};
};

} // namespace

TEST_F(DdeServerTest, ServesItsTopicFromTheEventLoopAndAnswersAsTheHandlerSays) {
    std::vector<std::string> received;
    DdeServer server("System", [&](std::string_view bytes) {
        received.emplace_back(bytes);
        return bytes == "busy" ? DDE_FBUSY : bytes == "no" ? DDE_FNOTPROCESSED : DDE_FACK;
    });
    ASSERT_TRUE(server.Start(kService));

    const std::string withNul("[open(\"/a\")]\0", 13);
    const ClientRun run = Serve(std::async(std::launch::async, RunClient,
                                           std::vector<std::string>{"system", "Other", "SystemX", "System"},
                                           std::vector<std::string>{withNul, "no", "busy"}));
    EXPECT_EQ(run.connected, (std::vector<bool>{true, false, false, true})) << "the topic in any case, no other";
    EXPECT_EQ(run.answers, (std::vector<DWORD>{DDE_FACK, DMLERR_NOTPROCESSED, DMLERR_NOTPROCESSED}));
    EXPECT_EQ(received, (std::vector<std::string>{withNul, "no", "busy"})) << "each command as its bytes";
}

TEST_F(DdeServerTest, ANameAnotherServerHoldsIsInUseAndAnEndedServersNameIsFree) {
    DWORD other = 0;
    ASSERT_EQ(DdeInitializeA(&other, &AcceptNothing, APPCLASS_STANDARD, 0), DMLERR_NO_ERROR);
    HSZ name = DdeCreateStringHandleA(other, kService, CP_WINANSI);
    ASSERT_NE(DdeNameService(other, name, nullptr, DNS_REGISTER), nullptr);
    DdeFreeStringHandle(other, name);

    const auto accept = [](std::string_view) { return DDE_FACK; };
    {
        DdeServer second("System", accept);
        EXPECT_FALSE(second.Start(kService));
        EXPECT_TRUE(second.InUse());
    }
    DdeUninitialize(other);

    auto server = std::make_unique<DdeServer>("System", accept);
    ASSERT_TRUE(server->Start(kService));
    EXPECT_FALSE(server->InUse());
    DdeServer another("System", accept);
    EXPECT_FALSE(another.Start("Another Service")) << "a process serves one service";
    EXPECT_FALSE(another.InUse());
    EXPECT_EQ(
        Serve(std::async(std::launch::async, RunClient, std::vector<std::string>{"System"}, std::vector<std::string>{}))
            .connected,
        std::vector<bool>{true});

    server.reset();
    EXPECT_EQ(
        Serve(std::async(std::launch::async, RunClient, std::vector<std::string>{"System"}, std::vector<std::string>{}))
            .connected,
        std::vector<bool>{false})
        << "the ended server's socket is gone";
    DdeServer again("System", accept);
    EXPECT_TRUE(again.Start(kService));
}
