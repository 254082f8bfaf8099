#include "format/text_encoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "format/text_codes.h"

namespace qebpl {

namespace {

constexpr int kShifts = static_cast<int>(textChars.size());
constexpr std::uint8_t kNoCode = 0xFF;

// For each shift, the code of each ASCII character in it, or kNoCode. The
// escape and the shift codes are never characters; where a shift has a
// character twice, the lower code is taken.
constexpr std::array<std::array<std::uint8_t, 128>, kShifts> kCodeOf = [] {
  std::array<std::array<std::uint8_t, 128>, kShifts> codeOf{};
  for (auto& shift : codeOf) {
    shift.fill(kNoCode);
  }
  for (int s = 0; s < kShifts; ++s) {
    for (int code = kCodes - 1; code > kBlankEscape; --code) {
      const auto c = static_cast<unsigned char>(
          textChars[static_cast<std::size_t>(s)][static_cast<std::size_t>(code)]);
      if ((code < kShift0 || code > kShift2) && c != 0 && c < 128) {
        codeOf[static_cast<std::size_t>(s)][c] = static_cast<std::uint8_t>(code);
      }
    }
  }
  return codeOf;
}();

// Every character 01 to 7F is in at least one shift.
static_assert([] {
  for (std::size_t c = 0x01; c < 128; ++c) {
    bool found = false;
    for (const auto& shift : kCodeOf) {
      found = found || shift[c] != kNoCode;
    }
    if (!found) {
      return false;
    }
  }
  return true;
}());

// What encodeText writes for a character in each shift, but for a blank that
// another follows: its code, after the code of the first shift that has it
// where the current one does not (`count` 1 or 2 of first and second), and
// the shift after it; for a single blank its code, or an escape of one blank
// in a shift without it; nothing for a character that canEncode refuses.
struct Step {
  std::uint8_t first;
  std::uint8_t second;
  std::uint8_t count;
  std::uint8_t shift;
  std::uint16_t codes;  // the `count` codes, the last in the low 6 bits
};

constexpr std::array<std::array<Step, 256>, kShifts> kSteps = [] {
  std::array<std::array<Step, 256>, kShifts> steps{};
  for (int s = 0; s < kShifts; ++s) {
    for (std::size_t c = 0; c < 256; ++c) {
      Step& step = steps[static_cast<std::size_t>(s)][c];
      step = {0, 0, 0, static_cast<std::uint8_t>(s), 0};
      if (c == 0 || c >= 128) {
        continue;
      }
      if (c == ' ' && kCodeOf[static_cast<std::size_t>(s)][c] == kNoCode) {
        // A single blank where the shift has none: an escape of one blank.
        step = {static_cast<std::uint8_t>(kBlankEscape), 1, 2, static_cast<std::uint8_t>(s),
                static_cast<std::uint16_t>(kBlankEscape << kCodeBits | 1)};
        continue;
      }
      const std::uint8_t here = kCodeOf[static_cast<std::size_t>(s)][c];
      if (here != kNoCode) {
        step = {here, here, 1, static_cast<std::uint8_t>(s), here};
        continue;
      }
      int t = 0;
      while (kCodeOf[static_cast<std::size_t>(t)][c] == kNoCode) {
        ++t;
      }
      const std::uint8_t there = kCodeOf[static_cast<std::size_t>(t)][c];
      step = {static_cast<std::uint8_t>(kShift0 + t), there, 2, static_cast<std::uint8_t>(t),
              static_cast<std::uint16_t>((kShift0 + t) << kCodeBits | there)};
    }
  }
  return steps;
}();

// Packs codes, as encodeText makes them, ten to a word, position 0
// leftmost, and hands each word to `put` as soon as it is full; stops at the
// first word that `put` refuses (returns false).
template <class Put>
class CodePacker {
 public:
  explicit CodePacker(Put put) : put_(put) {}

  // One code: the most frequent step, kept small to be inlined.
  [[gnu::always_inline]] bool addOne(std::uint32_t code) {
    word_ = word_ << kCodeBits | code;
    if (++held_ < kWordChars) {
      return true;
    }
    held_ = 0;
    return put_(std::exchange(word_, 0));
  }

  // `count` (0 to 2) codes, the low 6 bits of `codes` the last.
  [[gnu::always_inline]] bool add(std::uint32_t codes, int count) {
    if (held_ + count < kWordChars) {
      word_ = word_ << (kCodeBits * count) | codes;
      held_ += count;
      return true;
    }
    // The word is full: with the first code where two fill it past its end.
    const int over = held_ + count - kWordChars;
    const CdcWord word = word_ << (kCodeBits * (count - over)) | codes >> (kCodeBits * over);
    word_ = codes & ((std::uint32_t{1} << (kCodeBits * over)) - 1);
    held_ = over;
    return put_(word);
  }

  bool blankRun(std::size_t run) {
    while (run > 0) {
      const std::size_t count = run < static_cast<std::size_t>(kMaxBlankRun)
                                    ? run
                                    : static_cast<std::size_t>(kMaxBlankRun);
      if (!add(static_cast<std::uint32_t>(kBlankEscape << kCodeBits | count), 2)) {
        return false;
      }
      run -= count;
    }
    return true;
  }

