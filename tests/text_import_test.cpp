// The import of a text into a workfile (mkworkfile -text): the rules for
// lines and numbers, every mistake, the layout, and generated texts of every
// byte, of lines at the record's limit and of many blocks.
#include "language/text_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fuzz/text_pair.h"
#include "format/layout.h"
#include "format/line_text.h"
#include "language/build_workfile.h"
#include "language/description_reader.h"
#include "language/workfile_image.h"

namespace {

using qebpl::SeqType;
using qebpl::description::importText;
using qebpl::description::WorkfileImage;

struct Imported {
  bool made = false;
  std::string bytes;
  std::string error;
  std::vector<std::string> warnings;
};

Imported import(const std::string& text, SeqType style) {
  Imported result;
  WorkfileImage image;
  result.made = importText(text, style, image, result.error, &result.warnings);
  if (result.made) {
    result.bytes = image.bytes();
  }
  return result;
}

// Imports `text`, which must be made, and expects the workfile sound and
// listed in `style` as the text.
std::string importSound(const std::string& text, SeqType style) {
  const Imported imported = import(text, style);
  EXPECT_TRUE(imported.made) << imported.error;
  EXPECT_EQ(qebpl::text_pair::damage(imported.bytes), "");
  EXPECT_EQ(qebpl::text_pair::listing(imported.bytes, style),
            qebpl::text_pair::expectedListing(text, style));
  return imported.bytes;
}

// The one-line layout of LayoutOfOneLine, for the quoted `text` at 10.
std::string oneLineDescription(const std::string& text) {
  return "magic\nmaster 0 pru=3 key=10 nlines=1\nsubindex 3\nentry 1 pru=6 key=10 nlines=1\n"
         "block 6\nline seq=10 \"" +
         text + "\"\nsize 10752\n";
}

struct Listed {
  const char* name;
  SeqType style;
  std::string text;
  SeqType listedIn;
  std::string listing;
};

TEST(TextImport, LinesAndNumbers) {
  const std::vector<Listed> cases = {
      {"Numbers", SeqType::normal, "10=A\n15=B\n", SeqType::normal, "10=A\n15=B\n"},
      {"LeadingZeros", SeqType::normal, "010.50=x\n", SeqType::full, "000010.500000=x\n"},
      {"Millionths", SeqType::full, "5.000001=b\n5.05=a\n", SeqType::full,
       "000005.000001=b\n000005.050000=a\n"},
      {"SevenDigitsAsWritten", SeqType::normal, "1.1000000=a\n1.1048575=b\n", SeqType::full,
       "000001.1000000=a\n000001.1048575=b\n"},
      {"Largest", SeqType::full, "0=a\n1048575.1048575=b\n", SeqType::normal,
       "0=a\n1048575.1048575=b\n"},
      {"FullReadInNormal", SeqType::normal, "000123.050000=x\n", SeqType::normal, "123.05=x\n"},
      {"LastLineWithoutNewline", SeqType::normal, "10=a\n20=b", SeqType::normal, "10=a\n20=b\n"},
      {"EqualsInText", SeqType::normal, "10==a=\n", SeqType::off, "=a=\n"},
      {"EmptyTexts", SeqType::normal, "10=\n20=\n", SeqType::normal, "10=\n20=\n"},
      {"OffNumbersByTens", SeqType::off, "a\n\n10=b\n", SeqType::normal, "10=a\n20=\n30=10=b\n"},
      {"NoLines", SeqType::off, "", SeqType::normal, ""},
      {"CarriageReturnKept", SeqType::off, "a\r\nb\r\n", SeqType::off, "a\r\nb\r\n"},
      {"NumbersKeptAsTextWhenOff", SeqType::off, "10=a\n20=b\n", SeqType::normal,
       "10=10=a\n20=20=b\n"},
      // 62 words of ten capitals; small letters take a shift code first, so
      // 200 of them take 21 words.
      {"CapitalsFillARecord", SeqType::normal, "10=" + std::string(620, 'A') + "\n", SeqType::off,
       std::string(620, 'A') + "\n"},
      {"SmallLettersNeedAShiftCode", SeqType::normal, "10=" + std::string(619, 'a') + "\n",
       SeqType::off, std::string(619, 'a') + "\n"},
      {"TwoHundredSmallLetters", SeqType::off, std::string(200, 'a') + "\n", SeqType::off,
       std::string(200, 'a') + "\n"},
  };
  for (const Listed& c : cases) {
    SCOPED_TRACE(c.name);
    const Imported imported = import(c.text, c.style);
    ASSERT_TRUE(imported.made) << imported.error;
    EXPECT_EQ(qebpl::text_pair::listing(imported.bytes, c.listedIn), c.listing);
    EXPECT_EQ(qebpl::text_pair::damage(imported.bytes), "");
  }
}

// `count` lines "PREFIXn=a", numbered from 1, each ending in `end`.
std::string numbered(int count, const std::string& prefix = "", const std::string& end = "\n") {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    text.append(prefix).append(std::to_string(n)).append("=a").append(end);
  }
  return text;
}

