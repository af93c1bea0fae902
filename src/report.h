#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace tavan {

// What a throughput test returns: payload bytes processed over the time the loop took.
struct Measurement {
  std::int64_t bytes;
  Nanos elapsed;
};

// What the handshake test returns.
struct HandshakeResult {
  std::int32_t count;
  Nanos elapsed;
};

constexpr Nanos testDuration = 3'000'000'000;  // every timed test
constexpr std::size_t recordSize = 16384;      // plaintext of one sealed record
constexpr int sealBatch = 100;                 // records sealed between two clock readings
constexpr std::size_t chunkSize = 65536;       // the pump's write

// What a test that cannot run returns; its line shows a rate of 0.
constexpr Measurement neutralCopy{1, 1'000'000'000};
constexpr HandshakeResult neutralHandshakes{0, 1'000'000'000};

// Characters (code points) of UTF-8 text; a byte that is not part of valid UTF-8 counts as one.
std::size_t codePoints(std::string_view text);
// The text filled with blanks to width characters, on the right (left-aligned) or the left.
std::string padRight(std::string_view text, std::size_t width);
std::string padLeft(std::string_view text, std::size_t width);
// Fixed point, nearest value, an exact half to the even neighbour, no thousands separators.
std::string fixed(double value, int decimals);

std::string throughputLine(std::string_view label, Measurement m);
std::string handshakeLine(std::string_view label, HandshakeResult r);

// Prints one throughput line.
void report(std::string_view label, Measurement m);

}  // namespace tavan
