// The relay copy delivers every byte unchanged and in order, on each of its paths.
#include <gtest/gtest.h>

#include <string>

#include "relay.h"
#include "support.h"

namespace tavan::test {
namespace {

using net::Co;

constexpr std::int64_t streamSize = 24 << 20;

using Copy = Co<CopyResult> (*)(net::Conn&, net::Conn&);

Co<void> relayBetween(net::Conn from, net::Conn to, Copy copy, bool noDescriptorsLeft,
                      CopyResult& result) {
  if (noDescriptorsLeft) limitDescriptors(0);  // no pipe can be made now
  result = co_await copy(from, to);
  to.close();
  from.close();
}

// writer -> relay copy -> checking reader
Co<Checked> throughRelay(Copy copy, bool noDescriptorsLeft, CopyResult& relayed) {
  ConnPair in = co_await connectedPair();
  ConnPair out = co_await connectedPair();
  net::spawn(writeStream(std::move(in.near), streamSize));
  net::spawn(
      relayBetween(std::move(in.far), std::move(out.near), copy, noDescriptorsLeft, relayed));
  co_return co_await readStream(out.far);
}

struct Delivery {
  Checked checked;
  std::int64_t relayedBytes;
  bool relayedWithoutError;
};

Delivery deliver(Copy copy, bool noDescriptorsLeft) {
  CopyResult relayed;
  Delivery d;
  d.checked = net::run(throughRelay(copy, noDescriptorsLeft, relayed));
  net::runAll();
  d.relayedBytes = relayed.bytes;
  d.relayedWithoutError = relayed.error.empty();
  return d;
}

void expectWhole(const Checked& checked, std::int64_t relayedBytes, bool relayedOk) {
  EXPECT_EQ(checked.error, "");
  EXPECT_EQ(checked.bytes, streamSize);
  EXPECT_EQ(checked.firstMismatch, -1);
  EXPECT_EQ(relayedBytes, streamSize);
  EXPECT_TRUE(relayedOk);
}

TEST(RelayCopy, SplicePathDeliversEveryByteInOrder) {
  const Delivery d = deliver(&relayCopy, false);
  expectWhole(d.checked, d.relayedBytes, d.relayedWithoutError);
}

TEST(RelayCopy, FallbackCopyDeliversEveryByteInOrder) {
  const Delivery d = deliver(&fallbackCopy, false);
  expectWhole(d.checked, d.relayedBytes, d.relayedWithoutError);
}

// With no descriptor left for a pipe the relay copy must take the fallback; were it to splice
// through a pipe it could not make, nothing would arrive.
TEST(RelayCopy, WithoutAPipeTheRelayCopyFallsBackAndStillDeliversEverything) {
  struct Summary {
    std::int64_t bytes, firstMismatch, relayedBytes;
    bool readOk, relayedOk;
  };
  const ChildRun<Summary> run = inChild<Summary>([] {
    const Delivery d = deliver(&relayCopy, true);
    return Summary{d.checked.bytes, d.checked.firstMismatch, d.relayedBytes,
                   d.checked.error.empty(), d.relayedWithoutError};
  });
  ASSERT_TRUE(run.exitedCleanly()) << run.status << run.out;
  const Summary& s = run.value;
  EXPECT_TRUE(s.readOk);
  EXPECT_EQ(s.bytes, streamSize);
  EXPECT_EQ(s.firstMismatch, -1);
  EXPECT_EQ(s.relayedBytes, streamSize);
  EXPECT_TRUE(s.relayedOk);
}

Co<CopyResult> relayToGoneSink() {
  ConnPair in = co_await connectedPair();
  ConnPair out = co_await connectedPair();
  out.far.close();  // the sink has gone
  net::spawn(writeStream(std::move(in.near), 8 << 20));
  CopyResult r = co_await relayCopy(in.far, out.near);
  in.far.close();
  co_return r;
}

TEST(RelayCopy, SplicingTowardsAGoneSinkFailsWithoutEndingTheProcess) {
  const CopyResult r = net::run(relayToGoneSink());
  net::runAll();
  EXPECT_NE(r.error.find(": splice: "), std::string::npos) << r.error;
}

}  // namespace
}  // namespace tavan::test
