// The workfile builder: text encoding against the line text decoder, files
// built from descriptions compared word by word with words written by hand,
// the error messages, and mkworkfile as a process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "format/layout.h"
#include "format/line_text.h"
#include "language/build_workfile.h"

namespace qebpl::description {
namespace {

// A text word from its codes, position 0 first, missing codes 00.
CdcWord codesWord(std::initializer_list<int> codes) {
  // Position 0 takes bits 59 to 54 and position 9 bits 5 to 0, so {010, 005} gives 010 << 54 | 005
  // << 48. The list may hold ten codes at most: an eleventh would make the shift negative.
  CdcWord word = 0;
  int position = 0;
  for (const int code : codes) {
    word |= static_cast<CdcWord>(code) << (54 - 6 * position++);
  }
  return word;
}

// A description that fails to build is reported with the builder's message, but the test goes on
// with whatever bytes were returned.
std::string build(const std::string& description) {
  std::string bytes;
  std::string error;
  EXPECT_TRUE(buildWorkfile(description, bytes, error)) << error;
  return bytes;
}

// The description is expected to fail; if it builds, the failure prints it, and the message
// returned is whatever the builder left in it.
std::string buildError(const std::string& description) {
  std::string bytes;
  std::string error;
  EXPECT_FALSE(buildWorkfile(description, bytes, error)) << description;
  return error;
}

// The word stored at `offset`, least significant byte first.
CdcWord wordAt(const std::string& bytes, std::size_t offset) {
  // at() throws past the end, so a file that came out too short fails the test instead of being
  // read out of bounds. The cast to unsigned char keeps bytes from 0x80 up from being
  // sign-extended over the higher bits.
  CdcWord word = 0;
  for (std::size_t b = 0; b < 8; ++b) {
    word |= static_cast<CdcWord>(static_cast<unsigned char>(bytes.at(offset + b))) << (8 * b);
  }
  return word;
}

// A file of `size` zero bytes with the given words put in by hand.
std::string fileOf(std::size_t size, std::initializer_list<std::pair<std::size_t, CdcWord>> words) {
  // Bytes that no given word covers stay zero, so comparing a built file with this one also checks
  // that nothing else was written.
  std::string bytes(size, '\0');
  for (const auto& [offset, word] : words) {
    for (std::size_t b = 0; b < 8; ++b) {
      bytes.at(offset + b) = static_cast<char>(word >> (8 * b));
    }
  }
  return bytes;
}

// An entry is two words, 16 bytes: entry k of an index lies 16 * k bytes after its start, with
// format and nlines in the first word and pru and key in the second.
IndexEntry entryAt(const std::string& bytes, std::size_t offset) {
  return {wordAt(bytes, offset), wordAt(bytes, offset + 8)};
}

// Made with plain shifts rather than the layout's own functions, so that the two can be held
// against each other. The arguments are not masked: a value too wide would spill into the next
// field. Tests add the skip flags, bits 57 and 53, themselves.
CdcWord header(int length, int seqInt, int seqFrac) {
  return static_cast<CdcWord>(length) << 40 | static_cast<CdcWord>(seqInt) << 20 |
         static_cast<CdcWord>(seqFrac);
}

// The buffer is sized for the densest text: two codes, 000 and a count, give up to 63 blanks,
// hence 63 / 2 characters for each code. It is then cut to the length that decodeText returns.
std::string decoded(const std::vector<CdcWord>& words) {
  std::string out(words.size() * kWordChars * 63 / 2 + 1, '\0');
  out.resize(decodeText(words.data(), static_cast<int>(words.size()), out.data()));
  return out;
}

// Pointers do not convert to std::uint8_t, so the braces choose the iterator constructor, which
// converts the ints one by one.
std::vector<std::uint8_t> codes(std::initializer_list<int> list) {
  return {list.begin(), list.end()};
}

// ---- Text encoding --------------------------------------------------------

TEST(EncodeText, RoundTripsThroughTheDecoder) {
  // Both strings run upwards through the character codes, so letters, digits and signs stand
  // beside neighbours that may need another shift.
  std::string allPrintable;
  std::string allEncodable;
  for (int c = 0x01; c <= 0x7F; ++c) {
    if (c >= 0x20 && c < 0x7F) {
      allPrintable += static_cast<char>(c);
    }
    allEncodable += static_cast<char>(c);
  }
  std::string everyRun;  // blank runs of 1 to 130 between letters
  // Runs over 63 need more than one pair of run codes: 130 blanks are 63 + 63 + 4. The letter
  // after each run shows a count that is off by one.
  for (int run = 1; run <= 130; ++run) {
    everyRun += std::string(static_cast<std::size_t>(run), ' ') + "x";
  }
  const std::vector<std::string> texts = {
      "",
      "HELLO",
      "Hello, world   OK",
      "MiXeD cAsE and 0123456789 digits",
      "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
      "'?<'?<",  // shift 0 has no code for these three
      "a_b#c'd{e}f",
      "\t\r\n\x01\x02\x1B\x1F\x7F",
      "tab\there\r\nnext",
      "\x01 \x02  \x03",  // single and double blanks in shift 2
      " lead and trail ",
      std::string(200, ' '),
      std::string(63, ' ') + "|" + std::string(64, ' ') + "|" + std::string(126, ' ') + "|" +
          std::string(127, ' '),
      "      DO 10 I = 1, N",
      allPrintable,
      allEncodable,
      everyRun,
  };
  // Only the text that comes back is compared. An encoding that is longer than it need be but
  // still decodes would pass here; the exact codes are held in the next test.
  for (const std::string& text : texts) {
    const std::vector<std::uint8_t> encoded = encodeText(text);
    EXPECT_EQ(decoded(wordsOfCodes(encoded)), text) << "text: " << text;
  }
}

TEST(EncodeText, ChoosesShiftsAndEscapesByTheRules) {
  struct Case {
    std::string text;
    std::vector<std::uint8_t> codes;
  };
  // Text starts in shift 0, and 070, 071 and 072 change to shift 0, 1 and 2 until the next change.
  // A single blank is 055 in shifts 0 and 1, while longer runs are 000 and a count. So "a b" is
  // 071, 001, 055, 002, and 200 blanks are three runs of 63 and one of 013, which is 11.
  const std::vector<Case> cases = {
      {"HELLO", codes({010, 005, 014, 014, 017})},
      // The mixed case record of the decoder, code for code.
      {"Hello, world   OK", codes({010, 071, 005, 014, 014, 017, 056, 055, 027, 017, 022, 014, 004,
                                   000, 003, 070, 017, 013})},
      {"A B", codes({001, 055, 002})},
      {"a b", codes({071, 001, 055, 002})},
      {"A  B", codes({001, 000, 002, 002})},
      {std::string(63, ' '), codes({000, 077})},
      {std::string(64, ' '), codes({000, 077, 000, 001})},
      {std::string(200, ' '), codes({000, 077, 000, 077, 000, 077, 000, 013})},
      {"\x01 \x02", codes({072, 001, 000, 001, 002})},  // no blank in shift 2
      {"'", codes({071, 060})},                         // not in shift 0: first shift with it
      {"a'", codes({071, 001, 060})},                   // the current shift has it
      {"a_", codes({071, 001, 070, 065})},              // shift 0 before shift 2
      {"\x01_", codes({072, 001, 047})},
      {"#a#", codes({060, 071, 001, 070, 060})},
      {"{\t", codes({072, 063, 011})},
      {"A\x7F", codes({001, 072, 067})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encodeText(c.text), c.codes) << "text: " << c.text;
  }
}

// The values tested lie on both sides of each limit. 0x80 and 0xFF are negative where char is
// signed, so a check against the upper limit alone would let them through there.
TEST(EncodeText, CanEncodeExactlyOneToSevenF) {
  EXPECT_FALSE(canEncode('\0'));
  EXPECT_TRUE(canEncode('\x01'));
  EXPECT_TRUE(canEncode('\x7F'));
  EXPECT_FALSE(canEncode('\x80'));
  EXPECT_FALSE(canEncode('\xFF'));
}

TEST(WordsOfCodes, TenToAWordPositionZeroLeftmost) {
  EXPECT_TRUE(wordsOfCodes({}).empty());
  // Ten codes fill the first word and the eleventh starts a second one. As a code is two octal
  // digits, the expected word can be read off its literal: 01 02 03 and so on to 10 11 12.
  const std::vector<std::uint8_t> eleven = codes({1, 2, 3, 4, 5, 6, 7, 010, 011, 012, 077});
  const std::vector<CdcWord> words = wordsOfCodes(eleven);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0], CdcWord{01020304050607101112});
  EXPECT_EQ(words[1], CdcWord{077} << 54);
  EXPECT_EQ(wordsOfCodes(codes({010, 005})), std::vector<CdcWord>{codesWord({010, 005})});
}

