// The vector decoder against the one-code-at-a-time loop: the same text for
// every text it takes, and every text of shifts 0 and 1 without escapes taken.
// The serial loop is the independent side, itself held to literal texts by
// line_text_test.cpp; the builder's wordsOfCodes only packs random codes.
#include "format/line_text_avx2.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "format/line_text.h"
#include "format/text_encoder.h"

namespace qebpl {
namespace {

constexpr char kUnwritten = '\x5A';
constexpr std::size_t kRoom = kMaxTextChars + 64;

// Which codes a random text is made of.
enum class Mix {
  plain,         // characters of shifts 0 and 1 and the shift codes 70, 71
  withShiftTwo,  // also 72 and the characters of shift 2
  withEscapes,   // also blank escapes (00 and a count)
  anyCode,       // every code 00 to 77
};

// `words` words of codes of the mix; the last word ends in 00 codes at
// random, as the last word of a record does.
std::vector<CdcWord> randomText(std::mt19937_64& random, Mix mix, int words) {
  std::uniform_int_distribution<int> anyCode(0, kCodes - 1);
  int shift = 0;
  const auto plainCode = [&] {
    for (;;) {
      const int code = anyCode(random);
      if (code >= kShift0 && code <= kShift2) {
        if (code != kShift2 || mix != Mix::plain) {
          shift = code - kShift0;
          return code;
        }
        continue;
      }
      if (code != kBlankEscape &&
          textChars[static_cast<std::size_t>(shift)][static_cast<std::size_t>(code)] != '\0') {
        return code;
      }
    }
  };
  std::vector<std::uint8_t> codes;
  while (codes.size() < static_cast<std::size_t>(words) * kWordChars) {
    if (mix == Mix::anyCode) {
      codes.push_back(static_cast<std::uint8_t>(anyCode(random)));
    } else if (mix == Mix::withEscapes && anyCode(random) < 4) {
      codes.push_back(kBlankEscape);
      codes.push_back(static_cast<std::uint8_t>(anyCode(random)));
    } else {
      codes.push_back(static_cast<std::uint8_t>(plainCode()));
    }
  }
  codes.resize(static_cast<std::size_t>(words) * kWordChars);
  if (words > 0) {
    const int trailing = std::uniform_int_distribution<int>(0, kWordChars - 1)(random);
    std::fill(codes.end() - trailing, codes.end(), kBlankEscape);
  }
  return wordsOfCodes(codes);
}

std::string serialText(const std::vector<CdcWord>& words) {
  std::string out(kRoom, '\0');
  out.resize(decodeTextSerial(words.data(), static_cast<int>(words.size()), out.data()));
  return out;
}

// The vector decoder's text, or nothing when it does not take the text.
// Checks that it writes no more than a byte a code and 8 more, as it promises.
std::optional<std::string> vectorText(const std::vector<CdcWord>& words, int readable) {
  std::string out(kRoom, kUnwritten);
  std::size_t size = 0;
  const int count = static_cast<int>(words.size());
  const bool taken = decodeTextAvx2(words.data(), count, readable, out.data(), size);
  const std::size_t limit = std::size_t{kWordChars} * words.size() + 8;
  EXPECT_EQ(out.find_first_not_of(kUnwritten, limit), std::string::npos) << "wrote past the limit";
  if (!taken) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

#if defined(__x86_64__) || defined(__i386__)
// The decoder's own reading of the processor's features says what the
// compiler's does.
TEST(VectorDecoderDispatch, KnowsAvx2AsTheCompilerDoes) {
  __builtin_cpu_init();
  EXPECT_EQ(haveAvx2(), __builtin_cpu_supports("avx2") != 0);
}
#endif

class VectorDecoder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveAvx2()) {
      GTEST_SKIP() << "the processor has no AVX2";
    }
  }
};

TEST_F(VectorDecoder, TakesEveryPlainTextAndAgrees) {
  std::mt19937_64 random(1);
  for (int words = 0; words <= kMaxTextWords; ++words) {
    for (int round = 0; round < 40; ++round) {
      const std::vector<CdcWord> text = randomText(random, Mix::plain, words);
      const std::optional<std::string> decoded = vectorText(text, words);
      ASSERT_TRUE(decoded.has_value()) << words << " words, round " << round;
      EXPECT_EQ(*decoded, serialText(text)) << words << " words, round " << round;
    }
  }
}

TEST_F(VectorDecoder, AgreesWheneverItTakesAText) {
  std::mt19937_64 random(2);
  for (const Mix mix : {Mix::withShiftTwo, Mix::withEscapes, Mix::anyCode}) {
    for (int round = 0; round < 3000; ++round) {
      const int words = static_cast<int>(random() % 8);
      const std::vector<CdcWord> text = randomText(random, mix, words);
      if (const std::optional<std::string> decoded = vectorText(text, words)) {
        EXPECT_EQ(*decoded, serialText(text))
            << "mix " << static_cast<int>(mix) << ", round " << round;
      }
    }
  }
}

TEST_F(VectorDecoder, LeavesTextsWithEscapesShiftTwoOrNul) {
  const auto word = [](std::initializer_list<std::uint8_t> codes) {
    return wordsOfCodes(codes).front();
  };
  const std::vector<std::vector<CdcWord>> left = {
      {word({001, 000, 004, 002})},          // a blank escape
      {word({001, 000, 000, 002})},          // an escape of no blanks
      {word({072, 015, 070, 001})},          // a character of shift 2
      {word({071, 001, 073, 002})},          // a NUL entry of shift 1
      {word({001, 002}), word({000, 003})},  // an escape at the start of a word
      {word({001, 002, 003, 004, 005, 006, 007, 010, 011, 000}), word({003})},
  };
  for (const std::vector<CdcWord>& text : left) {
    EXPECT_FALSE(vectorText(text, static_cast<int>(text.size())).has_value()) << serialText(text);
  }
}

TEST_F(VectorDecoder, WordsAfterTheTextDoNotMatter) {
  // The text is read in whole groups of codes; what follows it in the block,
  // shift codes, escapes or anything, must change nothing.
  std::mt19937_64 random(3);
  for (int round = 0; round < 500; ++round) {
    const int words = static_cast<int>(random() % (kMaxTextWords + 1));
    std::vector<CdcWord> block = randomText(random, Mix::plain, words);
    const std::string expected = serialText(block);
    const std::vector<CdcWord> after = randomText(random, Mix::anyCode, 8);
    block.insert(block.end(), after.begin(), after.end());
    std::string out(kRoom, kUnwritten);
    std::size_t size = 0;
    ASSERT_TRUE(decodeTextAvx2(block.data(), words, words + 8, out.data(), size)) << round;
    out.resize(size);
    EXPECT_EQ(out, expected) << round;
  }
}

TEST(TextDecoder, DecodeTextIsTheSerialLoopForEveryMix) {
  std::mt19937_64 random(4);
  for (const Mix mix : {Mix::plain, Mix::withShiftTwo, Mix::withEscapes, Mix::anyCode}) {
    for (int round = 0; round < 500; ++round) {
      const int words = static_cast<int>(random() % (kMaxTextWords + 1));
      const std::vector<CdcWord> text = randomText(random, mix, words);
      std::string out(kRoom, '\0');
      out.resize(decodeText(text.data(), words, out.data()));
      EXPECT_EQ(out, serialText(text)) << "mix " << static_cast<int>(mix) << ", round " << round;
    }
  }
}

}  // namespace
}  // namespace qebpl
