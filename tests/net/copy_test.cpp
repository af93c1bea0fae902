// The direct and relay measurements: their invariants, their staged faults and what they leave.
#include <gtest/gtest.h>

#include <string>

#include "direct.h"
#include "relay.h"
#include "support.h"

namespace tavan::test {
namespace {

constexpr Nanos shortRun = 200'000'000;

// text equals pattern, where "<port>" in pattern stands for one or more decimal digits.
bool matchesWithPort(const std::string& text, const std::string& pattern) {
  const std::size_t at = pattern.find("<port>");
  if (at == std::string::npos) return text == pattern;
  const std::string tail = pattern.substr(at + 6);
  if (text.compare(0, at, pattern, 0, at) != 0) return false;
  std::size_t i = at;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i > at && text.substr(i) == tail;
}

struct Outcome {
  Measurement m{};
  std::size_t tasksAfter = 0;       // right after the measurement returned
  std::size_t tasksAfterDrain = 0;  // after the loop has run every task to its end
};

Outcome measureAndDrain(Measurement (*measure)(Nanos)) {
  Outcome o;
  o.m = measure(shortRun);
  o.tasksAfter = net::tasksRunning();
  net::runAll();
  o.tasksAfterDrain = net::tasksRunning();
  return o;
}

TEST(Copy, UnfailedRunsWriteWholeChunksForAtLeastTheDuration) {
  for (auto [name, measure] : {std::pair{"direct", &direct}, std::pair{"relay", &relay}}) {
    SCOPED_TRACE(name);
    const Measurement m = measure(shortRun);
    EXPECT_GT(m.bytes, 0);
    EXPECT_EQ(m.bytes % 65536, 0);
    EXPECT_GE(m.elapsed, shortRun);
    net::runAll();
  }
}

TEST(Copy, NoDescriptorOfAMeasurementIsLeftOnceItsTasksHaveDrained) {
  closedAddress();  // the loop's own epoll descriptor exists from here on
  const std::set<int> before = openDescriptors();
  direct(shortRun);
  relay(shortRun);
  net::runAll();
  EXPECT_EQ(openDescriptors(), before);
}

// Faults staged for real in a child: descriptors exhausted (room for none, or for one listener),
// a refused connection.
TEST(Copy, FailuresPrintOneLineAndGiveTheNeutralResult) {
  const std::string refused = closedAddress();
  struct Case {
    const char* name;
    int room;  // descriptors left; -1: no limit
    Measurement (*measure)(Nanos);
    std::string line;  // "<port>" stands for any port
    std::size_t tasksAfter;
  };
  const std::string emfile = "too many open files\n";
  static std::string refusedAddress;
  refusedAddress = refused;
  const Case cases[] = {
      {"direct, no descriptor", 0, &direct,
       "  soket açılamadı: listen tcp 127.0.0.1:0: socket: " + emfile, 0},
      {"relay, no descriptor", 0, &relay,
       "  soket açılamadı: listen tcp 127.0.0.1:0: socket: " + emfile, 0},
      // The sink listener opens, the relay listener cannot: the sink's accept loop was started
      // and ends once its listener is closed; no pump, so no second line.
      {"relay, room for one listener", 1, &relay,
       "  soket açılamadı: listen tcp 127.0.0.1:0: socket: " + emfile, 1},
      // The listener opens, the pump cannot make its socket; the sink waits in accept until
      // the listener is closed.
      {"direct, room for the listener only", 1, &direct,
       "  bağlanılamadı: dial tcp 127.0.0.1:<port>: socket: " + emfile, 1},
      {"direct, connection refused", -1, [](Nanos d) { return directDialing(refusedAddress, d); },
       "  bağlanılamadı: dial tcp " + refused + ": connect: connection refused\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildRun<Outcome> run = inChild<Outcome>([&c] {
      closedAddress();  // the epoll descriptor exists before the limit
      if (c.room >= 0) limitDescriptors(c.room);
      return measureAndDrain(c.measure);
    });
    ASSERT_TRUE(run.exitedCleanly()) << run.status;
    EXPECT_TRUE(matchesWithPort(run.out, c.line)) << run.out;
    EXPECT_EQ(run.value.m.bytes, 1);
    EXPECT_EQ(run.value.m.elapsed, 1'000'000'000);
    EXPECT_EQ(run.value.tasksAfter, c.tasksAfter);
    EXPECT_EQ(run.value.tasksAfterDrain, 0u);
  }
}

std::string captured(Measurement (*measure)(std::string, Nanos), std::string address, Nanos d,
                     Measurement& m) {
  const ChildRun<Measurement> run = inChild<Measurement>([&] {
    const Measurement result = measure(address, d);
    net::runAll();
    return result;
  });
  EXPECT_TRUE(run.exitedCleanly()) << run.status;
  m = run.value;
  return run.out;
}

TEST(Copy, RelayThatCannotReachItsSinkEndsThePumpAtItsFirstFailedWrite) {
  constexpr Nanos duration = 5'000'000'000;
  Measurement m{};
  const std::string out = captured(&relayForwardingTo, closedAddress(), duration, m);
  EXPECT_EQ(out, "");
  EXPECT_GT(m.bytes, 0);  // what was handed over before the relay went
  EXPECT_LT(m.elapsed, duration / 10);
}

// A peer that never reads can no longer hang a measurement: a sink that never accepted, a relay
// whose sink never drains. The pump ends once nothing moved for the bound.
TEST(Copy, APeerThatNeverReadsEndsTheMeasurementAfterTheBound) {
  constexpr Nanos duration = 20'000'000'000;
  constexpr Nanos bound = 300'000'000;
  const PeerTimeout shortened(bound);
  Result<net::Listener> neverAccepts = net::Listener::listen();
  ASSERT_TRUE(neverAccepts.ok()) << neverAccepts.error();
  struct Case {
    const char* name;
    Measurement (*measure)(std::string, Nanos);
  };
  const Case cases[] = {
      {"pump into a listener nobody accepts on",
       [](std::string a, Nanos d) { return net::run(pump(std::move(a), d)); }},
      {"relay towards a sink nobody drains", &relayForwardingTo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Measurement m{};
    const std::string out = captured(c.measure, neverAccepts->address(), duration, m);
    EXPECT_EQ(out, "");
    EXPECT_GT(m.bytes, 0);
    EXPECT_GE(m.elapsed, bound);
    EXPECT_LT(m.elapsed, duration / 4);
  }
}

}  // namespace
}  // namespace tavan::test
