#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/net/conn.h"
#include "platform/net/task.h"
#include "report.h"

namespace tavan {

// What a copy moved (a signed 64-bit count: more than 4 GiB fits on 32-bit builds too) and the
// error that ended it, empty at the end of the stream.
struct CopyResult {
  std::int64_t bytes = 0;
  std::string error;
};

constexpr std::size_t sinkBufferSize = 8192;  // the sink's one read buffer

// Plain loopback TCP: a pump writes into a sink task of this process for duration.
Measurement direct(Nanos duration = testDuration);
// direct() with the pump dialing address instead of its listener: stages a refused connection.
Measurement directDialing(std::string address, Nanos duration);

// Connects to address and writes one random chunk of chunkSize bytes again and again for
// duration; the bytes handed over and the time the loop took. Prints "  bağlanılamadı:" and
// returns the neutral result when it cannot connect.
net::Co<Measurement> pump(std::string address, Nanos duration = testDuration);

// Reads conn to its end, at most sinkBufferSize bytes per read into one buffer, and discards it.
net::Co<CopyResult> sinkCopy(net::Conn& conn);

}  // namespace tavan
