#include "format/cdc_word.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "format/layout.h"

namespace qebpl {
namespace {

// The magic word as the file stores it, least significant byte first.
CdcWord wordFromFileBytes(const unsigned char (&bytes)[8]) {
  CdcWord word;
  std::memcpy(&word, bytes, sizeof word);
  wordsFromFileOrder(&word, 1);
  return word;
}

std::string text(CdcWord word, int first, int count) {
  char buffer[16];
  wordText(word, first, count, buffer);
  return buffer;
}

TEST(CdcWord, MagicWordFromFileBytes) {
  const CdcWord word = wordFromFileBytes({0x1D, 0x56, 0x58, 0x0F, 0x03, 0x09, 0x45, 0x04});
  const int expected[kWordChars] = {021, 005, 002, 020, 014, 017, 026, 005, 030, 035};
  for (int k = 0; k < kWordChars; ++k) {
    EXPECT_EQ(wordChar(word, k), expected[k]) << "position " << k;
  }
  EXPECT_EQ(text(word, 0, 10), "QEBPLOVEX2");
}

TEST(CdcWord, BitsAboveFiftyNineTakeNoPart) {
  const CdcWord plain = wordFromFileBytes({0x1D, 0x56, 0x58, 0x0F, 0x03, 0x09, 0x45, 0x04});
  const CdcWord high = wordFromFileBytes({0x1D, 0x56, 0x58, 0x0F, 0x03, 0x09, 0x45, 0xF4});
  EXPECT_NE(plain, high);
  EXPECT_EQ(text(high, 0, 10), "QEBPLOVEX2");
  const int fields[][2] = {{59, 20}, {39, 20}, {19, 20}, {49, 10},
                           {59, 3},  {45, 6},  {57, 1},  {53, 1}};
  for (const auto& f : fields) {
    EXPECT_EQ(wordField(high, f[0], f[1]), wordField(plain, f[0], f[1])) << "top " << f[0];
  }

  const CdcWord onlyHigh = CdcWord{0xF} << 60;
  for (const auto& f : fields) {
    EXPECT_EQ(wordField(onlyHigh, f[0], f[1]), 0) << "top " << f[0];
  }
  EXPECT_EQ(text(onlyHigh, 0, 10), "          ");
}

TEST(CdcWord, AllBitsSet) {
  const CdcWord word = ~CdcWord{0};
  EXPECT_EQ(wordField(word, 59, 20), 1048575);
  EXPECT_EQ(wordField(word, 39, 20), 1048575);
  EXPECT_EQ(wordField(word, 19, 20), 1048575);
  EXPECT_EQ(wordField(word, 49, 10), 1023);
  EXPECT_EQ(wordField(word, 59, 3), 7);
  EXPECT_EQ(wordField(word, 45, 6), 63);
  EXPECT_EQ(wordField(word, 57, 1), 1);
  EXPECT_EQ(wordField(word, 53, 1), 1);
  EXPECT_EQ(text(word, 0, 10), ";;;;;;;;;;");
}

TEST(CdcWord, FieldAndCharacterAgree) {
  const CdcWord word = 0123456701234567012ULL;
  for (int k = 0; k < kWordChars; ++k) {
    EXPECT_EQ(wordField(word, 59 - 6 * k, 6), wordChar(word, k)) << "position " << k;
  }
}

TEST(CdcWord, WordOneIsAnAAtTheRight) {
  EXPECT_EQ(text(1, 0, 10), "         A");
}

TEST(CdcWord, TextOfPartsAndEmptyText) {
  const CdcWord magic = wordFromFileBytes({0x1D, 0x56, 0x58, 0x0F, 0x03, 0x09, 0x45, 0x04});
  EXPECT_EQ(text(magic, 3, 4), "PLOV");
  char buffer[4] = {'x', 'x', 'x', 'x'};
  wordText(magic, 0, 0, buffer);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], 'x');
}

TEST(CdcWord, HeaderCharsSpecialEntries) {
  EXPECT_EQ(headerChars[074], '\r');
  EXPECT_EQ(headerChars[000], ' ');
  EXPECT_EQ(headerChars[055], ' ');
  EXPECT_EQ(headerChars[060], '?');
  EXPECT_EQ(headerChars[071], '?');
  for (const char c : headerChars) {
    EXPECT_NE(c, '\0');
  }
}

TEST(CdcWord, CodesWritesTenBytesOnly) {
  // Codes 01 to 12 (octal) at positions 0 to 9: two octal digits a position.
  const CdcWord word = 001020304050607101112ULL;
  std::uint8_t codes[12];
  std::memset(codes, 0xAA, sizeof codes);
  wordCodes(word, codes);
  const std::uint8_t expected[kWordChars] = {001, 002, 003, 004, 005, 006, 007, 010, 011, 012};
  for (int k = 0; k < kWordChars; ++k) {
    EXPECT_EQ(codes[k], expected[k]) << "position " << k;
  }
  EXPECT_EQ(codes[10], 0xAA);
  EXPECT_EQ(codes[11], 0xAA);
}

TEST(Layout, BlockAndPruPositions) {
  struct Case {
    int pru;
    int pruOffset;
    int blockOffset;
  };
  const Case cases[] = {
      {1, 0, 0},          {6, 2560, 2560},  {15, 7168, 7168},
      {16, 7680, 7664},   {17, 8192, 8176}, {32, 15872, 15840},
      {48, 24064, 24016}, {0, -512, -512},  {1048575, 536869888, 536869888 - 16 * 65535},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pruOffset(c.pru), c.pruOffset) << "pru " << c.pru;
    EXPECT_EQ(textBlockOffset(c.pru), c.blockOffset) << "pru " << c.pru;
  }
}

}  // namespace
}  // namespace qebpl
