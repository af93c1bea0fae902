// Reads and writes on the loop allocate nothing once running, so the loop costs no more than
// its system calls.
#include <gtest/gtest.h>

#include <vector>

#include "support/allocation_counter.h"
#include "support/net.h"

namespace tavan::test {
namespace {

using net::Co;

Co<void> drain(net::Conn conn, bool& reading) {
  std::vector<std::uint8_t> buffer(8192);
  reading = true;
  for (;;) {
    const net::IoResult r = co_await conn.read(buffer);
    if (!r.ok() || r.endOfStream()) break;
  }
}

// Writes while a sink task reads; counts the allocations of the writes after the first ones.
Co<long> steadyWrites(int writes) {
  ConnPair pair = co_await connectedPair();
  bool reading = false;
  net::spawn(drain(std::move(pair.far), reading));
  const std::vector<std::uint8_t> chunk(65536, 5);
  // Until the sink has made its buffer and both sides have waited on each other a few times.
  for (int i = 0; i < 20 || !reading; ++i) co_await pair.near.writeAll(chunk);
  const long before = allocationCount();
  for (int i = 0; i < writes; ++i) {
    const net::IoResult r = co_await pair.near.writeAll(chunk);
    if (!r.ok()) break;
  }
  const long during = allocationCount() - before;
  pair.near.close();
  co_return during;
}

TEST(NetAllocation, ReadsAndWritesThatWaitAllocateNothing) {
  EXPECT_EQ(net::run(steadyWrites(2000)), 0);
  net::runAll();
}

}  // namespace
}  // namespace tavan::test
