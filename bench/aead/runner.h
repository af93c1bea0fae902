#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "measurement.h"
#include "platform/aead/aead.h"
#include "seal.h"

namespace tavan::bench {

// Runs the program's sealing loop on the ciphers that the arguments ask for and prints one
// line per cipher, "name MB/s" with MB = 2^20 bytes, for bench/aead.sh to read.
// Arguments: [seconds per cipher, default the program's own 3] [one cipher, default all].
class Runner {
 public:
  Runner(int argc, char** argv)
      : duration_(argc > 1 ? static_cast<Nanos>(std::atof(argv[1]) * 1e9) : testDuration),
        only_(argc > 2 ? argv[2] : "") {}

  void run(const std::string& name, const aead::Aead& cipher) const {
    if (!only_.empty() && only_ != name) return;
    const Measurement m = seal(cipher, duration_);
    std::printf("%s %.1f\n", name.c_str(), mebibytesPerSecond(m));
    std::fflush(stdout);
  }

 private:
  Nanos duration_;
  std::string only_;
};

}  // namespace tavan::bench
