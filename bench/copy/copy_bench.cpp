// Prints one copying figure in Mbit/s (10^6 bits), as the report computes it:
//   copy_bench direct|relay
#include <cstdio>
#include <cstring>

#include "direct.h"
#include "platform/out.h"
#include "relay.h"

int main(int argc, char** argv) {
  tavan::installSignalHandling();
  const bool relayed = argc > 1 && std::strcmp(argv[1], "relay") == 0;
  const tavan::Measurement m = relayed ? tavan::relay() : tavan::direct();
  std::printf("%.0f\n", tavan::megabitsPerSecond(m));
  return 0;
}