  // After the last code: the last word filled up with code 00.
  bool complete() {
    while (held_ > 0) {
      if (!add(0, 1)) {
        return false;
      }
    }
    return true;
  }

 private:
  Put put_;
  CdcWord word_ = 0;  // the codes of the word being packed, the last lowest
  int held_ = 0;      // how many
};

}  // namespace

bool canEncodeAll(std::string_view text) {
  // Eight characters at a time: a byte above 7F has its top bit set, and
  // (x - 0x01...) & ~x sets the top bit of the lowest byte that is zero.
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + sizeof(std::uint64_t) <= text.size(); i += sizeof(std::uint64_t)) {
    std::uint64_t x = 0;
    std::memcpy(&x, text.data() + i, sizeof x);
    if (((x | ((x - kOnes) & ~x)) & kTops) != 0) {
      return false;
    }
  }
  for (; i < text.size(); ++i) {
    if (!canEncode(text[i])) {
      return false;
    }
  }
  return true;
}

std::vector<std::uint8_t> encodeText(std::string_view ascii) {
  std::vector<std::uint8_t> codes;
  appendEncodedText(ascii, codes);
  return codes;
}

namespace {

// The length of the run of two or more blanks that begins at the blank at
// `i`, which the encoder writes as blank escapes; 0 where none begins.
std::size_t blankRunAt(std::string_view ascii, std::size_t i) {
  if (i + 1 >= ascii.size() || ascii[i + 1] != ' ') {
    return 0;
  }
  std::size_t run = 2;
  while (i + run < ascii.size() && ascii[i + run] == ' ') {
    ++run;
  }
  return run;
}

}  // namespace

void appendEncodedText(std::string_view ascii, std::vector<std::uint8_t>& codes) {
  // No character takes more than two codes: a shift code and its own, or an
  // escape and its count for a run of blanks. Each step writes two and keeps
  // those it takes.
  const std::size_t first = codes.size();
  codes.resize(first + 2 * ascii.size());
  std::uint8_t* out = codes.data() + first;
  int shift = 0;
  std::size_t i = 0;
  while (i < ascii.size()) {
    const char c = ascii[i];
    if (std::size_t run = c == ' ' ? blankRunAt(ascii, i) : 0; run > 0) {
      i += run;
      while (run > 0) {
        const std::size_t count = run < static_cast<std::size_t>(kMaxBlankRun)
                                      ? run
                                      : static_cast<std::size_t>(kMaxBlankRun);
        *out++ = static_cast<std::uint8_t>(kBlankEscape);
        *out++ = static_cast<std::uint8_t>(count);
        run -= count;
      }
      continue;
    }
    ++i;
    const Step& step = kSteps[static_cast<std::size_t>(shift)][static_cast<unsigned char>(c)];
    out[0] = step.first;
    out[1] = step.second;
    out += step.count;
    shift = step.shift;
  }
  codes.resize(static_cast<std::size_t>(out - codes.data()));
}

namespace {

// The choices of appendEncodedText, each step's codes handed to `packer`;
// false once it refuses a word.
template <class Packer>
bool packText(std::string_view ascii, Packer& packer) {
  int shift = 0;
  std::size_t i = 0;
  while (i < ascii.size()) {
    const char c = ascii[i];
    const Step& step = kSteps[static_cast<std::size_t>(shift)][static_cast<unsigned char>(c)];
    // The most frequent case in one test: a character of the shift in force
    // (which leaves it, so the next step is looked up without waiting for
    // this one) that is no blank followed by another.
    const char next = i + 1 < ascii.size() ? ascii[i + 1] : '\0';
    if ((step.count == 1) & !((c == ' ') & (next == ' '))) {
      ++i;
      if (!packer.addOne(step.codes)) {
        return false;
      }
      continue;
    }
    if (const std::size_t run = c == ' ' ? blankRunAt(ascii, i) : 0; run > 0) {
      i += run;
      if (!packer.blankRun(run)) {
        return false;
      }
      continue;
    }
    ++i;
    if (!packer.add(step.codes, step.count)) {
      return false;
    }
    shift = step.shift;
  }
  return packer.complete();
}

}  // namespace

bool encodesTo(std::string_view ascii, std::span<const CdcWord> words) {
  if (!canEncodeAll(ascii)) {
    return false;
  }
  std::size_t at = 0;  // the words compared so far
  CodePacker match(
      [&](CdcWord word) { return at < words.size() && (words[at++] & kWordBitsMask) == word; });
  return packText(ascii, match) && at == words.size();
}

void appendTextWords(std::string_view ascii, std::vector<CdcWord>& words) {
  CodePacker pack([&](CdcWord word) {
    words.push_back(word);
    return true;
  });
  packText(ascii, pack);
}

std::vector<CdcWord> wordsOfCodes(std::span<const std::uint8_t> codes) {
  std::vector<CdcWord> words((codes.size() + kWordChars - 1) / kWordChars);
  for (std::size_t w = 0; w < words.size(); ++w) {
    for (std::size_t i = w * kWordChars; i < (w + 1) * kWordChars; ++i) {
      const CdcWord code = i < codes.size() ? codes[i] & (kCodes - 1u) : 0;
      words[w] = words[w] << kCodeBits | code;  // position 0 ends leftmost
    }
  }
  return words;
}

}  // namespace qebpl