// ---- Whole files ----------------------------------------------------------

TEST(BuildWorkfile, TwentyOnePruExampleWordByWord) {
  const std::string bytes = build(R"(
magic
master 0 pru=3 key=1
subindex 3
entry 1 pru=6 key=1
block 6 limit=4
line seq=10 "HELLO"
)");
  EXPECT_EQ(bytes, fileOf(2592, {
                                    {0, 021050220141726053035},  // the magic word
                                    {512 + 8, CdcWord{3} << 40 | CdcWord{1} << 20},
                                    {1024 + 24, CdcWord{6} << 40 | CdcWord{1} << 20},
                                    {2560, 4},
                                    {2560 + 16, header(2, 10, 0)},
                                    {2560 + 24, 010051414170000000000},
                                }));
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x1D\x56\x58\x0F\x03\x09\x45\x04", 8));
  // The same fields read back through the layout.
  EXPECT_EQ(entryAt(bytes, 512).pru(), Pru{3});
  EXPECT_EQ(entryAt(bytes, 512).lineKey(), 1);
  EXPECT_EQ(entryAt(bytes, 1024 + 16).pru(), Pru{6});
  const CdcWord record = wordAt(bytes, 2560 + 16);
  EXPECT_EQ(lineLength(record), 2);
  EXPECT_EQ(seqInt(record), 10);
  EXPECT_EQ(wordAt(bytes, 2560 + 24), codesWord({010, 005, 014, 014, 017}));
}

