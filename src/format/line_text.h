// Decoding one line record of a text block into one line of the listing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "format/cdc_word.h"
#include "format/layout.h"
#include "format/text_codes.h"

namespace qebpl {

// The style of the sequence number in front of each listed line.
enum class SeqType : std::int32_t { off = 0, normal = 1, full = 2 };

// The style named "off", "normal" or "full"; none for any other name.
constexpr std::optional<SeqType> seqTypeNamed(std::string_view name) {
  if (name == "off") {
    return SeqType::off;
  }
  if (name == "normal") {
    return SeqType::normal;
  }
  if (name == "full") {
    return SeqType::full;
  }
  return std::nullopt;
}

// The longest sequence prefix, "1048575.1048575=".
inline constexpr std::size_t kMaxPrefixChars = 16;
// The most that one text word gives: five blank escapes of the longest run.
inline constexpr std::size_t kMaxWordTextChars = std::size_t{kWordChars} / 2 * kMaxBlankRun;
// The longest text: a record's text words.
inline constexpr std::size_t kMaxTextChars = kMaxTextWords * kMaxWordTextChars;
// Room that renderLine needs for any record: prefix, text and the newline.
inline constexpr std::size_t kMaxLineBytes = kMaxPrefixChars + kMaxTextChars + 1;

// Writes the sequence prefix of a line ("" / "123.05=" / "000123.050000=")
// for the 20-bit fields of a header word; `out` holds kMaxPrefixChars bytes,
// which may be written past the prefix.
std::size_t formatSequence(std::int32_t seqInt, std::int32_t seqFrac, SeqType seqtype, char* out);

// The digits of seqFrac that formatSequence writes at least: millionths.
inline constexpr int kSeqFracDigits = 6;

// A sequence prefix read back, as formatSequence writes it in either style:
// decimal digits (leading zeros allowed), optionally "." and one to seven
// fraction digits (up to six are millionths, seven the value as written),
// then "=".
struct ParsedSequence {
  enum class Result { ok, noNumber, outOfRange };
  Result result = Result::noNumber;
  // ok: the prefix's length, "=" included; noNumber: the index of the byte
  // at fault; outOfRange: the length of the number.
  std::size_t end = 0;
  std::int32_t seqInt = 0;
  std::int32_t seqFrac = 0;
};
ParsedSequence parseSequence(std::string_view line);

// Decodes the codes of `count` text words; stops at the first NUL entry,
// and then sets `*cut` when `cut` is given (firstCodeWithoutCharacter finds
// that code). Past the end of the text it returns it may write up to a run
// of 63 bytes, never beyond 315 bytes for each text word (the most ten codes
// can give): `out` holds that much, kMaxTextChars for a record's
// kMaxTextWords.
std::size_t decodeText(const CdcWord* words, int count, char* out, bool* cut = nullptr);

// decodeText's own loop, one code at a time, for every text; decodeText hands
// the texts of shifts 0 and 1 without blank escapes or NUL entries to a
// vector decoder where the processor has one.
std::size_t decodeTextSerial(const CdcWord* words, int count, char* out, bool* cut = nullptr);

// A code of a line's text at an entry of the shift in force that has no
// character: the decoder ends the written line there.
struct CodeWithoutCharacter {
  std::int32_t code = 0;
  std::int32_t shift = 0;
};

// The first such code of `count` text words, read as decodeText reads them
// (shift codes, blank escapes and their counts, the padding of the last
// word too); none when every code has its character.
std::optional<CodeWithoutCharacter> firstCodeWithoutCharacter(const CdcWord* words, int count);

// Renders the record whose header word is word `index` (0 to kLastBlockWord) of a text
// block into `line`, with its newline; `line` holds lineRoom(block, index)
// bytes, at most kMaxLineBytes. Text words beyond the end of the block are
// taken as zero, so they add nothing. `*cut` is set, when `cut` is given,
// where the text holds a code without a character.
std::size_t renderLine(const CdcWord* block, std::int32_t index, SeqType seqtype, char* line,
                       bool* cut = nullptr);
std::size_t lineRoom(const CdcWord* block, std::int32_t index);

}  // namespace qebpl
