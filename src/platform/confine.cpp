#include "platform/confine.h"

#include <sched.h>

#include <cerrno>

#include "platform/errors.h"

namespace tavan {

Status confineToOneProcessor() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    return systemFailure("sched_getaffinity", "self", errno);
  }
  // Prefer the processor we are on now: no migration, warm caches.
  int chosen = sched_getcpu();
  if (chosen < 0 || !CPU_ISSET(chosen, &allowed)) {
    chosen = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE && chosen < 0; ++cpu)
      if (CPU_ISSET(cpu, &allowed)) chosen = cpu;
  }
  if (chosen < 0) return Failure{"sched_getaffinity self: no processor allowed"};
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(chosen, &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) {
    return systemFailure("sched_setaffinity", "self", errno);
  }
  return {};
}

}  // namespace tavan
