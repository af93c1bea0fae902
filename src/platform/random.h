#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/clock.h"

namespace tavan {

// Fills out completely from the kernel's secure random source. The first fill waits while the
// kernel's pool is not initialised, warning once on stderr after 60 s; on a kernel without
// getrandom (before 3.17) the bytes come from /dev/urandom once /dev/random is readable. If the
// system cannot deliver, prints one fatal line on stderr and exits with status 2. It never
// returns short.
void randomFill(std::span<std::uint8_t> out);

// The system's side of the source, given, so that a test can stage its answers and its waits.
using GetRandomFn = long (*)(void* buf, std::size_t len, unsigned flags);
struct RandomSystem {
  GetRandomFn getrandom;
  const char* poolDevice = "/dev/random";    // readable once the pool is initialised
  const char* bytesDevice = "/dev/urandom";  // the bytes where getrandom is missing
  Nanos warnAfter = 60'000'000'000;
};

// randomFill over a given system. The device stays open for the life of the process: tasks may
// still draw while the process exits.
class RandomSource {
 public:
  // Waits until the pool is initialised and finds out where the bytes come from.
  explicit RandomSource(const RandomSystem& system);
  void fill(std::span<std::uint8_t> out) const;

 private:
  void waitForGetrandom() const;
  void waitForPoolDevice() const;

  RandomSystem system_;
  int bytesDevice_ = -1;  // open where getrandom is missing
};

}  // namespace tavan
