#pragma once
#include <cstdint>

namespace tavan {

// A duration or a reading: signed 64-bit nanoseconds.
using Nanos = std::int64_t;

// The monotonic clock.
Nanos now();
// Time elapsed since an earlier reading of now().
inline Nanos since(Nanos start) { return now() - start; }
// The time of day (UTC), nanoseconds since the Unix epoch.
Nanos wallClock();

// Seconds of a duration: whole seconds plus the rest over 1e9, so that no precision is lost
// on long durations before the division.
inline double seconds(Nanos d) {
  const Nanos whole = d / 1'000'000'000;
  const Nanos rest = d % 1'000'000'000;
  return static_cast<double>(whole) + static_cast<double>(rest) / 1e9;
}

}  // namespace tavan
