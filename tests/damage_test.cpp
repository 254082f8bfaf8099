// The damage of a workfile as the walk finds it: a table of small damaged
// workfiles, each with every finding in the order of the report, and the
// lister's warnings of the same files, which must be the findings of a part
// outside the file or cut by its end, line for line.
#include "format/damage.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "io/random_access_input.h"
#include "tool_process.h"

namespace qebpl::testing {
namespace {

// Every finding of `input`, a file of `size` bytes, in the order of the
// report.
template <class Input>
std::vector<std::string> findingsOf(Input& input, std::size_t size) {
  std::vector<std::string> found;
  auto report = [&](const Damage& damage) {
    char text[kMaxDamageText];
    damageText(damage, text, sizeof text);
    found.emplace_back(text);
  };
  EXPECT_EQ(findDamage(input, report, [&] { return size; }), 0);
  return found;
}

std::vector<std::string> findingsOf(const std::string& bytes) {
  RandomAccessInput file(bytes);
  return findingsOf(file, bytes.size());
}

// The findings of the file at `path` read with pread.
std::vector<std::string> findingsInPlace(const std::string& path, std::size_t size) {
  const int descriptor = open(path.c_str(), O_RDONLY);
  EXPECT_GE(descriptor, 0) << path;
  std::vector<std::string> found;
  {
    RandomAccessInput input(descriptor);
    found = findingsOf(input, size);
  }
  static_cast<void>(close(descriptor));
  return found;
}

struct DamageCase {
  const char* name;
  std::string description;
  std::vector<std::string> findings;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += text;
  }
  return out;
}

const std::string kBlock6 = std::string(kOneBlock) + "block 6\nline seq=1 \"A\"\n";

// Block `pru` with one short record.
std::string shortBlock(int pru) {
  return "block " + std::to_string(pru) + "\nline seq=1 \"A\"\n";
}

// Entries 1, 2, ... of the subindex at PRU 3 naming the blocks `prus`.
std::string entriesNaming(const std::vector<int>& prus) {
  std::string out = "magic\nmaster 0 pru=3 key=1\nsubindex 3\n";
  for (std::size_t j = 0; j < prus.size(); ++j) {
    out += "entry " + std::to_string(j + 1) + " pru=" + std::to_string(prus[j]) +
           " key=" + std::to_string(j + 1) + "\n";
  }
  return out;
}

// Block `pru` whose last record, at word 1020, runs past the block.
std::string pastTheBlock(int pru) {
  return "block " + std::to_string(pru) + " limit=5000\n" +
         repeat("line seq=1 \"A\"\n", (kLastBlockWord - 3 - kFirstRecordWord) / 2) +
         "line seq=2 len=10 \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\"\n";
}

std::string pastFinding(int pru) {
  return "the record at word 1020 of the text block at PRU " + std::to_string(pru) +
         " runs past the end of the block";
}

std::vector<DamageCase> damageCases() {
  return {
      {"Sound", kBlock6, {}},
      {"NotAWorkfile",
       "master 0 pru=3 key=1\n",
       {"not a workfile: its first word is not QEBPLOVEX2"}},
      {"NotAWorkfileEvenWhenCut", "size 5\n", {"not a workfile: its first word is not QEBPLOVEX2"}},
      {"MasterIndexIncomplete",
       "magic\nsize 700\n",
       {"the master index is incomplete: the file has 700 bytes"}},
      {"SubindexOutside",
       "magic\nmaster 0 pru=500 key=1\n",
       {"the subindex at PRU 500 lies outside the file"}},
      {"SubindexAtPruZero",
       "magic\nmaster 0 pru=0 key=1\nsize 1024\n",
       {"the subindex at PRU 0 lies outside the file"}},
      {"TextBlockOutside",
       kBlock6 + "entry 2 pru=200 key=2\n",
       {"the text block at PRU 200 lies outside the file"}},
      {"SubindexCut",
       "magic\nmaster 0 pru=30 key=1\nsubindex 30\nentry 1 pru=6 key=1\nblock 6\nline seq=1 "
       "\"A\"\nsize 14895\n",
       {"the file ends inside the subindex at PRU 30",
        "the file ends inside a word: its 14895 "
        "bytes are not a whole number of words"}},
      {"TextBlockCut",
       kBlock6 + "size 2591\n",
       {"the file ends inside the text block at PRU 6",
        "the file ends inside a word: its 2591 bytes are not a whole number of words"}},
      // The second master entry walks the subindex and its block again.
      {"NamedAgain",
       kBlock6 + "master 1 pru=3 key=2\nentry 2 pru=6 key=2\n",
       {"the text block at PRU 6 is named again by entry 2 of the subindex at PRU 3",
        "the subindex at PRU 3 is named again by master entry 1",
        "the text block at PRU 6 is named again by entry 1 of the subindex at PRU 3",
        "the text block at PRU 6 is named again by entry 2 of the subindex at PRU 3"}},
      // Block 1 spans bytes 0 to 8191: the header PRU, the master index and
      // the subindex at PRU 3, visited before it.
      {"TextBlockOverTheIndex",
       "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=1 key=1\nsize 8192\n",
       {"the text block at PRU 1 overlaps the header PRU",
        "the text block at PRU 1 overlaps the master index",
        "the text block at PRU 1 overlaps the subindex at PRU 3"}},
      {"SubindexInsideATextBlock",
       kBlock6 + "master 1 pru=10 key=2\nsubindex 10\nentry 1 pru=6 key=1\nsize 10752\n",
       {"the subindex at PRU 10 overlaps the text block at PRU 6",
        "the text block at PRU 6 is named again by entry 1 of the subindex at PRU 10"}},
      {"RecordPastTheBlock",
       std::string(kOneBlock) + "block 6 limit=5000\n" +
           repeat("line seq=1 \"A\"\n", (kLastBlockWord - 3 - kFirstRecordWord) / 2) +
           "line seq=2 len=10 \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\"\nsize 10752\n",
       {"the record at word 1020 of the text block at PRU 6 runs past the end of the block"}},
      // The findings of several blocks keep the order of the walk.
      {"RecordsPastBlocksInTurn",
       std::string(kOneBlock) +
           "entry 2 pru=23 key=2\nentry 3 pru=40 key=3\nmaster 1 pru=800 "
           "key=2\n" +
           pastTheBlock(6) + pastTheBlock(23) + pastTheBlock(40),
       {pastFinding(6), pastFinding(23), pastFinding(40),
        "the subindex at PRU 800 lies outside the file"}},
      // Short chains beside long ones.
      {"RecordsPastBlocksBesideShortOnes",
       std::string(kOneBlock) +
           "entry 2 pru=23 key=2\nentry 3 pru=40 key=3\nentry 4 pru=57 key=4\nblock 6\nline "
           "seq=1 \"A\"\n" +
           pastTheBlock(23) + pastTheBlock(40) + "block 57\nline seq=1 \"A\"\nsize 36816\n",
       {pastFinding(23), pastFinding(40)}},
      {"RecordPastABlockThenItsPartsAgain",
       std::string(kOneBlock) +
           "entry 2 pru=6 key=2\nentry 3 pru=900 key=3\nentry 4 pru=23 "
           "key=4\n" +
           pastTheBlock(6) + pastTheBlock(23),
       {pastFinding(6),
        "the text block at PRU 6 is named again by entry 2 of the subindex at PRU 3",
        "the text block at PRU 900 lies outside the file", pastFinding(23)}},
      // Blocks past 128 KiB of the file, short and long chains in turn.
      {"RecordsPastBlocksInGroups",
       entriesNaming({6, 23, 40, 57, 74, 91, 108, 125, 142}) + shortBlock(6) + pastTheBlock(23) +
           shortBlock(40) + pastTheBlock(57) + shortBlock(74) + pastTheBlock(91) +
           pastTheBlock(108) + shortBlock(125) + pastTheBlock(142),
       {pastFinding(23), pastFinding(57), pastFinding(91), pastFinding(108), pastFinding(142)}},
      // Blocks far apart in the file.
      {"RecordsPastBlocksAcrossReadsOfTheFile",
       entriesNaming({6, 23, 40, 57, 74, 91, 275, 530}) + shortBlock(6) + shortBlock(23) +
           shortBlock(40) + shortBlock(57) + pastTheBlock(74) + pastTheBlock(91) +
           pastTheBlock(275) + pastTheBlock(530) + "size 400000\n",
       {pastFinding(74), pastFinding(91), pastFinding(275), pastFinding(530)}},
      {"PartialWord",
       "magic\nsize 1029\n",
       {"the file ends inside a word: its 1029 bytes are not a whole number of words"}},
  };
}

class DamageTable : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamageTable, FindsEveryDamageInOrderAndTheListerWarnsOfItsPart) {
  const DamageCase& c = GetParam();
  const std::string path = writeWorkfile(c.description, "wf");
  std::string bytes;
  {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
      bytes.append(buffer, n);
    }
    static_cast<void>(std::fclose(file));
  }
  EXPECT_EQ(findingsOf(bytes), c.findings);
  EXPECT_EQ(findingsInPlace(path, bytes.size()), c.findings);

  std::string warnings;
  for (const std::string& finding : c.findings) {
    if (finding.find("lies outside the file") != std::string::npos ||
        finding.rfind("the file ends inside the ", 0) == 0) {
      warnings += "QEBPLList: warning: wf: " + finding + "\n";
    }
  }
  const ToolResult listed = runQebplList({"wf"});
  if (listed.status == 0) {
    EXPECT_EQ(listed.err, warnings);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DamageTable, ::testing::ValuesIn(damageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qebpl::testing
