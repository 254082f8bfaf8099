// The debug dumps in memory: word lines, entry lines and where each dump ends.
// The expected lines are literal data, the independent side.
#include "diag/dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/layout.h"
#include "output_capture.h"

namespace qebpl::testing {
namespace {

// Builds container words and index entries in memory, runs a dump on them inside capture, and
// compares the text it wrote. The two word builders pack values into fields of a zero word, and
// setEntry stores such a pair where the layout puts entry k. Entry and title text is spelled out
// in the tests, but the text block tests form their expected word lines with dumpWord itself, so
// they check only where a dump ends and rely on DumpWord for the line format.
CdcWord entryWordA(int format, int nlines) {
  return withField(withField(0, kFormatField, static_cast<std::uint64_t>(format)), kNlinesField,
                   static_cast<std::uint64_t>(nlines));
}
CdcWord entryWordB(int pru, int lineKey) {
  return withField(withField(0, kPruField, static_cast<std::uint64_t>(pru)), kLineKeyField,
                   static_cast<std::uint64_t>(lineKey));
}

// Puts entry k of an index buffer: word A, then word B.
void setEntry(std::vector<CdcWord>& index, int k, CdcWord a, CdcWord b) {
  // The pointer difference turns the layout's address into an index, so that at() throws if the
  // entry lies outside the vector.
  const auto first = static_cast<std::size_t>(entryWords(index.data(), k) - index.data());
  index.at(first) = a;
  index.at(first + 1) = b;
}

TEST(DumpWord, WholeContainerAndCharacters) {
  struct Case {
    const char* name;
    CdcWord word;
    std::string line;
  };
  // Twenty octal digits give ten characters, two digits each: 01 02 03 prints as ABC and 00 as a
  // blank. Bits 60 and up lengthen the number to 21 or 22 digits but add no character.
  const Case cases[] = {
      {"CodesOneTwoThree", 001020300000000000000ULL, "01020300000000000000 ABC       \n"},
      {"Five", 5, "00000000000000000005          E\n"},
      {"Zero", 0, "00000000000000000000           \n"},
      {"Bit60", CdcWord{1} << 60, "100000000000000000000           \n"},
      {"Bit63", CdcWord{1} << 63, "1000000000000000000000           \n"},
      {"AllBits", ~CdcWord{0}, "1777777777777777777777 ;;;;;;;;;;\n"},
      {"CarriageReturn", 000007400000000000000ULL, "00007400000000000000   \r       \n"},
      {"MagicWord", 021050220141726053035ULL, "21050220141726053035 QEBPLOVEX2\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(capture([&](Output& out) { dumpWord(out, c.word); }), c.line) << c.name;
  }
}

TEST(PrintEntry, FourFieldsOfTwoWords) {
  const CdcWord entry[] = {entryWordA(1, 37), entryWordB(12, 150)};
  EXPECT_EQ(capture([&](Output& out) { printEntry(out, entry); }),
            "  format=1  nlines=37  pru=12  *L=150\n");
  // With all bits set each field prints its own maximum, 7 for 3 bits, 1023 for 10 and 1048575 for
  // 20, so a neighbour's bits leaking in would show.
  const CdcWord full[] = {~CdcWord{0}, ~CdcWord{0}};
  EXPECT_EQ(capture([&](Output& out) { printEntry(out, full); }),
            "  format=7  nlines=1023  pru=1048575  *L=1048575\n");
}

TEST(IndexDump, EndsAtFirstZeroLineKey) {
  std::vector<CdcWord> subindex(kSubindexWords, 0);
  // Its key of 99 is not zero, so only the start index keeps it out of the dump.
  setEntry(subindex, 0, entryWordA(3, 3), entryWordB(99, 99));  // entry 0: never shown
  EXPECT_EQ(
      capture([&](Output& out) { dumpSubindex(out, subindex.data(), kFirstSubindexEntry, "T"); }),
      "T\n");

  setEntry(subindex, 1, entryWordA(2, 5), entryWordB(6, 1));
  setEntry(subindex, 2, 0, entryWordB(7, 0));  // pru set, line key 0: ends the list
  // A valid key after the zero one shows that the dump stops there rather than skipping an entry.
  setEntry(subindex, 3, 0, entryWordB(8, 3));
  EXPECT_EQ(capture([&](Output& out) {
              dumpSubindex(out, subindex.data(), kFirstSubindexEntry, "Dumping x");
            }),
            "Dumping x\n  format=2  nlines=5  pru=6  *L=1\n");
}

TEST(IndexDump, SubindexShowsEntriesOneToNinetyFour) {
  std::vector<CdcWord> subindex(kSubindexWords, 0);
  std::string expected = "S\n";
  for (int j = 0; j < kSubindexEntries; ++j) {
    // Keys run from 1, so no zero key ends the list and the dump's own bound must.
    setEntry(subindex, j, 0, entryWordB(j, j + 1));
    if (j >= 1 && j <= 94) {
      expected +=
          "  format=0  nlines=0  pru=" + std::to_string(j) + "  *L=" + std::to_string(j + 1) + "\n";
    }
  }
  EXPECT_EQ(
      capture([&](Output& out) { dumpSubindex(out, subindex.data(), kFirstSubindexEntry, "S"); }),
      expected);
  // Entry 95 has key 96, yet only the title appears.
  EXPECT_EQ(capture([&](Output& out) { dumpSubindex(out, subindex.data(), 95, "S"); }), "S\n");
}

TEST(IndexDump, MasterIndexNeverReadsPastItsPru) {
  // Exactly one PRU on the heap: a read past it is caught by the sanitizer build.
  std::vector<CdcWord> master(kMasterIndexWords, 0);
  EXPECT_EQ(capture([&](Output& out) { dumpMasterIndex(out, master.data()); }),
            "Dumping master index\n");
  std::string expected = "Dumping master index\n";
  for (int k = 0; k < kMasterEntries; ++k) {
    // Distinct PRUs expose a lost or reordered line; unlike a subindex, the master index is shown
    // from entry 0.
    setEntry(master, k, 0, entryWordB(k + 3, 1));
    expected += "  format=0  nlines=0  pru=" + std::to_string(k + 3) + "  *L=1\n";
  }
  EXPECT_EQ(capture([&](Output& out) { dumpMasterIndex(out, master.data()); }), expected);
}

// The count must not exceed the block's size, as the indexing is unchecked.
std::string wordLines(const std::vector<CdcWord>& block, int count) {
  return capture([&](Output& out) {
    for (int i = 0; i < count; ++i) {
      dumpWord(out, block[static_cast<std::size_t>(i)]);
    }
  });
}

TEST(TextBlockDump, EndsAfterTwoZeroWordsFromWordTwo) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, CdcWord>> words;  // the non-zero words
    // Counts the closing zero pair too. The first pair tested is words 1 and 2: with only word 2
    // set, zero words 0 and 1 do not end the dump, words 3 and 4 do, giving 5.
    int shown;
  };
  const Case cases[] = {
      {"WordsOneAndTwoZero", {{0, 5}}, 3},
      {"WordsZeroAndOneZero", {{2, 7}}, 5},
      {"SingleZeroWordGoesOn", {{0, 5}, {2, 1}, {3, 2}, {4, 3}}, 7},
      {"EmptyBlock", {}, 3},
      {"HighBitMakesWordNonZero", {{0, 4}, {2, 1}, {4, CdcWord{1} << 62}}, 7},
  };
  for (const Case& c : cases) {
    std::vector<CdcWord> block(kBlockWords, 0);
    for (const auto& [i, word] : c.words) {
      block[static_cast<std::size_t>(i)] = word;
    }
    EXPECT_EQ(capture([&](Output& out) { dumpTextBlock(out, block.data(), Pru{17}); }),
              "Dumping textblock at PRU 17\n" + wordLines(block, c.shown))
        << c.name;
  }
}

TEST(TextBlockDump, StopsAtTheEndOfTheBlock) {
  std::vector<CdcWord> block(kBlockWords, 1);  // no zero pair anywhere
  EXPECT_EQ(capture([&](Output& out) { dumpTextBlock(out, block.data(), kMaxPru); }),
            "Dumping textblock at PRU 1048575\n" + wordLines(block, kBlockWords));
}

}  // namespace
}  // namespace qebpl::testing
