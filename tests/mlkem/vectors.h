#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/hex.h"

// Reading the shared test vectors.
namespace tavan::testing {

using Bytes = std::vector<std::uint8_t>;

// The path of a file under the vector folder, e.g. vectorPath("mlkem/x.json").
std::string vectorPath(const std::string& name);
// The whole file; fails the current test (and returns empty) if it cannot be read.
std::string readFile(const std::string& path);
// The lines of a text without their line ends; empty lines left out.
std::vector<std::string> lines(const std::string& text);
// Hex digits to bytes and back, as every vector reader has them.
using test::fromHex;
using test::toHex;

}  // namespace tavan::testing
