// The walk end to end: master index, subindexes, text blocks and line
// records of workfiles built from their descriptions, compared byte for byte.
// The expected listings are literal data, the independent side; raw words
// are given as literal octal where a case must not lean on the builder, which
// places fields through the format library.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "format/layout.h"
#include "tool_process.h"

namespace qebpl::testing {
namespace {

struct ListingCase {
  const char* name;
  std::string description;
  std::string out;
  std::vector<std::string> args = {};
  std::string err = "";  // standard error: the warnings, in walk order
};

// Failures name the case, not its bytes.
void PrintTo(const ListingCase& c, std::ostream* os) {
  *os << c.name;
}

std::string repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) {
    all += text;
  }
  return all;
}

std::vector<ListingCase> listingCases() {
  const std::string block6 = std::string(kOneBlock) + "block 6\n";
  std::vector<ListingCase> cases = {
      // The file is given word by word, with no help from the builder's layout.
      {"TwentyOnePrusWordByWord",
       "word 1 0 21050220141726053035\n"  // the magic word
       "word 2 1 60000004000000\n"        // master entry 0: pru 3, *L 1
       "word 3 3 140000004000000\n"       // subindex entry 1: pru 6, *L 1
       "word 6 0 4\n"                     // block 6: word limit 4
       "word 6 2 40000050000000\n"        // lineLength 2, seqInt 10
       "word 6 3 10051414170000000000\n"  // HELLO
       "size 10752\n",
       "10=HELLO\n"},
      {"HelloWorldNormal",
       block6 + "line seq=10 codes 10 71 05 14 14 17 56 55 27 17 22 14 04 00 03 70 17 13 00 00\n",
       "10=Hello, world   OK\n"},
      {"HelloWorldFull",
       block6 + "line seq=10 codes 10 71 05 14 14 17 56 55 27 17 22 14 04 00 03 70 17 13 00 00\n",
       "000010.000000=Hello, world   OK\n",
       {"-s", "full"}},
      {"HelloWorldOff",
       block6 + "line seq=10 codes 10 71 05 14 14 17 56 55 27 17 22 14 04 00 03 70 17 13 00 00\n",
       "Hello, world   OK\n",
       {"-s", "off"}},
      {"NulEndsWrittenLine",
       block6 + "line seq=5 codes 01 02 72 40 03\n",
       "5=AB\n",
       {},
       "QEBPLList: warning: wf: the line numbered 5 at word 2 of the text block at PRU 6 holds "
       "code 40, which has no character in shift 2: the listing cuts the line there\n"},
      {"EscapeAcrossWords", block6 + "line seq=1 codes 01 02 03 04 05 06 07 10 11 00 04 12\n",
       "1=ABCDEFGHI    J\n"},
      {"HeaderOnlyRecordOff", block6 + "line seq=10\nline seq=11 \"B\"\n", "\nB\n", {"-s", "off"}},
      {"SequencePrefixes",
       block6 + "line seq=123\nline seq=5 frac=500\nline seq=42 frac=12\nline seq=7 frac=1\n"
                "line\nline seq=1048575 frac=1048575\nline seq=123 frac=50000\n"
                "line seq=9 frac=1000000\n",
       "123=\n5.0005=\n42.000012=\n7.000001=\n0=\n1048575.1048575=\n123.05=\n9.1=\n"},
      {"SequencePrefixesFull",
       block6 + "line seq=123\nline seq=1048575 frac=1048575\nline seq=9 frac=1000000\n",
       "000123.000000=\n1048575.1048575=\n000009.1000000=\n",
       {"-s", "full"}},
      {"SkipFlagsSteppedOver",
       block6 + "line seq=1 \"A\"\nline seq=2 skip57 \"LONGER THAN ONE WORD\"\n"
                "line seq=3 skip53 \"C\"\nline seq=4 \"D\"\n",
       "1=A\n4=D\n"},
      {"BlankRunOfNineteenThousand", block6 + "line seq=1 \"" + std::string(19530, ' ') + "\"\n",
       "1=" + std::string(19530, ' ') + "\n"},
  };
  return cases;
}

