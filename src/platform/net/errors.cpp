#include "platform/net/errors.h"

#include <string>

#include "platform/net/task.h"
#include "platform/out.h"

namespace tavan::net {

std::string ownError(std::string_view op, std::string_view address, std::string_view cause) {
  std::string text(op);
  text.append(" tcp ").append(address).append(": ").append(cause);
  return text;
}

std::string systemError(std::string_view op, std::string_view address, std::string_view call,
                        int err) {
  std::string cause(call);
  cause.append(": ").append(systemMessage(err));
  return ownError(op, address, cause);
}

std::string timeoutError(std::string_view op, std::string_view address) {
  const Nanos ms = peerTimeout() / 1'000'000;
  std::string cause = "timed out: no progress for ";
  cause += ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
  return ownError(op, address, cause);
}

}  // namespace tavan::net