TEST(BuildWorkfile, IndexEntryFieldsMaskedToTheirWidths) {
  const std::string bytes = build(
      "master 31 pru=1048575 key=0o20 format=5 nlines=1023\n"
      "master 1 pru=1048577 key=1048576 format=9 nlines=1025\n"
      "subindex 100\n"
      "entry 95 pru=7 key=8 format=1 nlines=37\n"
      "entry 0 key=2 pru=3\n");
  const IndexEntry last = entryAt(bytes, 512 + 16 * 31);
  EXPECT_EQ(last.format(), 5);
  EXPECT_EQ(last.nlines(), 1023);
  EXPECT_EQ(last.pru(), Pru{1048575});
  EXPECT_EQ(last.lineKey(), 16);
  EXPECT_EQ(wordAt(bytes, 512 + 16 * 31), CdcWord{5} << 57 | CdcWord{1023} << 40);
  // Entry 1: format 1, nlines 1, pru 1, key 0.
  EXPECT_EQ(wordAt(bytes, 512 + 16), CdcWord{1} << 57 | CdcWord{1} << 40);
  EXPECT_EQ(wordAt(bytes, 512 + 16 + 8), CdcWord{1} << 40);
  // The subindex at PRU 100 lies at byte 512 * 99, without any correction.
  EXPECT_EQ(wordAt(bytes, 512 * 99 + 16 * 95), CdcWord{1} << 57 | CdcWord{37} << 40);
  EXPECT_EQ(wordAt(bytes, 512 * 99 + 16 * 95 + 8), CdcWord{7} << 40 | CdcWord{8} << 20);
  EXPECT_EQ(wordAt(bytes, 512 * 99 + 8), CdcWord{3} << 40 | CdcWord{2} << 20);
  EXPECT_EQ(bytes.size(), 512u * 99 + 16 * 96);
}

TEST(BuildWorkfile, TextBlocksLieTwoWordsEarlierForEachWholeSixteen) {
  // A block starts at 512 * (pru - 1) - 16 * (pru / 16), with the division rounded down. For PRU
  // 16 that is 7680 - 16 = 7664, for PRU 48 it is 24064 - 48 = 24016. The pairs 15 and 16, and 31
  // and 32, stand on both sides of a step.
  const struct {
    int pru;
    std::size_t offset;
  } cases[] = {{1, 0}, {15, 7168}, {16, 7664}, {17, 8176}, {31, 15344}, {32, 15840}, {48, 24016}};
  for (const auto& c : cases) {
    const std::string bytes = build("block " + std::to_string(c.pru) + "\nline seq=7 \"A\"\n");
    SCOPED_TRACE(c.pru);
    EXPECT_EQ(wordAt(bytes, c.offset), 4u);  // word 0: the limit after one record of 2 words
    EXPECT_EQ(wordAt(bytes, c.offset + 16), header(2, 7, 0));
    EXPECT_EQ(wordAt(bytes, c.offset + 24), codesWord({001}));
    // The block's four words take 32 bytes. For PRU 1 they end at byte 32, and the minimum length
    // of 1024 decides instead.
    EXPECT_EQ(bytes.size(), std::max<std::size_t>(1024, c.offset + 32));
  }
}

