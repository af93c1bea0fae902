// Reads and writes on the loop allocate nothing once running, so the loop costs no more than
// its system calls: the count of allocations of a measurement does not grow with its length.
#include <gtest/gtest.h>

#include <vector>

#include "direct.h"
#include "relay.h"
#include "support.h"
#include "support/allocation_counter.h"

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

long allocationsOf(Measurement (*measure)(Nanos), Nanos duration) {
  const long before = allocationCount();
  const Measurement m = measure(duration);
  net::runAll();
  EXPECT_GT(m.bytes, 65536);
  return allocationCount() - before;
}

TEST(NetAllocation, AMeasurementAllocatesTheSameWhateverItsLength) {
  for (auto [name, measure] : {std::pair{"direct", &direct}, std::pair{"relay", &relay}}) {
    SCOPED_TRACE(name);
    allocationsOf(measure, 20'000'000);  // first use: the loop and its queues
    EXPECT_EQ(allocationsOf(measure, 50'000'000), allocationsOf(measure, 400'000'000));
  }
}

}  // namespace
}  // namespace tavan::test