std::string masterIndexFull() {
  std::string d = "magic\n";
  for (int k = 0; k < kMasterEntries; ++k) {
    d += "master " + std::to_string(k) + " pru=3 key=1\n";
  }
  // Read as a 33rd master entry, this subindex entry 0 would list the block again.
  return d + "subindex 3\nentry 0 pru=3 key=1\nentry 1 pru=6 key=1\nblock 6\nline seq=1 \"A\"\n";
}

std::string subindexFull() {
  std::string d = "magic\nmaster 0 pru=3 key=1\nsubindex 3\n";
  for (int j = kFirstSubindexEntry; j < kSubindexEntries; ++j) {
    d += "entry " + std::to_string(j) + " pru=6 key=" + std::to_string(j) + "\n";
  }
  return d + "block 6\nline seq=1 \"A\"\n";
}

// The warning for a part that an index entry names outside the file "wf".
std::string warning(const std::string& part) {
  return "QEBPLList: warning: wf: " + part + " lies outside the file\n";
}

// The warning for a part that begins in the file "wf" but of which the walk
// reads a word that the file's end cuts.
std::string endsInside(const std::string& part) {
  return "QEBPLList: warning: wf: the file ends inside " + part + "\n";
}

// The warning for block 6 of "wf", whose records hide words from the
// lister: they end early at `word` before `limit`, or `limit` ends the
// block inside the record at `word`; `unread` is the first word not read.
std::string endsEarly(int word, int limit, int unread) {
  return "QEBPLList: warning: wf: the records of the text block at PRU 6 end at word " +
         std::to_string(word) + ", before its word limit " + std::to_string(limit) +
         ", but the lister never reads word " + std::to_string(unread) + ", which is not zero\n";
}
std::string limitInside(const std::string& limit, int word, int unread) {
  return "QEBPLList: warning: wf: the word limit " + limit +
         " of the text block at PRU 6 ends it inside the record at word " + std::to_string(word) +
         ", but the lister never reads word " + std::to_string(unread) + ", which is not zero\n";
}