TEST(BuildWorkfile, RecordHeaderFieldsAndTextWords) {
  const std::string bytes = build(
      "block 6\n"
      "line seq=1048575 frac=1048575 skip57 \"ABCDEFGHIJK\"\n"
      "line skip53 codes 01 2 77\n"
      "line\n"
      "line len=5 \"X\"\n"
      "line len=0 frac=0o10\n"
      "line \"\"\n");
  const std::size_t block = 2560;
  // Records follow each other from word 2 without gaps. Eleven letters need two text words, so the
  // first header has length 3 and the next record starts at word 5.
  EXPECT_EQ(wordAt(bytes, block + kWordBytes * 2), CdcWord{1} << 57 | header(3, 1048575, 1048575));
  EXPECT_EQ(wordAt(bytes, block + kWordBytes * 3), codesWord({1, 2, 3, 4, 5, 6, 7, 010, 011, 012}));
  EXPECT_EQ(wordAt(bytes, block + kWordBytes * 4), codesWord({013}));
  // Codes after the codes keyword are octal and go into the word as given, with no shift or blank
  // handling: 01, 2 and 77 become positions 0 to 2.
  EXPECT_EQ(wordAt(bytes, block + kWordBytes * 5), CdcWord{1} << 53 | header(2, 0, 0));
  EXPECT_EQ(wordAt(bytes, block + kWordBytes * 6), codesWord({001, 002, 077}));
  EXPECT_EQ(wordAt(bytes, block + kWordBytes * 7), header(1, 0, 0));
  // len= changes the field only: one text word is written, the next record follows it.
  EXPECT_EQ(wordAt(bytes, block + kWordBytes * 8), header(5, 0, 0));
  EXPECT_EQ(wordAt(bytes, block + kWordBytes * 9), codesWord({030}));
  // A length of 0 still takes up its header word here, so the next record is at word 11.
  EXPECT_EQ(wordAt(bytes, block + kWordBytes * 10), header(0, 0, 8));
  // An empty text gives no text word, just as a line without any text does.
  EXPECT_EQ(wordAt(bytes, block + kWordBytes * 11), header(1, 0, 0));
  EXPECT_EQ(wordAt(bytes, block), 12u);  // the word after the last record
  EXPECT_EQ(bytes.size(), block + kWordBytes * 12);
}

TEST(BuildWorkfile, WordLimits) {
  // The limit fills the low 32 bits in two's complement and the high half stays 0: -1 is
  // 0xFFFFFFFF, not a word of all ones. A limit that is given stands whatever the records need,
  // even 0 with three records in the block; without one, it is 2 + 3 * 2 = 8.
  const struct {
    const char* block;
    CdcWord word0;
  } cases[] = {
      {"block 6 limit=-1", 0x00000000FFFFFFFFu},
      {"block 6 limit=-2147483648", 0x0000000080000000u},
      {"block 6 limit=2147483647", 0x000000007FFFFFFFu},
      {"block 6 limit=0", 0},
      {"block 6 limit=0o1777", 01777},
      {"block 6", 8},  // three records of 2 words from word 2
  };
  for (const auto& c : cases) {
    const std::string bytes =
        build(std::string(c.block) + "\nline \"A\"\nline \"B\"\nline \"C\"\n");
    EXPECT_EQ(wordAt(bytes, 2560), c.word0) << c.block;
  }
  // A block without records ends them at word 2.
  EXPECT_EQ(wordAt(build("block 6\n"), 2560), 2u);
}

TEST(BuildWorkfile, BlockNamedAgainGoesOnAfterItsRecords) {
  const std::string bytes =
      build("block 6\nline seq=1 \"A\"\nblock 7 limit=9\nline seq=5\nblock 6\nline seq=2 \"B\"\n");
  // The first record takes words 2 and 3, so the one added later starts at word 4 and the limit
  // moves on to 6. Block 7 in between keeps its given 9, although its one record ends at word 3.
  EXPECT_EQ(wordAt(bytes, 2560 + 8 * 2), header(2, 1, 0));
  EXPECT_EQ(wordAt(bytes, 2560 + 8 * 4), header(2, 2, 0));
  EXPECT_EQ(wordAt(bytes, 2560 + 8 * 5), codesWord({002}));
  EXPECT_EQ(wordAt(bytes, 2560), 6u);
  EXPECT_EQ(wordAt(bytes, 3072), 9u);  // block 7
  EXPECT_EQ(wordAt(bytes, 3072 + 16), header(1, 5, 0));
}