struct Warned {
  const char* name;
  SeqType style;
  std::string text;
  std::vector<std::string> warnings;
};

TEST(TextImport, WarningsOfWhatTheTextHolds) {
  const std::string numbers =
      "1: warning: the lines begin with line numbers and '=': -s normal or -s full takes them "
      "as numbers";
  const auto returns = [](const std::string& lines) {
    return "warning: " + lines +
           " in a carriage return, which is kept as a character (CR LF line ends?)";
  };
  const std::vector<Warned> cases = {
      {"OneCarriageReturn", SeqType::normal, "10=a\n20=b\r\n30=c\n", {returns("1 line ends")}},
      {"TwelveCarriageReturns", SeqType::off, numbered(12, "x", "\r\n"), {returns("12 lines end")}},
      {"CarriageReturnOfTheLastLineWithoutLf",
       SeqType::full,
       "1=a\n2=\r",
       {returns("1 line ends")}},
      {"CarriageReturnInsideALine", SeqType::off, "a\rb\n\r\r\n", {returns("1 line ends")}},
      {"NoCarriageReturn", SeqType::normal, "10=a\n", {}},
      {"TenLinesNumbered", SeqType::off, numbered(10), {numbers}},
      {"FewerLinesAllNumbered", SeqType::off, numbered(3), {numbers}},
      {"OneLineNumbered", SeqType::off, "0=", {numbers}},
      {"OnlyTheFirstTenLookedAt", SeqType::off, numbered(10) + "plain\n", {numbers}},
      {"TheTenthNotNumbered", SeqType::off, numbered(9) + "plain\n" + numbered(5), {}},
      {"TheFirstNotNumbered", SeqType::off, "plain\n" + numbered(9), {}},
      {"EmptyLineNotNumbered", SeqType::off, numbered(4) + "\n", {}},
      {"FullStyleNumbers", SeqType::off, "000010.050000=a\n000020.000000=\n", {numbers}},
      // Numbers that the other styles read, whether or not they rise.
      {"NumbersThatFall", SeqType::off, "20=a\n10=b\n", {numbers}},
      {"NumberOutOfRange", SeqType::off, "1=a\n1048576=b\n", {}},
      {"BlankBeforeTheNumber", SeqType::off, "1=a\n 2=b\n", {}},
      {"NoEquals", SeqType::off, "10 a\n", {}},
      {"EmptyText", SeqType::off, "", {}},
      {"NumbersWhereTheStyleTakesThem", SeqType::normal, numbered(10, "1"), {}},
      {"BothInTheirOrder",
       SeqType::off,
       numbered(12, "", "\r\n"),
       {numbers, returns("12 lines end")}},
  };
  for (const Warned& c : cases) {
    SCOPED_TRACE(c.name);
    const Imported imported = import(c.text, c.style);
    ASSERT_TRUE(imported.made) << imported.error;
    EXPECT_EQ(imported.warnings, c.warnings);
    // Made all the same: listed as the text.
    EXPECT_EQ(qebpl::text_pair::listing(imported.bytes, c.style),
              qebpl::text_pair::expectedListing(c.text, c.style));
  }
  // A text refused at a line: the warning of its first ten lines, none of
  // the whole text.
  const Imported refused = import(numbered(10, "", "\r\n") + "\x80\n", SeqType::off);
  EXPECT_FALSE(refused.made);
  EXPECT_EQ(refused.warnings, std::vector<std::string>{numbers});
  EXPECT_TRUE(import(numbered(9) + "\x80\n", SeqType::off).warnings.empty());
}

struct Mistake {
  const char* name;
  SeqType style;
  std::string text;
  std::string error;
};