std::vector<ListingCase> walkCases() {
  const std::string block6 = std::string(kOneBlock) + "block 6\n";
  // Block 6 listing "1=A", then a second master entry to the subindex at PRU 100.
  const std::string twoMasters =
      "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=6 key=1\n"
      "block 6\nline seq=1 \"A\"\n";
  const std::string threeRecords = "line seq=1 \"A\"\nline seq=2 \"B\"\nline seq=3 \"C\"\n";
  // Records of two words ("1=A") from word 2 up to, not including, word `end`
  // of the block; `end` is even.
  const auto twoWordRecords = [](int end) {
    return repeat("line seq=1 \"A\"\n", (end - kFirstRecordWord) / 2);
  };
  const auto twoWordLines = [](int end) { return repeat("1=A\n", (end - kFirstRecordWord) / 2); };
  // Words that follow block 6 in the file (PRU 22): read as text they would
  // show "UVWXYZUVWX".
  const std::string afterBlock6 =
      "word 22 0 25262730313225262730\nword 22 1 25262730313225262730\n";
  return {
      // Text blocks lie 16 bytes earlier for each whole 16 in their PRU number;
      // a decoy record stands where an uncorrected read would find one.
      {"BlockFifteenAtItsPru",
       "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=15 key=1\n"
       "word 15 0 4\nword 15 2 40000074000000\nword 15 3 06110624050516000000\n",
       "15=FIFTEEN\n"},
      {"BlockSixteenTwoWordsEarly",
       "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=16 key=1\n"
       "word 15 62 4\nword 16 0 40000100000000\nword 16 1 23113024050516000000\n"
       "word 16 2 40000004000000\nword 16 3 27221716070000000000\n",
       "16=SIXTEEN\n"},
      {"BlockSeventeenTwoWordsEarly",
       "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=17 key=1\n"
       "word 16 62 4\nword 17 0 40000104000000\nword 17 1 23052605162405051600\n"
       "word 17 2 40000004000000\nword 17 3 27221716070000000000\n",
       "17=SEVENTEEN\n"},
      {"SubindexSixteenAtItsPru",
       "magic\nmaster 0 pru=16 key=1\n"
       "word 16 1 160000004000000\n"  // entry 0: never used; found by an early read
       "word 16 3 140000004000000\n"  // entry 1: block 6
       "block 6\nline seq=10 \"HELLO\"\nblock 7\nline seq=1 \"WRONG\"\n",
       "10=HELLO\n",
       {},
       endsInside("the subindex at PRU 16")},

      // The records of a block end at the word limit or a zero word.
      {"LimitTwoListsFirstRecord",
       std::string(kOneBlock) + "block 6 limit=2\n" + threeRecords,
       "1=A\n",
       {},
       limitInside("2", 2, 4)},
      {"LimitZeroListsFirstRecord",
       std::string(kOneBlock) + "block 6 limit=0\n" + threeRecords,
       "1=A\n",
       {},
       limitInside("0", 2, 4)},
      {"NegativeLimitListsFirstRecord",
       std::string(kOneBlock) + "block 6 limit=-1\n" + threeRecords,
       "1=A\n",
       {},
       limitInside("-1", 2, 4)},
      {"LimitWithBit31IsNegative",
       std::string(kOneBlock) + "block 6\n" + threeRecords + "blockword 6 0 20000000000\n",
       "1=A\n",
       {},
       limitInside("-2147483648", 2, 4)},
      {"HighHalfOfWordZeroIgnored",
       std::string(kOneBlock) + "block 6\n" + threeRecords +
           "blockword 6 0 1777777777740000000006\n",
       "1=A\n2=B\n"},
      {"RecordEndingAtLimitEndsBlock", std::string(kOneBlock) + "block 6 limit=4\n" + threeRecords,
       "1=A\n"},
      {"ZeroWordBeforeLimit",
       std::string(kOneBlock) +
           "block 6 limit=100\nline seq=1 \"A\"\nline seq=2 \"B\"\n"
           "blockword 6 7 40000014000000\nblockword 6 8 03000000000000000000\n",
       "1=A\n2=B\n",
       {},
       endsEarly(6, 100, 7)},
      {"ZeroWordTwoListsNothing",
       std::string(kOneBlock) +
           "block 6 limit=100\n"
           "blockword 6 3 40000014000000\nblockword 6 4 03000000000000000000\n",
       "",
       {},
       endsEarly(2, 100, 3)},
      {"LimitBeyondBlockStopsAtItsEnd",
       std::string(kOneBlock) + "block 6 limit=5000\n" + twoWordRecords(kBlockWords) + afterBlock6,
       twoWordLines(kBlockWords)},
      {"RecordRunningPastBlockEnd",
       std::string(kOneBlock) + "block 6 limit=5000\n" + twoWordRecords(kLastBlockWord - 3) +
           "line seq=2 len=10 \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\"\n",
       twoWordLines(kLastBlockWord - 3) + "2=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\n"},
      // The last word of the block: a record header there is listed, and the
      // walk ends after it however far the word limit lies.
      {"HeaderOnLastWordListed",
       std::string(kOneBlock) + "block 6 limit=5000\n" + twoWordRecords(kLastBlockWord - 1) +
           "line seq=2\n"
           "blockword 6 1023 20000014000000\n"  // lineLength 1, seqInt 3
           + afterBlock6,
       twoWordLines(kLastBlockWord - 1) + "2=\n3=\n"},
      // Text words that would lie beyond word 1023 read as zero, not as the
      // words that follow the block in the file.
      {"HeaderOnLastWordClaimingText",
       std::string(kOneBlock) + "block 6 limit=5000\n" + twoWordRecords(kLastBlockWord - 1) +
           "line seq=2\n"
           "blockword 6 1023 1760000014000000\n"  // lineLength 63, seqInt 3
           + afterBlock6,
       twoWordLines(kLastBlockWord - 1) + "2=\n3=\n"},
      {"TextRunsPastLastWord",
       std::string(kOneBlock) + "block 6 limit=5000\n" + twoWordRecords(kLastBlockWord - 3) +
           "line seq=2\n"
           "blockword 6 1021 240000014000000\n"       // lineLength 10, seqInt 3
           "blockword 6 1022 01020304050607101112\n"  // ABCDEFGHIJ
           "blockword 6 1023 13141516172021222324\n"  // KLMNOPQRST
           + afterBlock6,
       twoWordLines(kLastBlockWord - 3) + "2=\n3=ABCDEFGHIJKLMNOPQRST\n"},
      {"ZeroLengthRecordEndsItsBlock",
       "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=6 key=1\nentry 2 pru=30 key=1\n"
       "block 6\nline seq=1 len=0 \"A\"\nline seq=2 \"B\"\nblock 30\nline seq=3 \"C\"\n",
       "1=\n3=C\n",
       {},
       endsEarly(2, 6, 3)},

      // The two index levels.
      {"TwoEntriesToOneBlock",
       "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=6 key=1\nentry 2 pru=6 key=2\n"
       "block 6\nline seq=1 \"A\"\nline seq=2 \"B\"\n",
       "1=A\n2=B\n1=A\n2=B\n"},
      {"SubindexEntryZeroNeverUsed",
       "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 0 pru=7 key=1\nentry 1 pru=30 key=1\n"
       "block 7\nline \"WRONG\"\nblock 30\nline seq=1 \"RIGHT\"\n",
       "1=RIGHT\n"},
      {"KeyZeroEndsListsWhateverItsPru",
       "magic\nmaster 0 pru=3 key=1\nmaster 1 pru=100 key=0\n"
       "subindex 3\nentry 1 pru=6 key=1\nentry 2 pru=30 key=0\n"
       "subindex 100\nentry 1 pru=30 key=1\nblock 6\nline seq=1 \"A\"\nblock 30\nline \"WRONG\"\n",
       "1=A\n"},
      {"MastersAndSubindexesInOrder",
       "magic\nmaster 0 pru=3 key=1\nmaster 1 pru=100 key=2\n"
       "subindex 3\nentry 1 pru=30 key=1\nentry 2 pru=6 key=2\n"
       "subindex 100\nentry 1 pru=50 key=3\n"
       "block 6\nline seq=2 \"B\"\nblock 30\nline seq=1 \"A\"\nblock 50\nline seq=3 \"C\"\n",
       "1=A\n2=B\n3=C\n",
       {},
       endsInside("the subindex at PRU 100")},
      {"EmptySubindexThenNextMaster",
       "magic\nmaster 0 pru=3 key=1\nmaster 1 pru=100 key=2\n"
       "subindex 3\nentry 1 pru=30 key=0\nentry 2 pru=30 key=1\n"
       "subindex 100\nentry 1 pru=6 key=1\nblock 6\nline seq=1 \"RIGHT\"\nblock 30\nline "
       "\"WRONG\"\n",
       "1=RIGHT\n",
       {},
       endsInside("the subindex at PRU 100")},
      {"MasterEntryZeroEmpty",
       "magic\nmaster 0 pru=3 key=0\nmaster 1 pru=3 key=1\n"
       "subindex 3\nentry 1 pru=6 key=1\nblock 6\nline \"WRONG\"\n",
       "",
       {},
       "QEBPLList: warning: wf: no line is listed, but the file holds 1 text block with 1 line "
       "that no index entry names: mkworkfile -salvage can index them\n"},
      {"UnreadFieldsChangeNothing",
       "magic\nmaster 0 pru=3 key=1 format=7 nlines=1023\n"
       "subindex 3\nentry 1 pru=6 key=1 format=5 nlines=77\n"
       "block 6\nline seq=10 \"HELLO\"\n"
       "word 1 1 1777777777777777777777\nword 1 63 1234567\n"  // header words 1 to 63
       "word 2 1 60000004777777\n"                             // bits 19..0 of word B
       "blockword 6 1 1777777777777777777777\n"                // text block word 1
       "blockword 6 2 67376040000050000000\n",                 // header bits 59, 58, 56..54, 52..46
       "10=HELLO\n",
       {},
       // The count of the entry is the check's; the listing is the same.
       "QEBPLList: warning: wf: entry 1 of the subindex at PRU 3 gives the text block at PRU 6 77 "
       "lines, but it holds 1 record (1 listed)\n"},

      // What the file does not supply reads as zero; nothing is listed twice.
      {"BlockCutAfterSecondRecord",
       std::string(kOneBlock) + "block 6\n" + threeRecords + "size 2608\n",
       "1=A\n2=B\n",
       {},
       endsInside("the text block at PRU 6")},
      {"BlockCutInsideARecord",
       std::string(kOneBlock) + "block 6\n" + threeRecords + "size 2600\n",
       "1=A\n2=\n",
       {},
       endsInside("the text block at PRU 6")},
      // The words the walk reads for the listing decide whether the file's
      // end cuts a part: a file that ends right after the last of them is
      // whole, one byte less cuts it. The text words of a skipped record are
      // not read.
      {"EndsRightAfterTheLastWordRead",
       std::string(kOneBlock) + "block 6\nline seq=1 \"A\"\nline seq=2 \"B\"\nsize 2608\n",
       "1=A\n2=B\n"},
      {"EndsOneByteInsideTheLastWordRead",
       std::string(kOneBlock) + "block 6\nline seq=1 \"A\"\nline seq=2 \"B\"\nsize 2607\n",
       "1=A\n2=B\n",  // the byte cut off is one of B's free bits
       {},
       endsInside("the text block at PRU 6")},
      // With a word limit past the records the walk tests word 6 for zero.
      {"EndsOneByteBeforeTheWordTestedForZero",
       std::string(kOneBlock) + "block 6 limit=8\nline seq=1 \"A\"\nline seq=2 \"B\"\nsize 2615\n",
       "1=A\n2=B\n",
       {},
       endsInside("the text block at PRU 6")},
      {"SkippedTextCutByTheEnd",
       std::string(kOneBlock) + "block 6\nline seq=1 \"A\"\nline seq=2 skip57 "
                                "\"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"\nsize 2600\n",
       "1=A\n"},
      {"SkippedHeaderCutByTheEnd",
       std::string(kOneBlock) + "block 6\nline seq=1 \"A\"\nline seq=2 skip57 "
                                "\"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"\nsize 2599\n",
       "1=A\n2=\n",  // the byte cut off held the skip flag
       {},
       endsInside("the text block at PRU 6")},
      {"SubindexWholeUpToItsEntryOfKeyZero",
       "magic\nmaster 0 pru=30 key=1\nsubindex 30\nentry 1 pru=6 key=1\nblock 6\nline seq=1 "
       "\"A\"\nsize 14896\n",
       "1=A\n"},
      {"SubindexCutInItsEntryOfKeyZero",
       "magic\nmaster 0 pru=30 key=1\nsubindex 30\nentry 1 pru=6 key=1\nblock 6\nline seq=1 "
       "\"A\"\nsize 14895\n",
       "1=A\n",
       {},
       endsInside("the subindex at PRU 30")},
      {"BlockBeyondEndListsNothing",
       "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=6 key=1\nentry 2 pru=200 key=2\n"
       "block 6\nline seq=1 \"A\"\nline seq=2 \"B\"\n",
       "1=A\n2=B\n",
       {},
       warning("the text block at PRU 200")},
      {"PartBlockKeepsNothingOfTheLast",
       "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=6 key=1\nentry 2 pru=30 key=2\n"
       "block 6\n" +
           threeRecords + "block 30 limit=100\nline seq=9 \"X\"\nsize 14864\n",
       "1=A\n2=B\n3=C\n9=X\n",
       {},
       endsInside("the text block at PRU 30")},
      {"SubindexBeyondEndListsNothing",
       twoMasters + "master 1 pru=500 key=2\n",
       "1=A\n",
       {},
       warning("the subindex at PRU 500")},
      {"SubindexAtPruZeroListsNothing",
       twoMasters + "master 1 pru=0 key=2\n",
       "1=A\n",
       {},
       warning("the subindex at PRU 0")},
      {"BlockAtPruZeroListsNothing",
       "magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=0 key=1\nentry 2 pru=6 key=2\n"
       "block 6\nline seq=1 \"A\"\n",
       "1=A\n",
       {},
       warning("the text block at PRU 0")},
      {"MasterIndexWithoutEnd", masterIndexFull(), repeat("1=A\n", kMasterEntries)},
      {"SubindexWithoutEnd", subindexFull(),
       repeat("1=A\n", kSubindexEntries - kFirstSubindexEntry)},
  };
}

