// The dumps in their places between the lines of the listing, at each level.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qebpl::testing