TEST(TextImport, Mistakes) {
  const std::string noNumber =
      ": a sequence number and '=' expected (-s off takes lines without them)";
  const std::vector<Mistake> cases = {
      {"HighByte", SeqType::off, "ab\n\x80",
       "2: column 1: byte 0x80 cannot be encoded: a line holds the bytes 01-7F"},
      {"Nul", SeqType::normal, std::string("10=a\0b", 6),
       "1: column 5: byte 0x00 cannot be encoded: a line holds the bytes 01-7F"},
      {"NoNumber", SeqType::normal, "10=a\nb\n", "2: column 1" + noNumber},
      {"NoEquals", SeqType::full, "10 a\n", "1: column 3" + noNumber},
      {"NoFractionDigits", SeqType::normal, "10.=a\n", "1: column 4" + noNumber},
      {"Sign", SeqType::normal, "-1=a\n", "1: column 1" + noNumber},
      {"IntegerTooLarge", SeqType::normal, "1048576=a\n",
       "1: sequence number 1048576 is out of range (at most 1048575.1048575)"},
      {"SevenDigitsTooLarge", SeqType::full, "1.1048576=a\n",
       "1: sequence number 1.1048576 is out of range (at most 1048575.1048575)"},
      {"EightDigits", SeqType::normal, "1.00000001=a\n",
       "1: sequence number 1.00000001 is out of range (at most 1048575.1048575)"},
      {"Falls", SeqType::normal, "10=a\n20.5=b\n15=c\n",
       "3: sequence number 15 does not rise above 20.5, the number of line 2"},
      {"Repeats", SeqType::full, "000010.000000=a\n10=b\n",
       "2: sequence number 10 does not rise above 000010.000000, the number of line 1"},
      {"LineTooLong", SeqType::normal, "10=" + std::string(621, 'A') + "\n",
       "1: the line needs 63 words (621 characters after the number), a record holds at most 62"},
      {"SmallLettersTooLong", SeqType::normal, "10=a\n20=" + std::string(620, 'a') + "\n",
       "2: the line needs 63 words (620 characters after the number), a record holds at most 62"},
      // 200 small letters, each after a capital: two shift codes a pair.
      {"CaseChangesTooLong", SeqType::full,
       "1=" +
           [] {
             std::string pairs;
             for (int n = 0; n < 200; ++n) {
               pairs += "aA";
             }
             return pairs;
           }() +
           "\n",
       "1: the line needs 80 words (400 characters after the number), a record holds at most 62"},
      {"WholeLineTooLongWhenOff", SeqType::off, std::string(621, 'A') + "\r",
       "1: the line needs 63 words (622 characters after the number), a record holds at most 62"},
  };
  for (const Mistake& c : cases) {
    SCOPED_TRACE(c.name);
    const Imported imported = import(c.text, c.style);
    EXPECT_FALSE(imported.made);
    EXPECT_EQ(imported.error, c.error);
  }
}

// One line makes the smallest layout: the master index names the subindex
// at PRU 3, whose entry 1 names the block 6, and the file ends with it.
TEST(TextImport, LayoutOfOneLine) {
  std::string expected;
  std::string error;
  ASSERT_TRUE(qebpl::description::buildWorkfile(R"(magic
master 0 pru=3 key=10 nlines=1
subindex 3
entry 1 pru=6 key=10 nlines=1
block 6
line seq=10 "HELLO"
size 10752
)",
                                                expected, error))
      << error;
  EXPECT_EQ(import("10=HELLO\n", SeqType::normal).bytes, expected);
  // A first line numbered 0 has the key 1: a key of 0 ends a list.
  const std::string zero = import("0=A\n", SeqType::normal).bytes;
  const auto entry =
      qebpl::indexEntry(reinterpret_cast<const qebpl::CdcWord*>(zero.data() + 512), 0);
  EXPECT_EQ(entry.lineKey(), 1);
  // No line: the header PRU and the master index alone.
  EXPECT_EQ(import("", SeqType::off).bytes.size(), 1024U);
}

// Every byte 01-7F but LF, in one line and one line each, in every style.
TEST(TextImport, EveryByte) {
  std::string all;
  std::string each;
  for (int byte = 1; byte <= 0x7F; ++byte) {
    if (byte != '\n') {
      all += static_cast<char>(byte);
      each += std::to_string(byte) + "=" + static_cast<char>(byte) + "\n";
    }
  }
  importSound(all + "\n" + all + all + "\n", SeqType::off);
  importSound("1=" + all + "\n2=" + all + all, SeqType::normal);
  importSound(each, SeqType::full);
}