// Word 64 of block 6 is word 0 of block 7: whichever statement comes later
// gives the word, a block's limit standing where the block statement stands.
TEST(BuildWorkfile, OverlappingBlocksLaterStatementGivesTheWord) {
  std::string toWord64 = "block 6\n";
  for (int word = 2; word < 64; ++word) {
    toWord64 += "line seq=1\n";
  }
  toWord64 += "line seq=99\n";
  const std::string blockFirst = build("block 7\n" + toWord64);
  EXPECT_EQ(wordAt(blockFirst, 3072), header(1, 99, 0));
  EXPECT_EQ(wordAt(blockFirst, 2560), 65u);
  const std::string blockLast = build(toWord64 + "block 7\n");
  EXPECT_EQ(wordAt(blockLast, 3072), 2u);
  EXPECT_EQ(wordAt(build(toWord64 + "block 7\nword 1 0 5\nblockword 7 0 3\nblock 7\n"), 3072), 3u);
  // A record of block 6 over word 1 of block 7 first, then entry 0 of a
  // subindex at PRU 7 over its word 0: the entry stands, as it does where
  // block 7 is never named.
  const std::string entryLast = "line seq=100\nsubindex 7\nentry 0 pru=9 key=1 nlines=5\n";
  const std::uint64_t entryWord = wordAt(build(toWord64 + entryLast), 3072);
  EXPECT_NE(entryWord, 2u);
  EXPECT_EQ(wordAt(build(toWord64 + "block 7\nblock 6\n" + entryLast), 3072), entryWord);
  // The record over word 1 alone leaves block 7 its limit.
  EXPECT_EQ(wordAt(build(toWord64 + "block 7\nblock 6\nline seq=100\n"), 3072), 2u);
}

TEST(BuildWorkfile, RecordsMayEndExactlyAtWord1023) {
  std::string description = "block 6\n";
  // 620 letters are 62 text words, and with the header 63, the longest a record can be. 2 + 16 *
  // 63 = 1010 is the next free word.
  for (int i = 0; i < 16; ++i) {  // 16 records of 63 words: words 2 to 1009
    description += "line \"" + std::string(620, 'A') + "\"\n";
  }
  description += "line \"" + std::string(130, 'B') + "\"\n";  // 14 words: 1010 to 1023
  const std::string bytes = build(description);
  // The limit is the word after the last record, so a full block has 1024, one more than its
  // highest word number.
  EXPECT_EQ(wordAt(bytes, 2560), 1024u);
  EXPECT_EQ(wordAt(bytes, 2560 + 8 * 1010), header(14, 0, 0));
  EXPECT_EQ(bytes.size(), 2560u + 8192);
  EXPECT_EQ(buildError(description + "line\n"), "line 19: records of block 6 run past word 1023");
}

TEST(BuildWorkfile, RawWordsAreWrittenLastAndOverride) {
  // The numbers after word are a PRU, a word counted from its start, and an octal value; blockword
  // counts from the start of the text block instead. The count may run past its PRU: word 64 of
  // PRU 2 is byte 512 + 512 = 1024. Block 16 starts at 7664, so word 63 of PRU 15, byte 7168 + 504
  // = 7672, is its word 1.
  const std::string bytes = build(
      "word 1 0 1777777777777777777777\n"  // all 64 bits, before the magic line
      "magic\n"
      "blockword 16 2 5\n"
      "block 16\nline seq=3 \"A\"\n"
      "word 2 64 123\n"  // word 64 of PRU 2 is word 0 of PRU 3
      "word 15 63 7\n"   // word 1 of block 16
      "blockword 6 1023 1\n");
  EXPECT_EQ(wordAt(bytes, 0), ~CdcWord{0});
  // Of 22 octal digits, the bits above 63 are dropped.
  EXPECT_EQ(wordAt(build("word 1 0 7777777777777777777777\n"), 0), ~CdcWord{0});
  // The leading 3 sets bits 63 and 64; bit 63 stays and bit 64 is dropped.
  EXPECT_EQ(wordAt(build("word 1 0 3000000000000000000001\n"), 0), CdcWord{1} << 63 | 1);
  // The blockword line stands before the block and its record, yet its value is the one in the
  // file.
  EXPECT_EQ(wordAt(bytes, 7664 + 16), 5u);  // replaces the record's header word
  EXPECT_EQ(wordAt(bytes, 7664 + 24), codesWord({001}));
  EXPECT_EQ(wordAt(bytes, 1024), 0123u);
  EXPECT_EQ(wordAt(bytes, 7664 + 8), 7u);
  EXPECT_EQ(wordAt(bytes, 2560 + 8 * 1023), 1u);
  // Word 1023 of block 6 is the last one written and stretches the file to the block's full 1024
  // words.
  EXPECT_EQ(bytes.size(), 2560u + 8192);
}

