#pragma once
#include <netinet/in.h>

#include <optional>
#include <string>
#include <string_view>

namespace tavan::net {

// "127.0.0.1:41234" and back. Only IPv4 literals with a decimal port are accepted.
std::optional<sockaddr_in> parseAddress(std::string_view text);
std::string formatAddress(const sockaddr_in& address);

}  // namespace tavan::net
