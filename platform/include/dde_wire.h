// What travels between DDE-style clients and servers: where their sockets live, how a service name becomes
// a socket file name, the length-prefixed frames, and the check that the peer is this same user.
//
// A frame is a 32-bit little-endian length (of what follows), a type byte and the type's payload:
//   CONNECT        service NUL topic                       client -> server
//   CONNECT_REPLY  one byte: 1 accepted, 0 refused          server -> client
//   EXECUTE        u32 transaction, u32 format, the data   client -> server
//   EXECUTE_REPLY  u32 transaction, u32 status flags       server -> client
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform_detail::dde {

enum FrameType : uint8_t { kConnect = 1, kConnectReply = 2, kExecute = 3, kExecuteReply = 4 };
constexpr size_t kMaxFrame = 1 << 20;
// A connect request (service NUL topic) is small: a client not yet accepted may send no more than this.
constexpr size_t kMaxConnectFrame = 4096;
// Clients one server instance serves at once; one more makes the quietest go.
constexpr size_t kMaxServerConversations = 64;
// A server ends a conversation whose client has sent nothing for this long (30 s; tests shorten it).
std::chrono::milliseconds IdleLimit();
void SetIdleLimitForTesting(std::chrono::milliseconds limit);

std::string EncodeFrame(uint8_t type, std::string_view payload);
enum class TakeResult { Incomplete, Frame, Bad };
// Takes the first complete frame off the front of buf.
TakeResult TakeFrame(std::string& buf, uint8_t& type, std::string& payload);

void PutU32(std::string& out, uint32_t v);
bool GetU32(std::string_view in, size_t off, uint32_t& v);

// The private directory of the sockets ($XDG_RUNTIME_DIR/tolvane-dde, mode 0700, owned by this user),
// made when missing; "" when it cannot be made or is not private to this user.
std::string SocketDirectory();
// The longest socket file name: a runtime folder of up to 58 bytes still gives socket paths that fit.
constexpr size_t kSocketNameMax = 36;
// The socket file's name for a service: ASCII letters folded to lower case (service names ignore case),
// bytes other than letters, digits, '.', '-' and '_' as %XX, long names shortened with a hash.
std::string SocketFileName(std::string_view service);

// True when the process at the other end of a connected Unix socket runs as this process's effective user.
bool PeerIsSameUser(int fd, pid_t* peerPid);

} // namespace platform_detail::dde
