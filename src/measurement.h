#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/clock.h"

// What the timed tests return, the rule their loops follow and the rates made of them.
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
constexpr bool isNeutral(Measurement m) {
  return m.bytes == neutralCopy.bytes && m.elapsed == neutralCopy.elapsed;
}

// The rule of every timed loop: the clock is read once, here, at the start; before each round
// the time elapsed is compared with the duration (signed 64-bit), so at least one round runs
// and the last one's overrun counts; the time returned is a new reading after the loop.
//   const TimedLoop loop(duration);
//   while (loop.another()) { ... }
//   return {count, loop.elapsed()};
class TimedLoop {
 public:
  explicit TimedLoop(Nanos duration) : duration_(duration), start_(now()) {}
  bool another() const { return since(start_) < duration_; }
  Nanos elapsed() const { return since(start_); }

 private:
  Nanos duration_;
  Nanos start_;
};

// The rates, each over the seconds of its elapsed time: 10^6 bits per second, 2^20 bytes per
// second, handshakes per second.
inline double megabitsPerSecond(Measurement m) {
  return static_cast<double>(m.bytes) * 8.0 / seconds(m.elapsed) / 1'000'000;
}
inline double mebibytesPerSecond(Measurement m) {
  return static_cast<double>(m.bytes) / seconds(m.elapsed) / 1'048'576;
}
inline double handshakesPerSecond(HandshakeResult r) {
  return static_cast<double>(r.count) / seconds(r.elapsed);
}

}  // namespace tavan
