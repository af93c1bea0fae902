#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "report.h"

namespace tavan::bench {

// Test length in seconds from the first argument; the program's own 3 s without one.
inline Nanos durationFrom(int argc, char** argv) {
  if (argc < 2) return testDuration;
  return static_cast<Nanos>(std::atof(argv[1]) * 1e9);
}

// One line per cipher, "name MB/s" with MB = 2^20 bytes, for bench/aead.sh to read.
inline void printRate(const std::string& name, Measurement m) {
  std::printf("%s %.1f\n", name.c_str(),
              static_cast<double>(m.bytes) / (1 << 20) / seconds(m.elapsed));
  std::fflush(stdout);
}

}  // namespace tavan::bench
