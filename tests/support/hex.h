#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Bytes written as hex digits, as the vector files write them.
namespace tavan::test {

// Hex digits to bytes; fails the current test (and returns empty) on anything else.
std::vector<std::uint8_t> fromHex(std::string_view hex);
// Lower-case hex digits.
std::string toHex(const std::uint8_t* p, std::size_t n);
inline std::string toHex(const std::vector<std::uint8_t>& b) { return toHex(b.data(), b.size()); }

}  // namespace tavan::test
