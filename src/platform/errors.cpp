#include "platform/errors.h"

#include <cctype>
#include <cstring>

namespace tavan {

std::string systemMessage(int err) {
  std::string text = std::strerror(err);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

Failure systemFailure(std::string_view operation, std::string_view object, int err) {
  std::string text(operation);
  text.append(" ").append(object).append(": ").append(systemMessage(err));
  return {std::move(text)};
}

Failure netFailure(std::string_view operation, std::string_view address, std::string_view cause) {
  std::string text(operation);
  text.append(" tcp ").append(address).append(": ").append(cause);
  return {std::move(text)};
}

Failure netFailure(std::string_view operation, std::string_view address, std::string_view call,
                   int err) {
  std::string cause(call);
  cause.append(": ").append(systemMessage(err));
  return netFailure(operation, address, cause);
}

Failure stalledFailure(std::string_view operation, std::string_view address, Nanos bound) {
  const Nanos ms = bound / 1'000'000;
  std::string cause = "timed out: no progress for ";
  cause += ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
  Failure failure = netFailure(operation, address, cause);
  failure.stalled = true;
  return failure;
}

}  // namespace tavan