// Texts around the most a record holds, 62 text words, and mixed texts of
// every shift: the import takes a line exactly when a description's line
// "..." statement is built, and encodes it into the same words.
TEST(TextImport, RecordLimitAsTheLineStatement) {
  std::vector<std::string> units = {"A", "aB", " ", "  x", "%a", "a_{", "a b  c   "};
  std::uint32_t state = 12345;
  std::string mixed;  // pseudo-random characters of every shift, blanks often
  for (int n = 0; n < 4000; ++n) {
    state = state * 1103515245U + 12345U;
    const auto pick = static_cast<char>(state >> 16 & 0x7F);
    mixed +=
        (pick == '\n' || pick == '\0' || pick == '"' || pick == '\\' || pick % 5 == 0) ? ' ' : pick;
  }
  for (std::size_t at = 0; at + 40 < mixed.size(); at += 40) {
    units.push_back(mixed.substr(at, 40));
  }
  for (const std::string& unit : units) {
    for (std::size_t count = 1; count<700; count += unit.size()> 10 ? 37 : 1) {
      std::string text;
      while (text.size() < count) {
        text += unit;
      }
      std::string statementBytes;
      std::string statementError;
      const bool statement = qebpl::description::buildWorkfile(oneLineDescription(text),
                                                               statementBytes, statementError);
      const Imported imported = import("10=" + text + "\n", SeqType::normal);
      ASSERT_EQ(imported.made, statement) << unit << " x " << count;
      if (statement) {
        EXPECT_EQ(imported.bytes, statementBytes) << unit << " x " << count;
      } else {
        // The statement's count of words, in the import's message.
        const std::string needs = "text needs ";
        const std::size_t from = statementError.find(needs) + needs.size();
        ASSERT_GE(from, needs.size()) << statementError;
        const std::string words =
            statementError.substr(from, statementError.find(' ', from) - from);
        EXPECT_EQ(imported.error, "1: the line needs " + words + " words (" +
                                      std::to_string(text.size()) +
                                      " characters after the number), a record holds at most 62");
      }
    }
  }
}

// Lines of `words` words each (a header and text words of ten capitals),
// numbered from 1.
std::string linesOf(int count, int words) {
  std::string text;
  const std::string line(static_cast<std::size_t>(10 * (words - 1)), 'Q');
  for (int n = 1; n <= count; ++n) {
    text += std::to_string(n) + "=" + line + "\n";
  }
  return text;
}

// Records of 63 words: 16 to a block, so that blocks named 16 PRUs apart
// meet; several hundred blocks, in many subindexes, sound and listed.
TEST(TextImport, ManyBlocks) {
  const std::string bytes = importSound(linesOf(16 * 400 + 5, 63), SeqType::normal);
  const auto* master = reinterpret_cast<const qebpl::CdcWord*>(bytes.data() + 512);
  // 401 blocks: five subindexes of 95 and one of the rest.
  int subindexes = 0;
  while (subindexes < qebpl::kMasterEntries &&
         qebpl::indexEntry(master, subindexes).lineKey() != 0) {
    ++subindexes;
  }
  EXPECT_EQ(subindexes, 5);
  EXPECT_EQ(qebpl::indexEntry(master, 0).nlines(), 1023);  // 95 * 16 lines, held
  EXPECT_EQ(qebpl::indexEntry(master, 4).nlines(), 20 * 16 + 5);
  EXPECT_EQ(qebpl::indexEntry(master, 1).lineKey(), 95 * 16 + 1);
}

// The most blocks an index names, 32 * 95, and one more.
TEST(TextImport, LastBlockAnIndexNames) {
  const int perBlock = 16;
  const std::string most = importSound(linesOf(3040 * perBlock, 63), SeqType::normal);
  EXPECT_GT(most.size(), std::size_t{3040} * 8192);
  const Imported past = import(linesOf(3040 * perBlock + 1, 63), SeqType::normal);
  EXPECT_FALSE(past.made);
  EXPECT_EQ(past.error, std::to_string(3040 * perBlock + 1) +
                            ": more than 3040 text blocks needed, the most an index names");
}

// -s off numbers 10, 20, ... up to 1048570: 104857 lines and no more.
TEST(TextImport, OffNumbersReachTheirLast) {
  const Imported most = import(std::string(104857, '\n'), SeqType::off);
  ASSERT_TRUE(most.made) << most.error;
  const std::string listed = qebpl::text_pair::listing(most.bytes, SeqType::normal);
  EXPECT_TRUE(listed.ends_with("1048560=\n1048570=\n"));
  EXPECT_EQ(qebpl::text_pair::damage(most.bytes), "");
  const Imported past = import(std::string(104858, '\n'), SeqType::off);
  EXPECT_FALSE(past.made);
  EXPECT_EQ(past.error,
            "104858: more than 104857 lines: -s off numbers them 10, 20, ... to 1048570");
}

// 1,022 empty lines, a record of one word each from word 2, fill one block
// up to its word 1023; one more line takes a second block.
TEST(TextImport, ABlockIsFilledUpToItsLastWord) {
  const std::string full = importSound(std::string(1022, '\n'), SeqType::off);
  EXPECT_EQ(full.size(), 10752U);  // the opening, the subindex at PRU 3 and block 6
  EXPECT_GT(importSound(std::string(1023, '\n'), SeqType::off).size(), full.size());
}

}  // namespace
