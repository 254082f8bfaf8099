// CDC words and their fields. The file bytes, codes and field values that
// the cases expect are literal data, the independent side.
#include "format/cdc_word.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "format/layout.h"
#include "format/walk.h"

namespace qebpl {
namespace {

// The magic word as the file stores it, least significant byte first.
CdcWord wordFromFileBytes(const unsigned char (&bytes)[8]) {
  CdcWord word;
  std::memcpy(&word, bytes, sizeof word);
  // The copy leaves the bytes in file order; this puts them in the host's, so 0x1D ends up as the
  // low byte.
  wordsFromFileOrder(&word, 1);
  return word;
}

// The codes from position `first` through headerChars, as a dump shows them.
std::string text(CdcWord word, int first, int count) {
  std::string shown;
  for (int k = first; k < first + count; ++k) {
    shown += headerChars[static_cast<std::size_t>(wordChar(word, k))];
  }
  return shown;
}

TEST(CdcWord, MagicWordFromFileBytes) {
  const CdcWord word = wordFromFileBytes({0x1D, 0x56, 0x58, 0x0F, 0x03, 0x09, 0x45, 0x04});
  // Octal, two digits a code. The low six bits of 0x1D are 035, the code at position 9, which
  // shows as 2.
  const int expected[kWordChars] = {021, 005, 002, 020, 014, 017, 026, 005, 030, 035};
  for (int k = 0; k < kWordChars; ++k) {
    EXPECT_EQ(wordChar(word, k), expected[k]) << "position " << k;
  }
  EXPECT_EQ(text(word, 0, kWordChars), "QEBPLOVEX2");
  EXPECT_EQ(word, magicWord());
  EXPECT_TRUE(holdsMagicWord(word));
  // Flipping bit 0 turns the last code from 035 into 034, so a single wrong bit must fail the
  // check.
  EXPECT_FALSE(holdsMagicWord(word ^ 1));
}

// Every field of an index entry and of a record's header word.
constexpr WordField kFields[] = {kFormatField,     kNlinesField, kPruField,
                                 kLineKeyField,    kSkip57Field, kSkip53Field,
                                 kLineLengthField, kSeqIntField, kSeqFracField};

TEST(CdcWord, BitsAboveFiftyNineTakeNoPart) {
  const CdcWord plain = wordFromFileBytes({0x1D, 0x56, 0x58, 0x0F, 0x03, 0x09, 0x45, 0x04});
  // 0xF4 in place of 0x04 sets bits 60 to 63 and leaves bits 56 to 59 alone, so the words differ
  // only above the sixty bits that codes and fields use.
  const CdcWord high = wordFromFileBytes({0x1D, 0x56, 0x58, 0x0F, 0x03, 0x09, 0x45, 0xF4});
  EXPECT_NE(plain, high);
  EXPECT_EQ(text(high, 0, kWordChars), "QEBPLOVEX2");
  EXPECT_TRUE(holdsMagicWord(high));
  for (const WordField f : kFields) {
    EXPECT_EQ(fieldOf(high, f), fieldOf(plain, f)) << "top " << f.top;
  }

  // Only the unused bits are set now: each field must read 0 and each code 00, a blank.
  const CdcWord onlyHigh = ~kWordBitsMask;
  for (const WordField f : kFields) {
    EXPECT_EQ(fieldOf(onlyHigh, f), 0) << "top " << f.top;
  }
  EXPECT_EQ(text(onlyHigh, 0, kWordChars), "          ");
}

TEST(CdcWord, AllBitsSet) {
  // A field of n set bits reads 2^n - 1, so each value gives a width: 1048575 means 20 bits, 1023
  // ten, 63 six and 7 three.
  const CdcWord word = ~CdcWord{0};
  EXPECT_EQ(fieldOf(word, kPruField), 1048575);
  EXPECT_EQ(fieldOf(word, kLineKeyField), 1048575);
  EXPECT_EQ(fieldOf(word, kSeqIntField), 1048575);
  EXPECT_EQ(fieldOf(word, kSeqFracField), 1048575);
  EXPECT_EQ(fieldOf(word, kNlinesField), 1023);
  EXPECT_EQ(fieldOf(word, kFormatField), 7);
  EXPECT_EQ(fieldOf(word, kLineLengthField), 63);
  EXPECT_EQ(fieldOf(word, kSkip57Field), 1);
  EXPECT_EQ(fieldOf(word, kSkip53Field), 1);
  EXPECT_EQ(text(word, 0, kWordChars), ";;;;;;;;;;");
}

TEST(CdcWord, FieldsLieWhereTheirNamesSay) {
  // The lowest bit of each field, as literal data; the bit below it is not
  // read. With AllBitsSet, which gives each field's width, this places it.
  struct Case {
    WordField field;
    CdcWord lowestBit;
  };
  // Fields can share bits: kNlinesField, kPruField and kLineLengthField all start at bit 40 and
  // differ only in width.
  const Case cases[] = {
      {kFormatField, CdcWord{1} << 57},     {kNlinesField, CdcWord{1} << 40},
      {kPruField, CdcWord{1} << 40},        {kLineKeyField, CdcWord{1} << 20},
      {kSkip57Field, CdcWord{1} << 57},     {kSkip53Field, CdcWord{1} << 53},
      {kLineLengthField, CdcWord{1} << 40}, {kSeqIntField, CdcWord{1} << 20},
      {kSeqFracField, CdcWord{1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fieldOf(c.lowestBit, c.field), 1) << "top " << c.field.top;
    // For kSeqFracField, which starts at bit 0, the shift leaves a zero word, so there this check
    // cannot fail on position.
    EXPECT_EQ(fieldOf(c.lowestBit >> 1, c.field), 0) << "top " << c.field.top;
    EXPECT_EQ(withField(0, c.field, 1), c.lowestBit) << "top " << c.field.top;
  }
}

TEST(CdcWord, FieldAndCharacterAgree) {
  // The eighteen octal digits fill positions 1 to 9 and leave position 0 at zero. At position 9
  // the shift is 0, so the field has top bit 5 and width 6, and both reads give 012.
  const CdcWord word = 0123456701234567012ULL;
  for (int k = 0; k < kWordChars; ++k) {
    EXPECT_EQ(wordField(word, charShift(k) + kCodeBits - 1, kCodeBits), wordChar(word, k))
        << "position " << k;
  }
}

TEST(CdcWord, WithCharPutsOneCodeInPlace) {
  // Position 0 is bits 59..54, position 9 bits 5..0.
  EXPECT_EQ(withChar(0, 0, 077), CdcWord{077} << 54);
  EXPECT_EQ(withChar(0, 9, 001), CdcWord{1});
  // Starting from all ones shows that the old code is cleared first. Position 4 begins at bit 54 -
  // 4 * 6 = 30.
  EXPECT_EQ(withChar(~CdcWord{0}, 4, 0), ~(CdcWord{077} << 30));
  EXPECT_EQ(withChar(0, 3, 0177), CdcWord{077} << 36);  // only the low 6 bits
}

TEST(CdcWord, WordOneIsAnAAtTheRight) {
  EXPECT_EQ(text(1, 0, kWordChars), "         A");
}

TEST(CdcWord, TextOfParts) {
  const CdcWord magic = wordFromFileBytes({0x1D, 0x56, 0x58, 0x0F, 0x03, 0x09, 0x45, 0x04});
  EXPECT_EQ(text(magic, 3, 4), "PLOV");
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

TEST(CdcWord, CodesLieTwoOctalDigitsAPosition) {
  // Codes 01 to 12 (octal) at positions 0 to 9.
  const CdcWord word = 001020304050607101112ULL;
  const std::int32_t expected[kWordChars] = {001, 002, 003, 004, 005, 006, 007, 010, 011, 012};
  for (int k = 0; k < kWordChars; ++k) {
    EXPECT_EQ(wordChar(word, k), expected[k]) << "position " << k;
  }
}

TEST(Layout, BlockAndPruPositions) {
  struct Case {
    int pru;
    int pruOffset;
    int blockOffset;
  };
  // PRUs count from 1 and take 512 bytes: PRU 6 starts at 5 * 512 = 2560. A text block starts 16
  // bytes earlier for each full 16 in its PRU number: 32 gives 15872 - 2 * 16 = 15840. PRU 0
  // yields -512, not an error.
  const Case cases[] = {
      {1, 0, 0},          {6, 2560, 2560},  {15, 7168, 7168},
      {16, 7680, 7664},   {17, 8192, 8176}, {32, 15872, 15840},
      {48, 24064, 24016}, {0, -512, -512},  {1048575, 536869888, 536869888 - 16 * 65535},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pruOffset(Pru{c.pru}).bytes, c.pruOffset) << "pru " << c.pru;
    EXPECT_EQ(textBlockOffset(Pru{c.pru}).bytes, c.blockOffset) << "pru " << c.pru;
  }
}

}  // namespace
}  // namespace qebpl