TEST(BuildWorkfile, FileLength) {
  // Without a size line the file reaches to its last word but has at least 1024 bytes. A size line
  // sets the length exactly, below that minimum too, and the last one given counts.
  const struct {
    const char* description;
    std::size_t size;
  } cases[] = {
      {"", 1024},
      {"# only a comment\n\n   \n", 1024},
      {"magic\n", 1024},
      {"size 0\nmagic\n", 0},
      {"word 3 0 1\n", 1032},
      {"word 3 0 1\nsize 1030\n", 1030},
      {"size 5000\n", 5000},
      {"size 7\nsize 9\n", 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(build(c.description).size(), c.size) << c.description;
  }
  // A size beyond the content is filled with zero bytes.
  EXPECT_EQ(build("size 5000\n"), std::string(5000, '\0'));
  const std::string cut = build("magic\nsize 5\n");
  EXPECT_EQ(cut, std::string("\x1D\x56\x58\x0F\x03", 5));
  const std::string longer = build("word 3 0 1\nsize 1030\n");
  // The cut may fall inside a word: 6 of its 8 bytes are left, the least significant first. The
  // explicit length is needed because the string holds NUL bytes.
  EXPECT_EQ(longer.substr(1024), std::string("\x01\0\0\0\0\0", 6));
}

TEST(BuildWorkfile, CommentsBlanksEscapesAndLineEnds) {
  const std::string bytes = build(
      "  block\t6   # the block\r\n"
      "line seq=0o12 \"A # B\" # a comment after the text\r\n"
      "line \"\\\\\\\"\\x41\\x7f\\t\"\n"
      "line codes 1 02 # three codes\n");
  // The escaped 0o12 is 10, and the # inside the quotes is text, code 060, while the one after
  // them starts a comment. The tab and the carriage return at the line's end count as blanks.
  EXPECT_EQ(wordAt(bytes, 2560 + 16), header(2, 10, 0));
  EXPECT_EQ(wordAt(bytes, 2560 + 24), codesWord({001, 055, 060, 055, 002}));
  // Each escape gives one character. The whole text fits into the single word at word 5, as the
  // next record's text at word 7 confirms.
  EXPECT_EQ(decoded({wordAt(bytes, 2560 + 40)}), "\\\"A\x7F\t");
  EXPECT_EQ(wordAt(bytes, 2560 + 56), codesWord({001, 002}));
  // A comment may follow the closing quote without a blank.
  EXPECT_EQ(build("block 6\nline \"ABC\"# note\n"), build("block 6\nline \"ABC\"\n"));
}

// The warnings that only the whole description gives (an entry after the end
// of a list) are not given where a line is a mistake: only the warnings of
// the lines before it.
TEST(BuildWorkfile, AMistakeEndsTheWarnings) {
  std::string bytes;
  std::string error;
  std::vector<std::string> warnings;
  EXPECT_FALSE(
      buildWorkfile("magic\nmaster 0 pru=3 key=1\nmaster 1 pru=0 key=2\n"
                    "master 3 pru=9 key=3\nmagix\n",
                    bytes, error, &warnings));
  // The fifth line is the mistake, and its message comes back in error, apart from the warnings.
  EXPECT_EQ(error, "line 5: unknown keyword 'magix'");
  EXPECT_EQ(warnings, std::vector<std::string>{"line 3: warning: pru=0 names no PRU (they are "
                                               "numbered from 1): the lister reads nothing there"});
}

// The parts that statements put, the header PRU (magic), the master index
// (master), a subindex (subindex P) and a text block (block P), warn once a
// pair where they share bytes, at the later statement, naming the line of
// the first statement of the earlier part; the file is built all the same.
TEST(BuildWorkfile, WarnsOncePairOfPartsThatShareBytes) {
  const struct {
    std::string description;
    std::vector<std::string> warnings;
  } cases[] = {
      {"magic\nmaster 0 pru=1 key=1\nsubindex 1\n",
       {"line 3: warning: the subindex at PRU 1 shares bytes with the header PRU (line 1)",
        "line 3: warning: the subindex at PRU 1 shares bytes with the master index (line 2)"}},
      // Without magic the header PRU is no part.
      {"block 1\nmaster 0 pru=3 key=1\n",
       {"line 2: warning: the master index shares bytes with the text block at PRU 1 (line 1)"}},
      {"block 1\nmagic\n",
       {"line 2: warning: the header PRU shares bytes with the text block at PRU 1 (line 1)"}},
      {"block 6\nline seq=1 \"A\"\nsubindex 9\nentry 1 pru=6 key=1\n",
       {"line 3: warning: the subindex at PRU 9 shares bytes with the text block at PRU 6 (line "
        "1)"}},
      {"subindex 7\nblock 6\n",
       {"line 2: warning: the text block at PRU 6 shares bytes with the subindex at PRU 7 (line "
        "1)"}},
      {"subindex 3\nsubindex 5\nsubindex 6\n",
       {"line 2: warning: the subindex at PRU 5 shares bytes with the subindex at PRU 3 (line "
        "1)",
        "line 3: warning: the subindex at PRU 6 shares bytes with the subindex at PRU 5 (line "
        "2)"}},
      // Block 25 begins 16 bytes before PRU 25, in the last two words of
      // block 9; block 8 ends before it.
      {"block 9\nblock 25\nblock 8\n",
       {"line 2: warning: the text block at PRU 25 shares bytes with the text block at PRU 9 "
        "(line 1)",
        "line 3: warning: the text block at PRU 8 shares bytes with the text block at PRU 9 "
        "(line 1)"}},
      // The earlier parts in the order of their statements.
      {"subindex 3\nmagic\nmaster 0 pru=3 key=1\nblock 1\n",
       {"line 4: warning: the text block at PRU 1 shares bytes with the subindex at PRU 3 (line "
        "1)",
        "line 4: warning: the text block at PRU 1 shares bytes with the header PRU (line 2)",
        "line 4: warning: the text block at PRU 1 shares bytes with the master index (line 3)"}},
      // A pair once, whichever of its parts is named again; a part named
      // again is the part of its first statement.
      {"block 6\nsubindex 9\nblock 6\nline\nsubindex 9\nentry 1 pru=6 key=1\nblock 6\n",
       {"line 2: warning: the subindex at PRU 9 shares bytes with the text block at PRU 6 (line "
        "1)"}},
      {"block 6\nline\nblock 6\nsubindex 10\n",
       {"line 4: warning: the subindex at PRU 10 shares bytes with the text block at PRU 6 "
        "(line 1)"}},
      {"magic\nmagic\nmaster 0 pru=3 key=1\nmaster 1 pru=9 key=2\nsubindex 3\nsubindex 3\n"
       "block 6\nblock 6 limit=9\n",
       {}},
      // Among the warnings of the lines, in their order.
      {"block 6\nsubindex 9\nentry 0 pru=6 key=1\n",
       {"line 2: warning: the subindex at PRU 9 shares bytes with the text block at PRU 6 (line "
        "1)",
        "line 3: warning: subindex entry 0 is never listed: the lister reads entries from 1"}},
      // Parts side by side share no byte: the header PRU, the master
      // index, the subindex at PRU 3 to 5, block 6, the subindex at PRU 22
      // to 24, block 26 (which begins 16 bytes before PRU 26).
      {"magic\nmaster 0 pru=3 key=1\nsubindex 3\nentry 1 pru=6 key=1\nblock 6\nline\n"
       "subindex 22\nblock 26\n",
       {}},
      // Raw words and entries are no parts.
      {"magic\nword 2 0 1\nblockword 1 5 7\nsubindex 3\nentry 1 pru=1 key=1\nword 3 0 1\n", {}},
  };
  for (const auto& c : cases) {
    std::string bytes;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(buildWorkfile(c.description, bytes, error, &warnings)) << error;
    EXPECT_EQ(warnings, c.warnings) << c.description;
    EXPECT_EQ(bytes, build(c.description)) << c.description;
  }
}

TEST(BuildWorkfile, ErrorsNameTheLine) {
  // Line numbers count from 1 and include blank lines and comments. Some limits are joint ones:
  // 621 letters need 63 text words where the length field, 63 at most, also counts the header.
  // Word 134217728 is in range by itself, but from PRU 1048575 it lies past 1073741824 bytes.
  // Unlike pru= in an entry, seq= and frac= are not masked: too wide a value is a mistake.
  const struct {
    std::string description;
    std::string error;
  } cases[] = {
      {"magic\nmagix\n", "line 2: unknown keyword 'magix'"},
      {"\"line\"\n", "line 1: unknown keyword \"line\""},
      {"magic now\n", "line 1: unexpected 'now'"},
      {"master 32 pru=3 key=1\n", "line 1: master entry 32 out of range 0-31"},
      {"master -1 pru=3 key=1\n", "line 1: bad number '-1' for master entry"},
      {"master 0 pru=3\n", "line 1: master needs key="},
      {"master\n", "line 1: master needs an entry number"},
      {"master 0 pru=3 key=1 pru=4\n", "line 1: pru= given twice"},
      {"master 0 pru=3 key=1 size=4\n", "line 1: unexpected 'size=4'"},
      {"master 0 pru=x3 key=1\n", "line 1: bad number 'x3' for pru="},
      {"master 0 pru=0o8 key=1\n", "line 1: bad number '0o8' for pru="},
      {"\n# nothing yet\nentry 1 pru=6 key=1\n", "line 3: entry before any subindex"},
      {"subindex 3\nentry 96 pru=6 key=1\n", "line 2: subindex entry 96 out of range 0-95"},
      {"subindex 0\n", "line 1: PRU 0 out of range 1-1048575"},
      {"subindex\n", "line 1: subindex needs 1 argument"},
      {"line \"A\"\n", "line 1: line before any block"},
      {"block 1048576\n", "line 1: PRU 1048576 out of range 1-1048575"},
      {"block 6 limit=2147483648\n",
       "line 1: limit= 2147483648 out of range -2147483648-2147483647"},
      {"block 6 lim=2\n", "line 1: unexpected 'lim=2'"},
      {"block 6 limit=2 x\n", "line 1: unexpected 'x'"},
      {"block 6\nline \"A\\qB\"\n", "line 2: bad escape \\q"},
      {"block 6\nline \"\\x4\"\n", "line 2: bad escape \\x: two hexadecimal digits must follow"},
      {"block 6\nline \"A\\x00\"\n", "line 2: NUL cannot be encoded"},
      {"block 6\nline \"\xC3\xA9\"\n", "line 2: character 0xC3 cannot be encoded"},
      {"block 6\nline \"open\n", "line 2: text without its closing quote"},
      {"block 6\nline \"A\"B\n", "line 2: a blank must follow the closing quote"},
      {"block 6\nline \"A\" \"B\"\n", "line 2: unexpected \"B\""},
      {"block 6\nline HELLO\n", "line 2: unexpected 'HELLO'"},
      {"block 6\nline seq=1048576\n", "line 2: seq= 1048576 out of range 0-1048575"},
      {"block 6\nline frac=-1\n", "line 2: bad number '-1' for frac="},
      {"block 6\nline len=64\n", "line 2: len= 64 out of range 0-63"},
      {"block 6\nline seq=1 seq=2\n", "line 2: seq= given twice"},
      {"block 6\nline codes 01 100\n", "line 2: bad code '100': octal 00-77 expected"},
      {"block 6\nline codes 8\n", "line 2: bad code '8': octal 00-77 expected"},
      {"block 6\nline \"" + std::string(621, 'A') + "\"\n",
       "line 2: text needs 63 words, a record holds at most 62"},
      {"word 1 0 18\n", "line 1: bad word '18': at most 22 octal digits expected"},
      {"word 1 0 " + std::string(23, '1') + "\n",
       "line 1: bad word '" + std::string(23, '1') + "': at most 22 octal digits expected"},
      {"word 1 0\n", "line 1: word needs 3 arguments"},
      {"blockword 6 1024 1\n", "line 1: word 1024 out of range 0-1023"},
      {"word 1048575 134217728 1\n", "line 1: word lies past the largest file, 1073741824 bytes"},
      {"word 1 134217729 1\n", "line 1: word 134217729 out of range 0-134217728"},
      {"size -1\n", "line 1: bad number '-1' for size"},
      {"size 1073741825\n", "line 1: size 1073741825 out of range 0-1073741824"},
  };
  for (const auto& c : cases) {
    // The full message is compared, so its wording, the quoted token and the range are all held
    // here; changing any of them means changing this table.
    EXPECT_EQ(buildError(c.description), c.error);
  }
}

}  // namespace
}  // namespace qebpl::description
