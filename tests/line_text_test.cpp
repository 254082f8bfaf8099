// Line records decoded in memory: sequence prefixes, shifts, blank escapes,
// skip flags and the NUL that ends a written line. The expected texts are
// literal data, the independent side; the builder's wordsOfCodes only packs
// the codes of a case into words.
#include "format/line_text.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "format/layout.h"
#include "format/text_encoder.h"

namespace qebpl {
namespace {

// A text word from its ten codes, position 0 first; missing codes are 00.
CdcWord wordOfCodes(std::initializer_list<std::uint8_t> codes) {
  return wordsOfCodes(codes).front();
}

CdcWord headerWord(int length, int seqInt, int seqFrac) {
  CdcWord header = withField(0, kLineLengthField, static_cast<std::uint64_t>(length));
  header = withField(header, kSeqIntField, static_cast<std::uint64_t>(seqInt));
  return withField(header, kSeqFracField, static_cast<std::uint64_t>(seqFrac));
}

std::string prefix(int seqInt, int seqFrac, SeqType seqtype) {
  char buffer[kMaxPrefixChars + 1];
  return {buffer, formatSequence(seqInt, seqFrac, seqtype, buffer)};
}

TEST(SequencePrefix, ThreeStyles) {
  struct Case {
    int seqInt;
    int seqFrac;
    const char* normal;
    const char* full;
  };
  const Case cases[] = {
      {123, 0, "123=", "000123.000000="},
      {5, 500, "5.0005=", "000005.000500="},
      {42, 12, "42.000012=", "000042.000012="},
      {7, 1, "7.000001=", "000007.000001="},
      {0, 0, "0=", "000000.000000="},
      {1048575, 1048575, "1048575.1048575=", "1048575.1048575="},
      {123, 50000, "123.05=", "000123.050000="},
      {9, 100000, "9.1=", "000009.100000="},
      {9, 1000000, "9.1=", "000009.1000000="},
      {1000000, 10, "1000000.00001=", "1000000.000010="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prefix(c.seqInt, c.seqFrac, SeqType::normal), c.normal)
        << c.seqInt << "." << c.seqFrac;
    EXPECT_EQ(prefix(c.seqInt, c.seqFrac, SeqType::full), c.full) << c.seqInt << "." << c.seqFrac;
    EXPECT_EQ(prefix(c.seqInt, c.seqFrac, SeqType::off), "");
  }
}

std::string text(const std::vector<CdcWord>& words) {
  std::string line(kMaxLineBytes, '\0');
  line.resize(decodeText(words.data(), static_cast<int>(words.size()), line.data()));
  return line;
}

TEST(LineText, DecodesShiftsEscapesAndNul) {
  struct Case {
    const char* name;
    std::vector<CdcWord> words;
    std::string text;
  };
  const Case cases[] = {
      {"HelloWorld",
       {wordOfCodes({010, 071, 005, 014, 014, 017, 056, 055, 027, 017}),
        wordOfCodes({022, 014, 004, 000, 003, 070, 017, 013, 000, 000})},
       "Hello, world   OK"},
      {"EscapeCountInNextWord",
       {wordOfCodes({001, 0, 0, 0, 0, 0, 0, 0, 0, 000}), wordOfCodes({004, 002})},
       // 00 00 pairs at positions 1-8 give nothing; 00 at 9 takes 04 from the next word.
       "A    B"},
      {"CountOfShiftCodeLeavesShift",
       {wordOfCodes({071, 001, 000, 070, 001})},
       "a" + std::string(56, ' ') + "a"},
      {"CountOfZeroStartsNoEscape", {wordOfCodes({001, 000, 000, 002})}, "AB"},
      {"OddTrailingZeros", {wordOfCodes({001, 002, 003})}, "ABC"},
      {"ShiftCarriesAcrossWords", {wordOfCodes({071, 001}), wordOfCodes({002})}, "ab"},
      {"ShiftTwoControls", {wordOfCodes({072, 015, 011, 047, 061, 067})}, "\r\t_%\x7F"},
      {"ShiftZeroPunctuationViaShiftOne", {wordOfCodes({071, 060, 061, 062})}, "'?<"},
      {"ShiftZeroSpecials", {wordOfCodes({060, 065, 066, 074, 075, 076, 077})}, "#_!@\\^;"},
      {"NulEntryEndsLine", {wordOfCodes({001, 002, 072, 040, 003})}, "AB"},
      {"NulInShiftOne", {wordOfCodes({071, 001, 073, 002})}, "a"},
      {"LongestBlankRun",
       std::vector<CdcWord>(kMaxTextWords,
                            wordOfCodes({000, 077, 000, 077, 000, 077, 000, 077, 000, 077})),
       std::string(kMaxTextChars, ' ')},
      {"PendingEscapeAtEndDropped", {wordOfCodes({001, 0, 0, 0, 0, 0, 0, 0, 0, 0})}, "A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(c.words), c.text) << c.name;
  }
}

TEST(LineText, EveryAsciiByteIsReachable) {
  std::string seen;
  for (std::size_t shift = 0; shift < textChars.size(); ++shift) {
    for (int code = 1; code < kCodes; ++code) {
      if (code < kShift0 || code > kShift2) {
        seen += textChars[shift][static_cast<std::size_t>(code)];
      }
    }
  }
  for (int c = 1; c < 0x80; ++c) {
    EXPECT_NE(seen.find(static_cast<char>(c)), std::string::npos) << "byte " << c;
  }
}

std::string render(const std::vector<CdcWord>& record, SeqType seqtype, int at = kFirstRecordWord) {
  std::vector<CdcWord> block(kBlockWords, 0);
  std::copy(record.begin(), record.end(), block.begin() + at);
  std::string line(kMaxLineBytes, '\0');
  line.resize(renderLine(block.data(), at, seqtype, line.data()));
  return line;
}

TEST(LineRecord, PrefixAndTextInEachStyle) {
  const std::vector<CdcWord> hello = {
      headerWord(3, 10, 0), wordOfCodes({010, 071, 005, 014, 014, 017, 056, 055, 027, 017}),
      wordOfCodes({022, 014, 004, 000, 003, 070, 017, 013, 000, 000})};
  EXPECT_EQ(render(hello, SeqType::normal), "10=Hello, world   OK\n");
  EXPECT_EQ(render(hello, SeqType::full), "000010.000000=Hello, world   OK\n");
  EXPECT_EQ(render(hello, SeqType::off), "Hello, world   OK\n");
}

TEST(LineRecord, HeaderOnlyAndZeroLength) {
  EXPECT_EQ(render({headerWord(1, 10, 0)}, SeqType::normal), "10=\n");
  EXPECT_EQ(render({headerWord(1, 10, 0)}, SeqType::off), "\n");
  EXPECT_EQ(render({headerWord(0, 10, 0), wordOfCodes({001})}, SeqType::normal), "10=\n");
}

TEST(LineRecord, TextBeyondTheBlockReadsAsZero) {
  // A record on the last word but one claiming the most words has one text
  // word in the block; on the last word, none.
  EXPECT_EQ(render({headerWord(kMaxRecordWords, 1, 0), wordOfCodes({001, 002})}, SeqType::off,
                   kLastBlockWord - 1),
            "AB\n");
  EXPECT_EQ(render({headerWord(kMaxRecordWords, 1, 0)}, SeqType::normal, kLastBlockWord), "1=\n");
}

TEST(LineRecord, SkipFlags) {
  const CdcWord plain = headerWord(2, 1, 0);
  EXPECT_FALSE(isSkipped(plain));
  EXPECT_TRUE(isSkipped(withField(plain, kSkip57Field, 1)));
  EXPECT_TRUE(isSkipped(withField(plain, kSkip53Field, 1)));
  // The bits on either side of each flag are not read.
  CdcWord neighbours = plain;
  for (const WordField flag : {kSkip57Field, kSkip53Field}) {
    neighbours = withField(neighbours, WordField{flag.top + 1, 1}, 1);
    neighbours = withField(neighbours, WordField{flag.top - 1, 1}, 1);
  }
  EXPECT_FALSE(isSkipped(neighbours));
}

// A code without a character is found exactly where the decoder ends the
// written line: of random texts, biased to the codes that change what the
// decoder does, the decoder reads a word of A's put after the text (it adds
// at least nine bytes) just when no such code is found, and says it cut the
// text just when one is.
TEST(CodeWithoutCharacter, FoundJustWhereTheDecoderStops) {
  std::mt19937 random(26);
  constexpr std::uint8_t kTelling[] = {000, 070, 071, 072, 040, 047, 060, 061, 073, 077, 001};
  std::array<char, kMaxTextChars + kMaxWordTextChars + 64> out{};
  int found = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    std::vector<std::uint8_t> codes(1 + random() % 30);
    for (std::uint8_t& code : codes) {
      code = random() % 2 == 0 ? kTelling[random() % std::size(kTelling)]
                               : static_cast<std::uint8_t>(random() % 64);
    }
    std::vector<CdcWord> words = wordsOfCodes(codes);
    const auto count = static_cast<int>(words.size());
    bool cut = false;
    const std::size_t alone = decodeTextSerial(words.data(), count, out.data(), &cut);
    words.push_back(wordOfCodes({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    const std::size_t followed = decodeTextSerial(words.data(), count + 1, out.data());
    const auto missing = firstCodeWithoutCharacter(words.data(), count);
    ASSERT_EQ(missing.has_value(), followed == alone) << trial;
    ASSERT_EQ(missing.has_value(), cut) << trial;
    if (missing) {
      ++found;
      EXPECT_EQ(textChars[static_cast<std::size_t>(missing->shift)]
                         [static_cast<std::size_t>(missing->code)],
                '\0');
      EXPECT_NE(missing->code, kBlankEscape);
    } else {
      EXPECT_GE(followed, alone + 9) << trial;
    }
  }
  EXPECT_GT(found, 1000);  // the texts reach both sides
  EXPECT_LT(found, 19000);
}

TEST(CodeWithoutCharacter, TheFirstOfARecordAndItsShift) {
  const std::vector<CdcWord> words = {wordOfCodes({071, 001, 000, 077, 075, 072, 040})};
  const auto missing = firstCodeWithoutCharacter(words.data(), static_cast<int>(words.size()));
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->code, 075);  // 77 is a count
  EXPECT_EQ(missing->shift, 1);
  const std::vector<CdcWord> none = {wordOfCodes({071, 001, 000, 077, 001})};
  EXPECT_FALSE(firstCodeWithoutCharacter(none.data(), static_cast<int>(none.size())).has_value());
}
}  // namespace
}  // namespace qebpl
