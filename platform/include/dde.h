// DDE-style conversations between programs of the same user: a server registers a service name, a client
// connects to (service, topic) and sends execute commands, synchronously and with a time-out.
//
// Each service is a Unix socket in $XDG_RUNTIME_DIR/tolvane-dde (or a private directory under /tmp); both
// ends check that the peer runs as the same user and refuse any other. Names of services and topics ignore
// ASCII case. An instance belongs to the thread that made it: use it and its handles on that thread only.
// Callbacks run on that thread inside DdeProcessPending, DdeWaitForActivity, or while a DdeConnect or
// DdeClientTransaction of an instance of the same thread waits for its answer (so a client and a server in
// one thread can talk to each other). Handles that have gone away are refused, never dereferenced.
//
// Event-loop integration: watch the descriptors that DdeGetWatchFds gives (or that the watch callback
// reports as they come and go) for reading, and call DdeProcessPending when one is readable, and again when
// the time DdeIdleCloseDue gives has passed.
//
// A server holds at most 64 clients (one more makes the one that has been quiet longest go), at most 1 MiB
// of a message that has not arrived whole (4 KiB before its connect request is accepted), and ends a
// conversation whose client has sent nothing for 30 seconds.
#pragma once

#include <sys/types.h>

#include <vector>

#include "wintypes.h"

#define TOLVANE_DDE_HANDLE(name)                                                                                       \
    struct name##__;                                                                                                   \
    typedef struct name##__* name
TOLVANE_DDE_HANDLE(HCONV);    // a conversation
TOLVANE_DDE_HANDLE(HSZ);      // a string handle (service, topic or item name)
TOLVANE_DDE_HANDLE(HDDEDATA); // data passed to a callback, or a transaction's result
#undef TOLVANE_DDE_HANDLE

// The instance's callback: (type, format, conversation, hsz1, hsz2, data, dwData1, dwData2).
typedef HDDEDATA (*PFNCALLBACK)(UINT uType, UINT uFmt, HCONV hconv, HSZ hsz1, HSZ hsz2, HDDEDATA hdata,
                                ULONG_PTR dwData1, ULONG_PTR dwData2);

constexpr UINT CF_TEXT = 1;
constexpr int CP_WINANSI = 1004; // accepted for the familiar call shape: every text here is UTF-8

// DdeInitializeA flags.
constexpr DWORD APPCLASS_STANDARD = 0x0000;
constexpr DWORD APPCMD_CLIENTONLY = 0x0010; // the instance cannot register services

// Callback and transaction types.
//   XTYP_CONNECT          server: a client asks for topic hsz1 of service hsz2; return non-zero to accept
//   XTYP_CONNECT_CONFIRM  server: the conversation hconv on topic hsz1, service hsz2 is established
//   XTYP_EXECUTE          server: execute command in hdata (read it with DdeAccessData) on topic
//                         hsz1; return DDE_FACK when done, DDE_FBUSY or DDE_FNOTPROCESSED otherwise.
//                         client: the transaction type for DdeClientTransaction
//   XTYP_DISCONNECT       both: the partner of hconv went away (not sent to the side that disconnects)
constexpr UINT XTYP_CONNECT = 0x1060;
constexpr UINT XTYP_CONNECT_CONFIRM = 0x8070;
constexpr UINT XTYP_EXECUTE = 0x4050;
constexpr UINT XTYP_DISCONNECT = 0x80C0;

constexpr UINT DDE_FACK = 0x8000;
constexpr UINT DDE_FBUSY = 0x4000;
constexpr UINT DDE_FNOTPROCESSED = 0x0000;

constexpr UINT DNS_REGISTER = 0x0001;
constexpr UINT DNS_UNREGISTER = 0x0002;

constexpr DWORD QID_SYNC = 0xFFFFFFFF;

// Errors (DdeGetLastError, DdeInitializeA).
constexpr UINT DMLERR_NO_ERROR = 0;
constexpr UINT DMLERR_BUSY = 0x4001; // DdeConnect: a server is there but did not answer in time
constexpr UINT DMLERR_DLL_NOT_INITIALIZED = 0x4003;
constexpr UINT DMLERR_DLL_USAGE = 0x4004;      // a client-only instance tried to serve
constexpr UINT DMLERR_EXECACKTIMEOUT = 0x4005; // the server did not answer an execute in time
constexpr UINT DMLERR_INVALIDPARAMETER = 0x4006;
constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400A; // no server answered, or the conversation has ended
constexpr UINT DMLERR_NOTPROCESSED = 0x4009;        // the server refused the execute command (or was busy)
constexpr UINT DMLERR_SYS_ERROR = 0x400F;           // the system refused (socket directory, socket, memory)
constexpr UINT DMLERR_SERVICE_IN_USE = 0x4012;      // another running server has registered this service

// Conversation states for CONVINFO::wStatus.
constexpr UINT ST_CONNECTED = 0x0001;
constexpr UINT ST_CLIENT = 0x0010;
constexpr UINT XST_NULL = 0;
constexpr UINT XST_CONNECTED = 2;

