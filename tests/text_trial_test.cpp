// The describer's trial of a record's text: encodesTo(text, words) says what
// wordsOfCodes(encodeText(text)) == words says, and canEncodeAll what
// canEncode says of every character. Both are held against those functions
// on texts of every kind of code and on random words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "format/line_text.h"
#include "format/text_encoder.h"

namespace qebpl {
namespace {

std::vector<CdcWord> wordsOf(const std::string& text) {
  return wordsOfCodes(encodeText(text));
}

// What the trial must say: the text encodes to exactly these words.
bool reference(const std::string& text, std::vector<CdcWord> words) {
  if (!std::all_of(text.begin(), text.end(), canEncode)) {
    return false;
  }
  for (CdcWord& word : words) {
    word &= kWordBitsMask;
  }
  return wordsOf(text) == words;
}

std::string decodedText(const std::vector<CdcWord>& words) {
  std::string text(words.size() * kMaxWordTextChars + kMaxBlankRun + 1, '\0');
  text.resize(decodeTextSerial(words.data(), static_cast<int>(words.size()), text.data()));
  return text;
}

TEST(EncodesTo, TheWordsOfEveryKindOfText) {
  const std::vector<std::string> texts = {
      "HELLO",
      "Hello, world   OK",
      "a b",
      "A  B",
      "\x01 \x02  \x03",  // single and double blanks in shift 2
      " lead and trail ",
      std::string(63, ' '),
      std::string(64, ' ') + "x",
      std::string(200, ' '),
      "'?<'?<",
      "a_b#c'd{e}f",
      "\t\r\n\x01\x02\x1B\x1F\x7F",
      "exactly ten",  // codes that fill whole words, and one more
      "ABCDEFGHIJ",
      "ABCDEFGHIJK",
      "abcdefghi",  // a shift code and nine letters: one whole word
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE("text: " + text);
    std::vector<CdcWord> words = wordsOf(text);
    EXPECT_TRUE(encodesTo(text, words));
    words.front() |= ~kWordBitsMask;  // bits 63..60 are no part of the codes
    EXPECT_TRUE(encodesTo(text, words));
    words.back() ^= 1;
    EXPECT_FALSE(encodesTo(text, words));
    words.back() ^= 1;
    words.push_back(0);
    EXPECT_FALSE(encodesTo(text, words));
    words.pop_back();
    words.pop_back();
    EXPECT_FALSE(encodesTo(text, words));
  }
  EXPECT_FALSE(encodesTo("", std::vector<CdcWord>{0}));
  EXPECT_TRUE(encodesTo("", {}));
  // A character that canEncode refuses: encodeText leaves it out, the trial
  // refuses the text.
  EXPECT_FALSE(encodesTo(std::string("A\x80"), wordsOf("A")));
  EXPECT_FALSE(encodesTo(std::string("A\0B", 3), wordsOf("AB")));
}

TEST(EncodesTo, AsTheEncoderOnRandomWords) {
  std::mt19937_64 random(1224);
  int agreed = 0;
  for (int n = 0; n < 20000; ++n) {
    std::vector<CdcWord> words(1 + random() % 5);
    if (n % 2 == 0) {
      for (CdcWord& word : words) {
        word = random();  // random codes, bits above 59 too
      }
    } else {
      // The words of a text, one code changed now and then: as often as not
      // the trial must say yes.
      std::string text;
      for (std::uint64_t c = 1 + random() % 40; c > 0; --c) {
        const std::uint64_t kind = random() % 8;
        text += kind == 0 ? ' '
                          : static_cast<char>(kind < 4 ? 'a' + random() % 26 : 1 + random() % 127);
      }
      words = wordsOf(text);
      if (random() % 3 == 0) {
        words[random() % words.size()] ^= CdcWord{1} << (random() % 60);
      }
    }
    const std::string text = decodedText(words);
    const bool expected = reference(text, words);
    ASSERT_EQ(encodesTo(text, words), expected) << "case " << n << ", text: " << text;
    agreed += expected ? 1 : 0;
  }
  EXPECT_GT(agreed, 2000);  // both answers were tried many times
}

TEST(CanEncodeAll, AsCanEncodeOnEveryCharacter) {
  std::mt19937_64 random(60);
  for (int n = 0; n < 5000; ++n) {
    std::string text(random() % 40, 'A');
    for (char& c : text) {
      c = static_cast<char>(1 + random() % 127);
    }
    if (!text.empty() && n % 2 == 0) {  // one byte at the edges of the range
      static constexpr unsigned char kEdges[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
      text[random() % text.size()] = static_cast<char>(kEdges[random() % 5]);
    }
    ASSERT_EQ(canEncodeAll(text), std::all_of(text.begin(), text.end(), canEncode)) << "case " << n;
  }
}

TEST(AppendEncodedText, AppendsTheCodesOfEncodeText) {
  std::vector<std::uint8_t> codes = {077, 001};
  appendEncodedText("a  B\x01 x", codes);
  std::vector<std::uint8_t> expected = {077, 001};
  const std::vector<std::uint8_t> encoded = encodeText("a  B\x01 x");
  expected.insert(expected.end(), encoded.begin(), encoded.end());
  EXPECT_EQ(codes, expected);
}

}  // namespace
}  // namespace qebpl
