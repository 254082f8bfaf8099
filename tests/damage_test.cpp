// The damage of a workfile as the walk finds it: a table of small damaged
// workfiles, each with every finding in the order of the report, and the
// lister's warnings of the same files, which must be the findings of a part
// outside the file or cut by its end, of a code without a character and of
// the lines a block shows lost, line for line, and the sum of the blocks
// that no entry names when it lists no line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "check/damage_finder.h"
#include "described_overlaps.h"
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

const std::string kBlock6 = std::string(kOneBlock) + "block 6\nline seq=1 \"A\"\n";

// Block `pru` with one short record. The numbers of the blocks of a file
// rise with their PRUs: 1000 times the PRU on.
std::string shortBlock(int pru) {
  return "block " + std::to_string(pru) + "\nline seq=" + std::to_string(1000 * pru) + " \"A\"\n";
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

// `count` records of one text word, numbered `from` on.
std::string risingLines(int count, int from = 1) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += "line seq=" + std::to_string(from + i) + " \"A\"\n";
  }
  return out;
}

// `count` records of 63 words, the longest, numbered 1 on.
std::string longLines(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    out += "line seq=" + std::to_string(i) + " \"" + std::string(620, 'Q') + "\"\n";
  }
  return out;
}

// Block `pru` whose last record, at word 1020, runs past the block.
std::string pastTheBlock(int pru) {
  constexpr int kShortLines = (kLastBlockWord - 3 - kFirstRecordWord) / 2;
  return "block " + std::to_string(pru) + " limit=5000\n" + risingLines(kShortLines, 1000 * pru) +
         "line seq=" + std::to_string(1000 * pru + kShortLines) +
         " len=10 \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\"\n";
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
        "the text block at PRU 1 overlaps the subindex at PRU 3",
        // Its word limit is the low half of the magic word; its word 2 is
        // zero, and the master index follows.
        "the records of the text block at PRU 1 end at word 2, before its word limit 257447453, "
        "but the lister never reads word 65, which is not zero"}},
      {"SubindexInsideATextBlock",
       kBlock6 + "master 1 pru=10 key=2\nsubindex 10\nentry 1 pru=6 key=1\nsize 10752\n",
       {"the subindex at PRU 10 overlaps the text block at PRU 6",
        "the text block at PRU 6 is named again by entry 1 of the subindex at PRU 10"}},
      {"RecordPastTheBlock",
       std::string(kOneBlock) + pastTheBlock(6) + "size 10752\n",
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
           "entry 2 pru=23 key=2\nentry 3 pru=40 key=3\nentry 4 pru=57 key=4\n" + shortBlock(6) +
           pastTheBlock(23) + pastTheBlock(40) + shortBlock(57) + "size 36816\n",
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
      // Numbers that do not rise: over the listed records of first visits,
      // in walk order across blocks; one finding a block, its first.
      {"NumberFallsAtABlocksFirstLine",
       entriesNaming({6, 23}) + "block 6\nline seq=10 \"A\"\nline seq=20 \"B\"\n" +
           "block 23\nline seq=15 \"C\"\nline seq=12 \"D\"\nline seq=30 \"E\"\n",
       {"the line numbered 15 at word 2 of the text block at PRU 23 does not follow line 20: the "
        "numbers do not rise"}},
      {"EqualNumbersDoNotRise",
       kBlock6 + "line seq=1 frac=50000 \"B\"\nline seq=1 frac=50000 \"C\"\n",
       {"the line numbered 1.05 at word 6 of the text block at PRU 6 does not follow line 1.05: "
        "the numbers do not rise"}},
      {"ASkippedLineTakesNoPart",
       kBlock6 + "line seq=0 skip57 \"X\"\nline seq=1 frac=1 skip53 \"Y\"\nline seq=2 \"B\"\n",
       {}},
      // Block 6 named again: its later visit is not compared, on either side.
      {"ABlockNamedAgainIsNotCompared",
       kBlock6 + "line seq=2 \"B\"\nentry 2 pru=6 key=2\nentry 3 pru=23 key=3\nblock 23\n"
                 "line seq=3 \"C\"\n",
       {"the text block at PRU 6 is named again by entry 2 of the subindex at PRU 3"}},
      // Codes without a character: shift 0 has one for every code; 73 to 77
      // have none in shift 1, 40 none in shift 2. The first such code of the
      // first such record of a block, counted in the padding of the last
      // word too; a skipped record takes no part.
      {"EveryCodeOfShiftZeroHasACharacter",
       std::string(kOneBlock) +
           "block 6\nline seq=1 codes 01 02 03 04 05 06 07 10 11 12 13 14 15 16 17 20 21 22 23 "
           "24 25 26 27 30 31 32 33 34 35 36 37 40 41 42 43 44 45 46 47 50 51 52 53 54 55 56 57 "
           "60 61 62 63 64 65 66 67 73 74 75 76 77\n",
       {}},
      {"ACodeWithoutACharacterInShiftOne",
       kBlock6 + "line seq=2 codes 71 01 75 02\nline seq=3 codes 71 73\n",
       {"the line numbered 2 at word 4 of the text block at PRU 6 holds code 75, which has no "
        "character in shift 1: the listing cuts the line there"}},
      {"ACodeWithoutACharacterInShiftTwo",
       kBlock6 + "line seq=2 codes 72 14 40 41\n",
       {"the line numbered 2 at word 4 of the text block at PRU 6 holds code 40, which has no "
        "character in shift 2: the listing cuts the line there"}},
      // After a blank escape the code is a count, not a character.
      {"ACountIsNoCharacter", kBlock6 + "line seq=2 codes 71 00 77 01\n", {}},
      {"ACodeWithoutACharacterInThePadding",
       kBlock6 + "line seq=2 codes 71 01 02 03 04 05 06 07 10 11 12 00 00 00 00 00 00 00 00 76\n",
       {"the line numbered 2 at word 4 of the text block at PRU 6 holds code 76, which has no "
        "character in shift 1: the listing cuts the line there"}},
      {"ASkippedRecordHoldsNoCode", kBlock6 + "line seq=2 skip57 codes 72 40\n", {}},
      // A block's findings record by record: past the block, then the fall
      // and the code of the same record.
      {"TheFindingsOfOneRecordInOrder",
       std::string(kOneBlock) + "block 6 limit=5000\n" +
           risingLines((kLastBlockWord - 3 - kFirstRecordWord) / 2, 10) +
           "line seq=1 len=10 codes 72 40\nsize 10752\n",
       {"the record at word 1020 of the text block at PRU 6 runs past the end of the block",
        "the line numbered 1 at word 1020 of the text block at PRU 6 does not follow line 518: "
        "the numbers do not rise",
        "the line numbered 1 at word 1020 of the text block at PRU 6 holds code 40, which has no "
        "character in shift 2: the listing cuts the line there"}},
      // Blocks that no entry names: sound ones at PRU 3 or more sharing no
      // word with a block the walk reaches, after the walk's findings and
      // before the partial word.
      {"AStaleBlockAfterTheLastPart",
       kBlock6 + "entry 2 pru=500 key=2\nblock 40\nline seq=7 \"G\"\nline seq=8 skip57 \"H\"\n"
                 "size 20001\n",
       {"the text block at PRU 500 lies outside the file",
        "no index entry names the text block at PRU 40, which holds 1 line",
        "the file ends inside a word: its 20001 bytes are not a whole number of words"}},
      {"AZeroedMasterIndex",
       "magic\nblock 6\nline seq=1 \"A\"\nline seq=2 \"B\"\nblock 23\nline seq=3 \"C\"\n",
       {"no index entry names the text block at PRU 6, which holds 2 lines",
        "no index entry names the text block at PRU 23, which holds 1 line"}},
      {"AZeroedSubindex",
       "magic\nmaster 0 pru=3 key=1\nsubindex 3\nblock 6\nline seq=1 \"A\"\n",
       {"no index entry names the text block at PRU 6, which holds 1 line"}},
      {"AWrongMagicWordOverSoundBlocks",
       "word 1 0 1\nmaster 0 pru=3 key=1\nsubindex 3\nblock 6\nline seq=1 \"A\"\n",
       {"not a workfile: its first word is not QEBPLOVEX2"}},
      // A text block begins 16 bytes before PRU 25, in the last two words of
      // block 9.
      {"BlocksSharingSixteenBytes",
       entriesNaming({9, 25}) + shortBlock(9) + shortBlock(25),
       {"the text block at PRU 25 overlaps the text block at PRU 9"}},
      // The subindex at PRU 1 reads the header PRU's words as entries: entry
      // 1, words 2 and 3 of the header, has key 0.
      {"AnEmptySubindexOverTheOpening",
       "magic\nmaster 0 pru=1 key=1\n",
       {"the subindex at PRU 1 overlaps the header PRU",
        "the subindex at PRU 1 overlaps the master index"}},
      // Blocks that no entry names are found by their words up to the limit:
      // block 40 begins in the last two words of block 24, after them.
      {"UnnamedBlocksSharingBytes",
       "magic\n" + shortBlock(24) + shortBlock(40),
       {"no index entry names the text block at PRU 24, which holds 1 line",
        "no index entry names the text block at PRU 40, which holds 1 line"}},
      // Parts met against the order of their bytes: 21 shares bytes with 20,
      // met before it though 100 came between.
      {"OverlapsFoundOutOfOrder",
       entriesNaming({100, 20, 21}) + "block 100\nline seq=1 \"A\"\nblock 20\nline seq=2 \"B\"\n"
                                      "block 21\nline seq=3 \"C\"\nsize 58784\n",
       {"the text block at PRU 21 overlaps the text block at PRU 20"}},
      // A chain whose last record ends exactly at word 1023 stays in its
      // block.
      {"AChainEndingAtTheBlocksLastWord",
       std::string(kOneBlock) + "block 6\n" +
           risingLines((kLastBlockWord - 3 - kFirstRecordWord) / 2) +
           "line seq=1000 \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"\n",
       {}},
      {"PartialWord",
       "magic\nsize 1029\n",
       {"the file ends inside a word: its 1029 bytes are not a whole number of words"}},
      // Each block tells its own first fall and its own first code without a
      // character.
      {"EachBlockTellsItsFirstFallAndCode",
       entriesNaming({6, 23}) + "block 6\nline seq=10 \"A\"\nline seq=5 codes 72 40\n" +
           "block 23\nline seq=20 \"B\"\nline seq=15 codes 72 40\n",
       {"the line numbered 5 at word 4 of the text block at PRU 6 does not follow line 10: the "
        "numbers do not rise",
        "the line numbered 5 at word 4 of the text block at PRU 6 holds code 40, which has no "
        "character in shift 2: the listing cuts the line there",
        "the line numbered 15 at word 4 of the text block at PRU 23 does not follow line 20: the "
        "numbers do not rise",
        "the line numbered 15 at word 4 of the text block at PRU 23 holds code 40, which has no "
        "character in shift 2: the listing cuts the line there"}},
      {"AStaleBlockOfSkippedLinesAlone",
       kBlock6 + "block 40\nline seq=7 skip57 \"G\"\nline seq=8 skip53 \"H\"\n",
       {"no index entry names the text block at PRU 40, which holds 0 lines"}},
      // A block of no record, its limit 2, is no sound block.
      {"AnEmptyStaleBlock", "magic\nblock 6\nsize 10752\n", {}},
      // The block at PRU 3, the first where a block may lie, named by an entry.
      {"AWalkedBlockAtPruThree",
       "magic\nmaster 0 pru=30 key=1\nsubindex 30\nentry 1 pru=3 key=1\nblock 3\nline seq=1 "
       "\"A\"\nsize 16384\n",
       {}},
      // Block 20's records, words 2 to 253, run over words 0 to 3 of block 23
      // (its word 192 on) inside the text of its last record.
      {"AStaleBlockOverAWalkedOne",
       entriesNaming({23}) + "block 20\n" + longLines(4) + "block 23\nline seq=1 \"A\"\n" +
           "size 19440\n",
       {}},
      // The search reads 64 KiB from PRU 3 on, to byte 66560; blocks 115 and
      // 132 take it on past there, without a read, to block 200.
      {"AStaleBlockFarOut",
       entriesNaming({115, 132}) + shortBlock(115) + shortBlock(132) +
           "block 200\nline seq=1 \"A\"\nsize 109888\n",
       {"no index entry names the text block at PRU 200, which holds 1 line"}},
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
  // Described and built again, it warns of shared bytes where the check
  // finds overlaps, and nowhere else.
  EXPECT_TRUE(describedOverlapsAreChecked(bytes));

  // The lister warns of the parts outside the file or cut by its end, of
  // the codes without a character and of the lines a block shows lost,
  // where it meets them; when it lists no line, of the blocks that no entry
  // names, summed up.
  std::string warnings;
  int unnamedBlocks = 0;
  int unnamedLines = 0;
  for (const std::string& finding : c.findings) {
    if (finding.find("lies outside the file") != std::string::npos ||
        finding.rfind("the file ends inside the ", 0) == 0 ||
        finding.find(" which has no character in shift ") != std::string::npos ||
        finding.find(", but the lister never reads word ") != std::string::npos ||
        finding.find(" record (") != std::string::npos ||
        finding.find(" records (") != std::string::npos) {
      warnings += "QEBPLList: warning: wf: " + finding + "\n";
    }
    if (finding.rfind("no index entry names ", 0) == 0) {
      ++unnamedBlocks;
      unnamedLines += std::stoi(finding.substr(finding.find("which holds ") + 12));
    }
  }
  const ToolResult listed = runQebplList({"wf"});
  if (listed.out.empty() && unnamedBlocks > 0) {
    warnings += "QEBPLList: warning: wf: no line is listed, but the file holds " +
                std::to_string(unnamedBlocks) + " text block" + (unnamedBlocks == 1 ? "" : "s") +
                " with " + std::to_string(unnamedLines) + " line" + (unnamedLines == 1 ? "" : "s") +
                " that no index entry names: mkworkfile -salvage can index them\n";
  }
  if (listed.status == 0) {
    EXPECT_EQ(listed.err, warnings);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, DamageTable, ::testing::ValuesIn(damageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qebpl::testing
