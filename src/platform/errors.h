#pragma once
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/result.h"

// Error texts of system operations, all of one shape: the operation, a blank, the object, a
// colon and a blank, and the cause, the system's message in lower case:
//   "open /proc/cpuinfo: no such file or directory"
//   "listen tcp 127.0.0.1:0: socket: too many open files"
//   "dial tcp 127.0.0.1:41234: connect: connection refused"
namespace tavan {

// The system's description of an error number, first letter in lower case.
std::string systemMessage(int err);

// "operation object: message".
Failure systemFailure(std::string_view operation, std::string_view object, int err);

// Network operations name "tcp" and the address, then the failing call and the message.
Failure netFailure(std::string_view operation, std::string_view address, std::string_view call,
                   int err);
// The same shape with a cause of the program's own, e.g. "connection closed".
Failure netFailure(std::string_view operation, std::string_view address, std::string_view cause);
// A wait on a peer that made no progress within bound: "... timed out: no progress for 10 s".
Failure stalledFailure(std::string_view operation, std::string_view address, Nanos bound);

}  // namespace tavan
