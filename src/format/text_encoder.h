// Line text in the workfile's 6-bit codes, the inverse of line_text.h's
// decoder: ASCII to a stream of codes with blank escapes and shift codes, and
// codes packed ten to a text word.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "format/cdc_word.h"

namespace qebpl {

// True for the characters 01 to 7F, the ones that line text can hold.
inline bool canEncode(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x01 && byte <= 0x7F;
}

// True when canEncode takes every character of `text`.
bool canEncodeAll(std::string_view text);

// The codes of `ascii` as a line begins, in shift 0: a run of two or more
// blanks as blank escapes of at most 63, a single blank as code 55 in shifts
// 0 and 1 and as an escape of 1 in shift 2; any other character in the
// current shift if it has it, else after the code of the first shift that
// has it. Characters that canEncode refuses are left out.
std::vector<std::uint8_t> encodeText(std::string_view ascii);
// The same codes, appended to `codes`.
void appendEncodedText(std::string_view ascii, std::vector<std::uint8_t>& codes);

// The codes packed ten to a word, position 0 leftmost; the last word is
// filled with code 00. No codes give no words.
std::vector<CdcWord> wordsOfCodes(std::span<const std::uint8_t> codes);

// wordsOfCodes(encodeText(ascii)) appended to `words`.
void appendTextWords(std::string_view ascii, std::vector<CdcWord>& words);

// True when wordsOfCodes(encodeText(ascii)) is exactly `words` (bits 59..0 of
// each count, bits above ignored). False where `ascii` holds a character that
// canEncode refuses.
bool encodesTo(std::string_view ascii, std::span<const CdcWord> words);

}  // namespace qebpl
