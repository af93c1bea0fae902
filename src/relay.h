#pragma once
#include <cstddef>
#include <string>

#include "direct.h"
#include "platform/clock.h"
#include "platform/net/conn.h"
#include "platform/net/task.h"
#include "report.h"

namespace tavan {

constexpr int relayPipeSize = 1 << 20;             // asked of the relay pipe, and per drain
constexpr std::size_t fallbackBufferSize = 32768;  // the copy through memory

// The same stream as direct(), through a relay task that forwards it to a sink inside the kernel.
Measurement relay(Nanos duration = testDuration);
// relay() with the relay task dialing sinkAddress instead of its sink listener: stages a sink
// that cannot be reached or never reads.
Measurement relayForwardingTo(std::string sinkAddress, Nanos duration);

// Moves from's stream to to with splice(2) through a pipe until from's end or an error; the
// fallback copy when no pipe can be made or the first drain fails with EINVAL.
net::Co<CopyResult> relayCopy(net::Conn& from, net::Conn& to);
// The copy through one buffer of fallbackBufferSize bytes.
net::Co<CopyResult> fallbackCopy(net::Conn& from, net::Conn& to);

}  // namespace tavan
