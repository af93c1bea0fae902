#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/net/conn.h"
#include "platform/net/task.h"
#include "platform/result.h"

// Moving one connection's stream to another, until its end or a failure. Nothing goes back.
namespace tavan::net {

// What a copy moved (a signed 64-bit count: more than 4 GiB fits on 32-bit builds too) and how
// it ended; ok at the end of the stream.
struct CopyResult {
  std::int64_t bytes = 0;
  Status status;
};

constexpr int splicePipeSize = 1 << 20;        // asked of the pipe, and per drain
constexpr std::size_t copyBufferSize = 32768;  // the copy through memory

// Inside the kernel with splice(2) through a pipe: drains from into the pipe, at most
// splicePipeSize bytes at a time, and empties the pipe into to. Takes the copy through memory
// when no pipe can be made or the first drain fails with EINVAL (a socket that cannot be
// spliced).
Co<CopyResult> spliceCopy(Conn& from, Conn& to);

// Through one buffer of copyBufferSize bytes: each read is written whole.
Co<CopyResult> bufferCopy(Conn& from, Conn& to);

}  // namespace tavan::net