class Listing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(Listing, PrintsEveryRecordExactly) {
  const ListingCase& c = GetParam();
  writeWorkfile(c.description, "wf");
  std::vector<std::string> args = c.args;
  args.emplace_back("wf");
  const ToolResult result = runQebplList(args);
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, c.err);
}

// The dumps of -d 3 read more of a part than the listing, but add no warning.
TEST(Listing, TheWarningsAreTheSameAtEveryDebugLevel) {
  writeWorkfile(std::string(kOneBlock) +
                    "block 6\nline seq=1 \"A\"\nline seq=2 skip57 \"ABCDEFGHIJKLMNOPQRSTUV\"\n"
                    "size 2600\n",
                "wf");
  for (const char* level : {"0", "1", "3"}) {
    const ToolResult result = runQebplList({"-d", level, "wf"});
    EXPECT_EQ(result.err, "") << level;
    EXPECT_EQ(result.status, 0) << level;
  }
  writeWorkfile(std::string(kOneBlock) + "block 6\nline seq=1 \"A\"\nsize 2579\n", "cut");
  for (const char* level : {"0", "1", "3"}) {
    const ToolResult result = runQebplList({"-d", level, "cut"});
    EXPECT_EQ(result.err, "QEBPLList: warning: cut: the file ends inside the text block at PRU 6\n")
        << level;
  }
}

// The warning of a code without a character stands right before its line,
// once a first visit of a block, and the line is listed as before.
TEST(Listing, TheWarningOfACutLineStandsBeforeIt) {
  writeWorkfile(std::string(kOneBlock) +
                    "block 6\nline seq=1 \"A\"\nline seq=2 codes 01 02 72 40 03\n"
                    "line seq=3 codes 72 50\nentry 2 pru=6 key=2\n",
                "wf");
  const ToolResult result = runShell("\"$QEBPLLIST\" wf 2>&1");
  EXPECT_EQ(
      result.out,
      "1=A\n"
      "QEBPLList: warning: wf: the line numbered 2 at word 4 of the text block at PRU 6 holds "
      "code 40, which has no character in shift 2: the listing cuts the line there\n"
      "2=AB\n3=\n1=A\n2=AB\n3=\n");
  EXPECT_EQ(result.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Records, Listing, ::testing::ValuesIn(listingCases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Walk, Listing, ::testing::ValuesIn(walkCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qebpl::testing