struct CONVINFO {
    DWORD cb;          // set by the caller to sizeof(CONVINFO)
    HSZ hszSvcPartner; // the service (owned by the conversation)
    HSZ hszTopic;      // the topic (owned by the conversation)
    UINT wStatus;      // ST_CONNECTED while the partner is there, ST_CLIENT on the client side
    UINT wConvst;      // XST_CONNECTED or XST_NULL
    pid_t pidPartner;  // the partner's process
};

// Makes an instance; *pidInst gets its identifier (never 0). Returns DMLERR_NO_ERROR or an error.
UINT DdeInitializeA(DWORD* pidInst, PFNCALLBACK pfnCallback, DWORD afCmd, DWORD ulRes);
// Ends every conversation and service of the instance and frees its handles.
BOOL DdeUninitialize(DWORD idInst);
// The instance's last error, which is then reset.
UINT DdeGetLastError(DWORD idInst);

HSZ DdeCreateStringHandleA(DWORD idInst, const char* psz, int iCodePage);
BOOL DdeFreeStringHandle(DWORD idInst, HSZ hsz);
// Copies the text (cut at a character boundary to fit cchMax, NUL included) and returns its full length;
// with psz NULL only returns the length. 0 for an unknown handle.
DWORD DdeQueryStringA(DWORD idInst, HSZ hsz, char* psz, DWORD cchMax, int iCodePage);

// DNS_REGISTER makes the instance the server of service hsz1 (a socket file left by a server that has
// ended is replaced); DNS_UNREGISTER ends it (hsz1 NULL: every service). Non-zero on success.
HDDEDATA DdeNameService(DWORD idInst, HSZ hsz1, HSZ hsz2, UINT afCmd);

// Connects to a topic of a service, waiting for the server's answer up to the instance's connect time-out
// (5 s unless DdeSetConnectTimeout set another). NULL when there is no server or it refuses the topic
// (DMLERR_NO_CONV_ESTABLISHED), or when a server is there but does not answer in time (DMLERR_BUSY).
// pCC is ignored.
HCONV DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, void* pCC);
BOOL DdeSetConnectTimeout(DWORD idInst, DWORD dwTimeoutMs);
// Ends a conversation (either side). The partner gets XTYP_DISCONNECT.
BOOL DdeDisconnect(HCONV hConv);
// Sends an execute command (wType XTYP_EXECUTE; pData, cbData bytes as they are) and waits for the answer
// up to dwTimeout milliseconds (not 0). Non-zero when the server acknowledged it; otherwise NULL and the
// instance's last error says why (DMLERR_EXECACKTIMEOUT, DMLERR_NOTPROCESSED, DMLERR_NO_CONV_ESTABLISHED).
// *pdwResult (may be NULL) gets the server's DDE_ status flags. hszItem is ignored.
HDDEDATA DdeClientTransaction(const BYTE* pData, DWORD cbData, HCONV hConv, HSZ hszItem, UINT wFmt, UINT wType,
                              DWORD dwTimeout, DWORD* pdwResult);
// Fills *pConvInfo (whose cb must be set) and returns the size written; 0 for an unknown conversation.
// It looks whether the partner is still there: when it has gone, wStatus lacks ST_CONNECTED.
UINT DdeQueryConvInfo(HCONV hConv, DWORD idTransaction, CONVINFO* pConvInfo);

// Called again and again on the thread whose DdeConnect or DdeClientTransaction waits for its answer, at least
// every 20 milliseconds, so that a program with windows keeps them painted meanwhile. One hook per thread;
// NULL removes it. The hook may call DDE functions; it must not wait itself.
typedef void (*PFNDDEWAITHOOK)(void* pContext);
void DdeSetWaitHook(PFNDDEWAITHOOK pfnHook, void* pContext);

// Data handed to an XTYP_EXECUTE callback, valid during the callback.
BYTE* DdeAccessData(HDDEDATA hData, DWORD* pcbDataSize);
BOOL DdeUnaccessData(HDDEDATA hData);

// Event-loop integration.
// The descriptors to watch for reading right now.
std::vector<int> DdeGetWatchFds(DWORD idInst);
// Called with bAdd TRUE when a descriptor starts to need watching, FALSE just before it is closed.
typedef void (*PFNDDEWATCH)(void* pContext, int fd, BOOL bAdd);
BOOL DdeSetWatchCallback(DWORD idInst, PFNDDEWATCH pfnWatch, void* pContext);
// Handles whatever has arrived (new connections, commands, partners that went away) without blocking.
// Returns TRUE when it handled anything.
BOOL DdeProcessPending(DWORD idInst);
// Milliseconds until DdeProcessPending has idle conversations to end; INFINITE when the instance serves none.
DWORD DdeIdleCloseDue(DWORD idInst);
// Waits up to dwTimeoutMs for something to arrive, then handles it as DdeProcessPending does. For programs
// and tests without an event loop.
BOOL DdeWaitForActivity(DWORD idInst, DWORD dwTimeoutMs);
