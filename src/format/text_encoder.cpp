#include "format/text_encoder.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "format/text_codes.h"

namespace qebpl {

namespace {

constexpr std::size_t kShifts = textChars.size();
constexpr std::uint8_t kNoCode = 0xFF;

// For each shift, the code of each ASCII character in it, or kNoCode. The
// escape and the shift codes are never characters; where a shift has a
// character twice, the lower code is taken.
constexpr std::array<std::array<std::uint8_t, 128>, kShifts> kCodeOf = [] {
  std::array<std::array<std::uint8_t, 128>, kShifts> codeOf{};
  for (std::size_t s = 0; s < kShifts; ++s) {
    codeOf[s].fill(kNoCode);
    for (int code = kCodes - 1; code > kBlankEscape; --code) {
      const auto c = static_cast<unsigned char>(textChars[s][static_cast<std::size_t>(code)]);
      if ((code < kShift0 || code > kShift2) && c != 0 && c < 128) {
        codeOf[s][c] = static_cast<std::uint8_t>(code);
      }
    }
  }
  return codeOf;
}();

// Every character 01 to 7F is in at least one shift.
static_assert([] {
  for (std::size_t c = 0x01; c < 128; ++c) {
    if (std::none_of(kCodeOf.begin(), kCodeOf.end(),
                     [c](const auto& shift) { return shift[c] != kNoCode; })) {
      return false;
    }
  }
  return true;
}());

// Hands `put` the codes of `ascii`, as encodeText says.
template <class Put>
void encodeCodes(std::string_view ascii, Put put) {
  std::size_t shift = 0;
  std::size_t i = 0;
  while (i < ascii.size()) {
    const auto c = static_cast<unsigned char>(ascii[i]);
    if (c == ' ' && i + 1 < ascii.size() && ascii[i + 1] == ' ') {
      const std::size_t end = std::min(ascii.find_first_not_of(' ', i), ascii.size());
      for (; i < end; i += kMaxBlankRun) {
        put(kBlankEscape);
        put(std::min<std::size_t>(end - i, kMaxBlankRun));
      }
      i = end;
      continue;
    }
    ++i;
    if (!canEncode(static_cast<char>(c))) {
      continue;
    }
    if (kCodeOf[shift][c] != kNoCode) {
      put(kCodeOf[shift][c]);
    } else if (c == ' ') {
      put(kBlankEscape);
      put(1);
    } else {
      shift = 0;
      while (kCodeOf[shift][c] == kNoCode) {
        ++shift;
      }
      put(kShift0 + shift);
      put(kCodeOf[shift][c]);
    }
  }
}

// Packs codes ten to a word onto `words`, position 0 leftmost.
class WordPacker {
 public:
  explicit WordPacker(std::vector<CdcWord>& words) : words_(words) {}

  void add(CdcWord code) {
    word_ = word_ << kCodeBits | (code & (kCodes - 1u));
    if (++held_ == kWordChars) {
      words_.push_back(word_);
      word_ = 0;
      held_ = 0;
    }
  }

  // After the last code: the last word filled up with code 00.
  void finish() {
    if (held_ > 0) {
      words_.push_back(word_ << (kCodeBits * (kWordChars - held_)));
    }
  }

 private:
  std::vector<CdcWord>& words_;
  CdcWord word_ = 0;  // the codes of the word being packed, the last lowest
  int held_ = 0;      // how many
};

}  // namespace

bool canEncodeAll(std::string_view text) {
  return std::all_of(text.begin(), text.end(), canEncode);
}

std::vector<std::uint8_t> encodeText(std::string_view ascii) {
  std::vector<std::uint8_t> codes;
  appendEncodedText(ascii, codes);
  return codes;
}

void appendEncodedText(std::string_view ascii, std::vector<std::uint8_t>& codes) {
  // No character takes more than two codes.
  std::size_t size = codes.size();
  codes.resize(size + 2 * ascii.size());
  encodeCodes(ascii, [&](std::size_t code) { codes[size++] = static_cast<std::uint8_t>(code); });
  codes.resize(size);
}

std::vector<CdcWord> wordsOfCodes(std::span<const std::uint8_t> codes) {
  std::vector<CdcWord> words;
  words.reserve((codes.size() + kWordChars - 1) / kWordChars);
  WordPacker packer(words);
  for (const std::uint8_t code : codes) {
    packer.add(code);
  }
  packer.finish();
  return words;
}

void appendTextWords(std::string_view ascii, std::vector<CdcWord>& words) {
  WordPacker packer(words);
  encodeCodes(ascii, [&](std::size_t code) { packer.add(code); });
  packer.finish();
}

bool encodesTo(std::string_view ascii, std::span<const CdcWord> words) {
  if (!canEncodeAll(ascii)) {
    return false;
  }
  std::vector<CdcWord> text;
  text.reserve(words.size());
  appendTextWords(ascii, text);
  return std::equal(
      text.begin(), text.end(), words.begin(), words.end(),
      [](CdcWord encoded, CdcWord word) { return encoded == (word & kWordBitsMask); });
}

}  // namespace qebpl
