#pragma once
#include <string>
#include <string_view>

// Error texts of network operations, all of one shape:
//   "listen tcp 127.0.0.1:0: socket: too many open files"
//   "dial tcp 127.0.0.1:41234: connect: connection refused"
// the operation, "tcp", the address, the failing system call and the system's message.
namespace tavan::net {

std::string systemError(std::string_view op, std::string_view address, std::string_view call,
                        int err);
// The same shape with a cause of the program's own, e.g. "connection closed".
std::string ownError(std::string_view op, std::string_view address, std::string_view cause);
// A wait on a peer that made no progress within peerTimeout().
std::string timeoutError(std::string_view op, std::string_view address);

}  // namespace tavan::net
