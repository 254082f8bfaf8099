#include "format/line_text.h"

#include <charconv>
#include <cstring>
#include <system_error>

#include "format/layout.h"
#include "format/line_text_avx2.h"
#include "format/number_text.h"

namespace qebpl {

std::size_t formatSequence(std::int32_t seqInt, std::int32_t seqFrac, SeqType seqtype, char* out) {
  char* end = out;
  const auto whole = static_cast<std::uint32_t>(seqInt);
  const auto fraction = static_cast<std::uint32_t>(seqFrac);
  switch (seqtype) {
    case SeqType::off:
      return 0;
    case SeqType::normal:
      end = appendDecimal(end, whole, 1);
      if (fraction != 0) {
        *end++ = '.';
        end = appendDecimal(end, fraction, kSeqFracDigits);
        while (end[-1] == '0') {  // a fraction that is not 0 has a digit that is not 0
          --end;
        }
      }
      break;
    case SeqType::full:
      end = appendDecimal(end, whole, 6);
      *end++ = '.';
      end = appendDecimal(end, fraction, kSeqFracDigits);
      break;
  }
  *end++ = '=';
  return static_cast<std::size_t>(end - out);
}

namespace {

// The rows that the decoder looks up a code in: one for each shift, and the
// count row for the code after a blank escape. A shift's row holds the
// character of each code there, NUL where the shift has none and at the blank
// escape, and at the shift codes a blank that is stored but not kept (the line
// does not advance over a shift code). The count row is all NUL. So a lookup
// that gives NUL is what sends a code off the path of plain characters.
constexpr std::size_t kCountRow = 3;
constexpr std::array<std::array<char, 64>, 4> kRows = [] {
  std::array<std::array<char, 64>, 4> rows{};
  for (std::size_t shift = 0; shift < textChars.size(); ++shift) {
    rows[shift] = textChars[shift];
    rows[shift][kBlankEscape] = '\0';
    for (std::int32_t code = kShift0; code <= kShift2; ++code) {
      rows[shift][static_cast<std::size_t>(code)] = ' ';
    }
  }
  return rows;
}();

// For each code, how far the line advances over it: 0 for a shift code.
constexpr std::array<std::uint8_t, 64> kAdvance = [] {
  std::array<std::uint8_t, 64> advance{};
  advance.fill(1);
  for (std::int32_t code = kShift0; code <= kShift2; ++code) {
    advance[static_cast<std::size_t>(code)] = 0;
  }
  return advance;
}();

// For each shift code, the row of the shift that it selects; null elsewhere.
constexpr std::array<const char*, 64> kSelectedRow = [] {
  std::array<const char*, 64> selected{};
  for (std::int32_t code = kShift0; code <= kShift2; ++code) {
    selected[static_cast<std::size_t>(code)] =
        kRows[static_cast<std::size_t>(code - kShift0)].data();
  }
  return selected;
}();

// True when the codes from `position` to the end of the word are all 00.
bool restIsZero(CdcWord word, int position) {
  const int bits = 6 * (kWordChars - position);
  return (word & ((CdcWord{1} << bits) - 1)) == 0;
}

// Sixteen blanks, copied four times with overlap to write a run of 63: a
// copy or fill of 63 bytes may be compiled into a string instruction, which
// takes long to start for so few bytes.
constexpr std::array<char, 16> kSixteenBlanks = [] {
  std::array<char, 16> blanks{};
  blanks.fill(' ');
  return blanks;
}();

// Appends `count` blanks by writing a whole run of 63 and keeping `count`.
// An escape and its count are two codes, and no two codes give more than 63
// bytes, so the run stays within the room that the codes so far can need.
char* appendBlanks(char* end, std::int32_t count) {
  static_assert(kMaxBlankRun == 63);
  std::memcpy(end, kSixteenBlanks.data(), kSixteenBlanks.size());
  std::memcpy(end + 16, kSixteenBlanks.data(), kSixteenBlanks.size());
  std::memcpy(end + 32, kSixteenBlanks.data(), kSixteenBlanks.size());
  std::memcpy(end + 47, kSixteenBlanks.data(), kSixteenBlanks.size());
  return end + count;
}

}  // namespace

// Characters and shift codes, nearly every code of a text, go one way with no
// branch on which of the two a code is: its byte is stored, the line advances
// by kAdvance and a shift code selects its row. Shift codes fall anywhere in
// mixed-case text, so a branch on them would be guessed wrong again and again.
// Blank escapes, their counts and NUL entries go the other way.
std::size_t decodeTextSerial(const CdcWord* words, int count, char* out, bool* cut) {
  char* end = out;
  const char* row = kRows[0].data();  // the current shift's row, or the count row
  const char* shift = row;            // the current shift's row while in the count row
  for (int w = 0; w < count; ++w) {
    const CdcWord word = words[w];
#pragma GCC unroll 10
    for (int position = 0; position < kWordChars; ++position) {
      const auto code = static_cast<std::size_t>(wordChar(word, position));
      const char c = row[code];
      if (c != '\0') {
        const char* const selected = kSelectedRow[code];
        *end = c;
        end += kAdvance[code];
        row = selected != nullptr ? selected : row;
      } else if (row == kRows[kCountRow].data()) {
        end = appendBlanks(end, static_cast<std::int32_t>(code));
        row = shift;
      } else if (code != kBlankEscape) {  // the written line ends at its first NUL
        if (cut != nullptr) {
          *cut = true;
        }
        return static_cast<std::size_t>(end - out);
      } else if (restIsZero(word, position)) {
        // 00 00 gives nothing: only an odd 00 at the end leaves an escape.
        shift = row;
        if ((kWordChars - position) % 2 == 1) {
          row = kRows[kCountRow].data();
        }
        break;
      } else {
        shift = row;
        row = kRows[kCountRow].data();
      }
    }
  }
  return static_cast<std::size_t>(end - out);
}

namespace {

// decodeText for a text of which `readable` words may be read.
// QEBPL_VECTOR_DECODER (set by the build, 0 or 1) says whether texts may go to
// the vector decoder at all; without it the serial loop decodes every text.
std::size_t decodeTextWithin(const CdcWord* words, int count, int readable, char* out, bool* cut) {
#if QEBPL_VECTOR_DECODER
  // Asked on the first text decoded, not at start-up: a program that decodes
  // none (the check) does not wait for the processor's answer.
  static const bool vector = haveAvx2();
  std::size_t size = 0;
  if (vector && decodeTextAvx2(words, count, readable, out, size)) {
    return size;
  }
#else
  static_cast<void>(readable);
#endif
  return decodeTextSerial(words, count, out, cut);
}

}  // namespace

std::size_t decodeText(const CdcWord* words, int count, char* out, bool* cut) {
  return decodeTextWithin(words, count, count, out, cut);
}

namespace {

// Whether the codes of `count` words may look a code up where its shift
// has no character: only when they hold a shift code 71 or 72 (shift 0
// has a character for every code) and a code of 72 to 77 (which shift 1 has
// no character for, or that selects shift 2). The test is made on all ten
// codes of a word at once, bit 0 of each code's six standing for the code;
// counts after a blank escape are taken as codes too, so it may pass a text
// that has no such code, never the other way.
bool mayLackACharacter(const CdcWord* words, int count) {
  constexpr CdcWord kEachCode = 01010101010101010101;
  CdcWord shiftCodes = 0;
  CdcWord highCodes = 0;
  for (int w = 0; w < count; ++w) {
    const CdcWord word = words[w];
    const CdcWord from70 = (word & (word >> 1) & (word >> 2)) >> 3;
    shiftCodes |= from70 & ~(word >> 2) & ((word >> 1) ^ word);
    highCodes |= from70 & ((word >> 2) | (word >> 1));
  }
  return (shiftCodes & kEachCode) != 0 && (highCodes & kEachCode) != 0;
}

}  // namespace

std::optional<CodeWithoutCharacter> firstCodeWithoutCharacter(const CdcWord* words, int count) {
  if (!mayLackACharacter(words, count)) {
    return std::nullopt;
  }
  std::int32_t shift = 0;
  bool blankCount = false;  // the code after a blank escape is a count of blanks
  for (int w = 0; w < count; ++w) {
    const CdcWord word = words[w];
    for (int position = 0; position < kWordChars; ++position) {
      const std::int32_t code = wordChar(word, position);
      if (blankCount) {
        blankCount = false;
      } else if (code >= kShift0 && code <= kShift2) {
        shift = code - kShift0;
      } else if (code == kBlankEscape) {
        // As the decoder reads it: 00 00 to the end of the word gives
        // nothing, and an odd 00 at its end leaves an escape.
        if (restIsZero(word, position)) {
          blankCount = (kWordChars - position) % 2 == 1;
          break;
        }
        blankCount = true;
      } else if (textChars[static_cast<std::size_t>(shift)][static_cast<std::size_t>(code)] ==
                 '\0') {
        return CodeWithoutCharacter{code, shift};
      }
    }
  }
  return std::nullopt;
}

ParsedSequence parseSequence(std::string_view line) {
  ParsedSequence parsed;
  const char* const end = line.data() + line.size();
  std::uint64_t whole = 0;
  std::uint64_t fraction = 0;
  const auto [wholeEnd, wholeError] = std::from_chars(line.data(), end, whole);
  const char* at = wholeEnd;
  std::errc fractionError{};
  std::ptrdiff_t fractionDigits = 0;
  if (wholeError != std::errc::invalid_argument && at != end && *at == '.') {
    const auto [fractionEnd, error] = std::from_chars(at + 1, end, fraction);
    fractionDigits = fractionEnd - (at + 1);
    fractionError = error;
    at = fractionEnd;
  }
  parsed.end = static_cast<std::size_t>(at - line.data());
  if (wholeError == std::errc::invalid_argument || fractionError == std::errc::invalid_argument ||
      at == end || *at != '=') {
    return parsed;
  }
  for (std::ptrdiff_t d = fractionDigits; d < kSeqFracDigits && fractionDigits > 0; ++d) {
    fraction *= 10;
  }
  if (wholeError != std::errc{} || fractionError != std::errc{} || whole > fieldMax(kSeqIntField) ||
      fraction > fieldMax(kSeqFracField) || fractionDigits > kSeqFracDigits + 1) {
    parsed.result = ParsedSequence::Result::outOfRange;
    return parsed;
  }
  parsed.result = ParsedSequence::Result::ok;
  parsed.end += 1;
  parsed.seqInt = static_cast<std::int32_t>(whole);
  parsed.seqFrac = static_cast<std::int32_t>(fraction);
  return parsed;
}

std::size_t renderLine(const CdcWord* block, std::int32_t index, SeqType seqtype, char* line,
                       bool* cut) {
  const CdcWord header = block[index];
  std::size_t size = formatSequence(seqInt(header), seqFrac(header), seqtype, line);
  size += decodeTextWithin(block + index + 1, recordTextWords(index, lineLength(header)),
                           kBlockWords - 1 - index, line + size, cut);
  line[size++] = '\n';
  return size;
}

std::size_t lineRoom(const CdcWord* block, std::int32_t index) {
  const auto textWords = static_cast<std::size_t>(recordTextWords(index, lineLength(block[index])));
  return kMaxPrefixChars + textWords * kMaxWordTextChars + 1;
}

}  // namespace qebpl
