#include "cpu.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace tavan {
namespace {

using Lines = std::vector<std::string>;

const std::string fixtures = TAVAN_CPU_FIXTURES;
constexpr std::size_t tailSize = 7;  // build line, blank, five note lines

// The field lines and the count line: everything before the build line.
Lines head(const Lines& lines) {
  if (lines.size() < tailSize + 1) return {"(too short)"};
  return Lines(lines.begin(), lines.end() - tailSize);
}

Lines tail(const Lines& lines) {
  if (lines.size() < tailSize) return {"(too short)"};
  return Lines(lines.end() - tailSize, lines.end());
}

TEST(Summary, EmptyFileGivesCountZeroTheBuildLineABlankAndTheNote) {
  const Lines lines = summaryLines("");
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "çekirdek sayısı    0");
  // "derleme" in 18 characters, a blank, the architecture, a blank, the toolchain.
  const std::string build = lines[1];
  ASSERT_EQ(build.rfind("derleme            ", 0), 0u) << build;
  const std::string architecture = build.substr(19, build.find(' ', 19) - 19);
  EXPECT_TRUE(architecture == "arm" || architecture == "arm64" || architecture == "amd64" ||
              architecture == "386")
      << build;
#if defined(__arm__)
  EXPECT_EQ(architecture, "arm");
#endif
  const std::string toolchain = build.substr(std::min(build.size(), 20 + architecture.size()));
  EXPECT_FALSE(toolchain.empty() || toolchain[0] == ' ') << build;
#if defined(__GNUC__) && !defined(__clang__)
  EXPECT_EQ(toolchain.rfind("gcc ", 0), 0u) << build;
  EXPECT_EQ(toolchain.find_first_not_of("0123456789.", 4), std::string::npos) << build;
  EXPECT_GT(toolchain.size(), 4u) << build;
#endif
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3],
            "not: 32-bit ARM derlemesinde tavanmetre'nin kendi şifrelerinin AES için elle yazılmış "
            "hızlı");
  EXPECT_EQ(lines[4], "yolu yok — işlemcide AES komutu olsa bile kullanılmıyor, tablo");
  EXPECT_EQ(lines[5], "aramasıyla yazılımda yapılıyor. ChaCha20 ise toplama ve döndürme");
  EXPECT_EQ(lines[6], "olduğu için bu durumda genelde öne geçer. Aşağıdaki iki satır");
  EXPECT_EQ(lines[7], "bunu bu cihazda ölçer.");
}

struct Case {
  const char* name;
  std::string text;
  Lines head;  // field lines, then the count line
};

TEST(Summary, FieldsAndCountOfSmallTexts) {
  const Case cases[] = {
      {"only a newline", "\n", {"çekirdek sayısı    0"}},
      {"no processor key",
       "model name\t: X\nHardware\t: H\n",
       {"model name         X", "Hardware           H", "çekirdek sayısı    0"}},
      {"two blocks repeat their fields",
       "processor\t: 0\nmodel name\t: M\nBogoMIPS\t: 50.00\nFeatures\t: neon\n"
       "CPU architecture: 7\n\nprocessor\t: 1\nmodel name\t: M\nBogoMIPS\t: 50.00\n"
       "Features\t: neon\nCPU architecture: 7\n",
       {"model name         M", "BogoMIPS           50.00", "Features           neon",
        "CPU architecture   7", "çekirdek sayısı    2"}},
      {"distinct values in the order of first occurrence",
       "BogoMIPS: 2.0\nBogoMIPS: 1.0\nBogoMIPS: 2.0\nBogoMIPS: 3.0",
       {"BogoMIPS           2.0", "BogoMIPS           1.0", "BogoMIPS           3.0",
        "çekirdek sayısı    0"}},
      {"letter case of keys",
       "Processor\t: ARMv7\nbogomips\t: 1.0\nModel Name\t: X\nHARDWARE: H\nPROCESSOR: 7\n"
       "processor\t: 0\n",
       {"Processor          ARMv7", "çekirdek sayısı    1"}},
      {"blanks and tabs around key and value",
       "model name:a\nBogoMIPS \t: b\nFeatures:\tc\n Hardware :  d \n\tprocessor \t:\t5\n",
       {"model name         a", "BogoMIPS           b", "Features           c",
        "Hardware           d", "çekirdek sayısı    1"}},
      {"value with colons is everything after the first",
       "Hardware\t: a:b: c :\n",
       {"Hardware           a:b: c :", "çekirdek sayısı    0"}},
      {"empty values",
       "Hardware\t:\nFeatures\t:   \n",
       {"Hardware           ", "Features           ", "çekirdek sayısı    0"}},
      {"lines without a colon",
       "processor\nprocessor 0\nHardware X\n:\n: x\n",
       {"çekirdek sayısı    0"}},
      {"carriage returns are trimmed from keys and values",
       "processor\t: 0\r\nmodel name\t: ARMv7\r\nHardware\r: H\r\n\r\n",
       {"model name         ARMv7", "Hardware           H", "çekirdek sayısı    1"}},
      {"the same value under two keys is two fields",
       "Hardware: BCM\nProcessor: BCM\nHardware: BCM\n",
       {"Hardware           BCM", "Processor          BCM", "çekirdek sayısı    0"}},
      {"white space inside a value stays",
       "model name: a \xC2\xA0 b\t\xE3\x80\x80"
       "c\n",
       {"model name         a \xC2\xA0 b\t\xE3\x80\x80"
        "c",
        "çekirdek sayısı    0"}},
      {"bytes that are not UTF-8 print as they come",
       "Hardware: \xFF\xC2\nFeatures:\xE2\x80 x\xA0\nBogoMIPS: x\xE2\xC2\xA0\n",
       // A lone continuation byte or a cut-off sequence is no white space; a no-break space
       // after a stray lead byte is.
       {"Hardware           \xFF\xC2", "Features           \xE2\x80 x\xA0",
        "BogoMIPS           x\xE2", "çekirdek sayısı    0"}},
  };
  const Lines fixedTail = tail(summaryLines(""));
  for (const Case& c : cases) {
    const Lines lines = summaryLines(c.text);
    EXPECT_EQ(head(lines), c.head) << c.name;
    EXPECT_EQ(tail(lines), fixedTail) << c.name << ": the build line and the note never change";
  }
}

