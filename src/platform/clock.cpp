#include "platform/clock.h"

#include <ctime>

namespace tavan {
namespace {
Nanos read(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<Nanos>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}
}  // namespace

Nanos now() { return read(CLOCK_MONOTONIC); }
Nanos wallClock() { return read(CLOCK_REALTIME); }

}  // namespace tavan
