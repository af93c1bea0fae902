#include "report.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tavan {
namespace {

TEST(Seconds, SplitsWholeAndRest) {
  EXPECT_EQ(seconds(3'000'000'000), 3.0);
  EXPECT_EQ(seconds(1'500'000'000), 1.5);
  EXPECT_EQ(seconds(-1'500'000'000), -1.5);
  // Far beyond 2^53 ns the split keeps the nanoseconds that a plain division would round away.
  EXPECT_EQ(seconds(INT64_MAX), 9223372036.0 + 0.854775807);
}

TEST(CodePoints, CountsCharactersAndInvalidBytes) {
  struct Case {
    const char* text;
    std::size_t count;
  } cases[] = {
      {"", 0},
      {"düz soket", 9},
      {"aradan geçirme", 14},
      {"çekirdek sayısı", 15},
      {"—", 1},
      {"\xF0\x9F\x98\x80", 1},  // four-byte sequence
      {"\xFF", 1},              // never valid
      {"a\xC3", 2},             // truncated sequence: the lead byte counts alone
      {"\xC0\xAF", 2},          // overlong form: two invalid bytes
      {"\xED\xA0\x80", 3},      // surrogate: three invalid bytes
      {"\xE2\x82", 2},          // truncated three-byte sequence
  };
  for (const Case& c : cases) EXPECT_EQ(codePoints(c.text), c.count) << c.text;
}

TEST(Padding, FillsByCharactersAndNeverCuts) {
  EXPECT_EQ(padRight("düz soket", 20), "düz soket" + std::string(11, ' '));
  EXPECT_EQ(padRight("aradan geçirme", 20), "aradan geçirme" + std::string(6, ' '));
  EXPECT_EQ(padLeft("7", 3), "  7");
  EXPECT_EQ(padRight("abcdef", 3), "abcdef");
  EXPECT_EQ(padLeft("123456789", 8), "123456789");
}

TEST(Fixed, RoundsHalfToEven) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {2.5, 0, "2"},   {3.5, 0, "4"}, {156.25, 1, "156.2"},      {156.35, 1, "156.3"},
      {0.0, 1, "0.0"}, {0.0, 0, "0"}, {1234567.0, 0, "1234567"}, {953.67431640625, 1, "953.7"},
  };
  for (const Case& c : cases) EXPECT_EQ(fixed(c.value, c.decimals), c.text) << c.value;
}

TEST(ThroughputLine, Examples) {
  EXPECT_EQ(throughputLine("AES-128-GCM", {3'000'000'000, 3'000'000'000}),
            "  AES-128-GCM              8000 Mbit/s   ( 953.7 MB/s)");
  EXPECT_EQ(throughputLine("AES-128-GCM", {491'520'000, 3'000'000'000}),
            "  AES-128-GCM              1311 Mbit/s   ( 156.2 MB/s)");
  EXPECT_EQ(throughputLine("düz soket", neutralCopy),
            "  düz soket                   0 Mbit/s   (   0.0 MB/s)");
  // Too wide for their fields: the line widens.
  EXPECT_EQ(throughputLine("x", {2'000'000'000'000, 1'000'000'000}),
            "  x                    16000000 Mbit/s   (1907348.6 MB/s)");
  // 2.5 and 3.5 Mbit/s: 312,500 and 437,500 bytes in one second.
  EXPECT_EQ(throughputLine("a", {312'500, 1'000'000'000}).substr(23, 8), "       2");
  EXPECT_EQ(throughputLine("a", {437'500, 1'000'000'000}).substr(23, 8), "       4");
}

TEST(HandshakeLine, Examples) {
  EXPECT_EQ(handshakeLine("TLS 1.3 + P-256", neutralHandshakes),
            "  TLS 1.3 + P-256             0 el sıkışma/s");
  EXPECT_EQ(handshakeLine("TLS 1.3 + P-256", {1234, 3'000'000'000}),
            "  TLS 1.3 + P-256           411 el sıkışma/s");
}

}  // namespace
}  // namespace tavan
