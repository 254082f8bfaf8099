// The dumps in their places between the lines of the listing, at each level.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tool_process.h"

namespace qebpl::testing {
namespace {

// Two master entries; the subindex at PRU 3 names blocks 6 and 30, the one at
// PRU 100 names block 6 again. Subindex entry 0 is never shown.
constexpr char kTwoSubindexes[] = R"(
magic
master 0 pru=3 key=1 format=1 nlines=2
master 1 pru=100 key=5
subindex 3
entry 0 pru=99 key=9
entry 1 pru=6 key=1 nlines=1
entry 2 pru=30 key=2
subindex 100
entry 1 pru=6 key=3
block 6
line seq=1 "A"
block 30
line seq=2 "B"
)";

const std::string kMasterDump =
    "Dumping master index\n"
    "  format=1  nlines=2  pru=3  *L=1\n"
    "  format=0  nlines=0  pru=100  *L=5\n";
const std::string kSubindex3Dump =
    "Dumping subindex at PRU 3\n"
    "  format=0  nlines=1  pru=6  *L=1\n"
    "  format=0  nlines=0  pru=30  *L=2\n";
const std::string kSubindex100Dump =
    "Dumping subindex at PRU 100\n"
    "  format=0  nlines=0  pru=6  *L=3\n";
const std::string kBlock6Dump =
    "Dumping textblock at PRU 6\n"
    "00000000000000000004          D\n"
    "00000000000000000000           \n"
    "00000040000004000000    5  D   \n"
    "01000000000000000000 A         \n"
    "00000000000000000000           \n"
    "00000000000000000000           \n";
const std::string kBlock30Dump =
    "Dumping textblock at PRU 30\n"
    "00000000000000000004          D\n"
    "00000000000000000000           \n"
    "00000040000010000000    5  H   \n"
    "02000000000000000000 B         \n"
    "00000000000000000000           \n"
    "00000000000000000000           \n";

const std::string kListing = "1=A\n2=B\n1=A\n";
const std::string kIndexDumps =
    kMasterDump + kSubindex3Dump + "1=A\n2=B\n" + kSubindex100Dump + "1=A\n";
const std::string kAllDumps = kMasterDump + kSubindex3Dump + kBlock6Dump + "1=A\n" + kBlock30Dump +
                              "2=B\n" + kSubindex100Dump + kBlock6Dump + "1=A\n";

struct LevelCase {
  const char* name;
  const char* level;
  std::string out;
};

// Failures name the case, not its bytes.
void PrintTo(const LevelCase& c, std::ostream* os) {
  *os << c.name;
}

const LevelCase kLevelCases[] = {
    {"Zero", "0", kListing},
    {"Negative", "-1", kListing},
    {"One", "1", kIndexDumps},
    {"Two", "2", kIndexDumps},
    {"Three", "3", kAllDumps},
    {"Seven", "7", kAllDumps},
    {"Largest", "2147483647", kAllDumps},
};

class DebugLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(DebugLevel, DumpsStandInTheirPlaces) {
  writeWorkfile(kTwoSubindexes, "wf");
  const ToolResult result = runQebplList({"-d", GetParam().level, "wf"});
  EXPECT_EQ(result.out, GetParam().out);
  EXPECT_EQ(result.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, DebugLevel, ::testing::ValuesIn(kLevelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DebugListing, EmptyMasterIndexShowsItsTitleAlone) {
  writeWorkfile("magic\nmaster 0 pru=3 key=0\n", "wf");
  EXPECT_EQ(runQebplList({"-d", "3", "wf"}).out, "Dumping master index\n");
}

TEST(DebugListing, EmptySubindexShowsItsTitleAlone) {
  writeWorkfile("magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 0 pru=6 key=1\n", "wf");
  EXPECT_EQ(runQebplList({"-d", "3", "wf"}).out,
            "Dumping master index\n  format=0  nlines=0  pru=3  *L=1\nDumping subindex at PRU 3\n");
}

TEST(DebugListing, BlockDumpShowsWordsAsStored) {
  // Bits 63..60 of word 0 and a carriage-return code in word 1 are shown raw.
  writeWorkfile(
      "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=16 key=1\nblock 16\nline seq=1\n"
      "blockword 16 0 1000000000000000000003\nblockword 16 1 74000000000000000000\n",
      "wf");
  EXPECT_EQ(runQebplList({"-d", "3", "-s", "off", "wf"}).out,
            "Dumping master index\n  format=0  nlines=0  pru=3  *L=1\n"
            "Dumping subindex at PRU 3\n  format=0  nlines=0  pru=16  *L=1\n"
            "Dumping textblock at PRU 16\n"
            "1000000000000000000003          C\n"
            "74000000000000000000 \r         \n"
            "00000020000004000000    P  D   \n"
            "00000000000000000000           \n"
            "00000000000000000000           \n"
            "\n");
}

// A dump title that the output writes across the end of its 64 KiB buffer
// comes out whole: the listing of a part named n times is the head of the
// dumps and n times the listing of the part named once, and one title spans
// byte 65536 of it. Each workfile names text block 6 again and again; the
// lengths of its records place the title. Its records are skipped, so the
// listing reserves no room for a line, the dumps' lines fit the buffer as it
// fills, and the buffer is first written out when it is full, at byte 65536.
TEST(DebugListing, ATitleAcrossTheEndOfTheBufferComesOutWhole) {
  const auto block = [](int longRecords, int lastChars) {
    std::string b = "block 6\n";
    for (int r = 0; r < longRecords; ++r) {
      b += "line seq=1 skip57 \"" + std::string(620, 'A') + "\"\n";
    }
    return b + "line seq=1 skip57 \"" + std::string(lastChars, 'A') + "\"\n";
  };
  const struct {
    const char* title;
    int times;
    std::function<std::string(int)> description;  // the part named n times
    std::function<std::string(int)> head;         // the dumps before the first
  } cases[] = {
      {"Dumping textblock at PRU 6\n", 69,
       [&](int n) {
         std::string d = "magic\nmaster 0 pru=3 key=1\nsubindex 3\n";
         for (int j = 1; j <= n; ++j) {
           d += "entry " + std::to_string(j) + " pru=6 key=10\n";
         }
         return d + block(0, 231);
       },
       [](int n) {
         std::string h =
             "Dumping master index\n  format=0  nlines=0  pru=3  *L=1\n"
             "Dumping subindex at PRU 3\n";
         for (int j = 0; j < n; ++j) {
           h += "  format=0  nlines=0  pru=6  *L=10\n";
         }
         return h;
       }},
      {"Dumping subindex at PRU 3\n", 18,
       [&](int n) {
         std::string d = "magic\n";
         for (int k = 0; k < n; ++k) {
           d += "master " + std::to_string(k) + " pru=3 key=10\n";
         }
         return d + "subindex 3\nentry 1 pru=6 key=1\n" + block(3, 51);
       },
       [](int n) {
         std::string h = "Dumping master index\n";
         for (int k = 0; k < n; ++k) {
           h += "  format=0  nlines=0  pru=3  *L=10\n";
         }
         return h;
       }},
  };
  constexpr std::size_t kBufferEnd = std::size_t{1} << 16;
  for (const auto& c : cases) {
    writeWorkfile(c.description(1), "once");
    const std::string once = runQebplList({"-d", "3", "once"}).out;
    ASSERT_EQ(once.rfind(c.head(1), 0), 0u) << c.title << once;
    const std::string part = once.substr(c.head(1).size());
    std::string expected = c.head(c.times);
    for (int i = 0; i < c.times; ++i) {
      expected += part;
    }
    const std::string title = c.title;
    const std::size_t at = expected.rfind(title, kBufferEnd - 1);
    ASSERT_NE(at, std::string::npos) << title;
    ASSERT_GT(at + title.size(), kBufferEnd) << title << ": no title spans byte 65536";

    writeWorkfile(c.description(c.times), "wf");
    const ToolResult result = runQebplList({"-d", "3", "wf"});
    EXPECT_EQ(result.status, 0);
    ASSERT_GE(result.out.size(), at + title.size()) << title;
    EXPECT_EQ(result.out.substr(at, title.size()), title);
    EXPECT_TRUE(result.out == expected)
        << title << ": " << result.out.size() << " bytes of " << expected.size();
  }
}

}  // namespace
}  // namespace qebpl::testing