std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

TEST(Summary, EveryUnicodeWhiteSpaceIsTrimmedAndNothingElse) {
  // Unicode's White_Space property, but for the newline that ends a line.
  std::vector<char32_t> space = {0x09,   0x0B,   0x0C,   0x0D,   0x20,   0x85,  0xA0,
                                 0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t c = 0x2000; c <= 0x200A; ++c) space.push_back(c);
  for (char32_t c : space) {
    const std::string s = utf8(c);
    const Lines lines = summaryLines(s + "Hardware" + s + s + ":" + s + "v" + s + "\n" + s +
                                     "processor" + s + ":1");
    EXPECT_EQ(head(lines), (Lines{"Hardware           v", "çekirdek sayısı    1"}))
        << "U+" << std::hex << static_cast<std::uint32_t>(c);
  }
  // Look-alikes without the property: zero-width space, Mongolian vowel separator, word joiner,
  // byte order mark, the information separators, NEL's neighbour.
  for (char32_t c : {0x200B, 0x180E, 0x2060, 0xFEFF, 0x1C, 0x1F, 0x84, 0x200C}) {
    const std::string s = utf8(c);
    const Lines lines = summaryLines("Hardware: " + s + "v" + s + "\n" + s + "Hardware: w\n");
    EXPECT_EQ(head(lines), (Lines{"Hardware           " + s + "v" + s, "çekirdek sayısı    0"}))
        << "U+" << std::hex << static_cast<std::uint32_t>(c);
  }
}

// Expected field and count lines of the fixture boards.
const Lines cortexA7TwoCore = {
    "model name         ARMv7 Processor rev 4 (v7l)",
    "BogoMIPS           48.00",
    "Features           half thumb fastmult vfp edsp thumbee neon vfpv3 tls vfpv4 idiva idivt "
    "vfpd32 lpae evtstrm",
    "CPU architecture   7",
    "Hardware           Allwinner sun7i (A20) Family",
    "çekirdek sayısı    2",
};

TEST(Summary, TwoCoreCortexA7Board) {
  const Lines lines = cpuLines(fixtures + "/cortex-a7-two-core.txt");
  EXPECT_EQ(head(lines), cortexA7TwoCore);
  EXPECT_EQ(tail(lines), tail(summaryLines("")));
}

TEST(Summary, OlderKernelWithAProcessorLineAndUnlikeBogoMips) {
  const Lines lines = cpuLines(fixtures + "/cortex-a7-old-kernel.txt");
  EXPECT_EQ(head(lines), (Lines{
                             "Processor          ARMv7 Processor rev 4 (v7l)",
                             "BogoMIPS           1192.96",
                             "BogoMIPS           1197.05",
                             "Features           swp half thumb fastmult vfp edsp thumbee neon "
                             "vfpv3 tls vfpv4 idiva idivt",
                             "CPU architecture   7",
                             "Hardware           sun7i",
                             "çekirdek sayısı    2",
                         }));
}

TEST(Summary, X86MachineShowsOnlyItsModelName) {
  // Its "bogomips" and "flags" are not the keys shown.
  const Lines lines = cpuLines(fixtures + "/x86-two-core.txt");
  EXPECT_EQ(head(lines), (Lines{"model name         Intel(R) Core(TM) i5-8250U CPU @ 1.60GHz",
                                "çekirdek sayısı    2"}));
}

class Reading : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/tavan-cpu-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    std::remove((dir_ + "/cpuinfo").c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_;
};

TEST_F(Reading, MissingFileIsOneOpenErrorLine) {
  EXPECT_EQ(cpuLines(dir_ + "/none"),
            Lines{"işlemci: okunamadı: open " + dir_ + "/none: no such file or directory"});
}

TEST_F(Reading, DirectoryIsOneReadErrorLine) {
  EXPECT_EQ(cpuLines(dir_), Lines{"işlemci: okunamadı: read " + dir_ + ": is a directory"});
  EXPECT_FALSE(readWhole(dir_).ok());
}

TEST_F(Reading, LargeFileIsReadWhole) {
  std::string text;
  for (int i = 0; i < 500; ++i)
    text += "processor\t: " + std::to_string(i) + "\nflags\t\t: " + std::string(900, 'f') +
            "\nmodel name\t: M\n\n";
  text += "Hardware\t: last line, no newline";
  std::ofstream(dir_ + "/cpuinfo", std::ios::binary) << text;
  const Result<std::string> file = readWhole(dir_ + "/cpuinfo");
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ(*file, text);
  EXPECT_EQ(head(cpuLines(dir_ + "/cpuinfo")),
            (Lines{"model name         M", "Hardware           last line, no newline",
                   "çekirdek sayısı    500"}));
}

TEST(ProcCpuinfo, IsReadWholeThoughItsSizeIsZero) {
  const Lines lines = cpuLines("/proc/cpuinfo");
  const Lines fields = head(lines);
  ASSERT_FALSE(fields.empty());
  const std::string& count = fields.back();
  ASSERT_EQ(count.rfind("çekirdek sayısı    ", 0), 0u) << count;
  EXPECT_GT(std::stoi(count.substr(std::string("çekirdek sayısı    ").size())), 0) << count;
}

}  // namespace
}  // namespace tavan
