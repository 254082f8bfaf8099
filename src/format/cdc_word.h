// A CDC word: 60 bits held in a 64-bit container, stored in the workfile as
// 8 bytes, least significant first. Bits are numbered 0 (least significant) to
// 59 (leftmost); bits 63..60 never take part in a field or a character code.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace qebpl {

using CdcWord = std::uint64_t;

inline constexpr int kWordChars = 10;  // 6-bit character positions in a word
inline constexpr int kCodeBits = 6;
inline constexpr int kCodes = 1 << kCodeBits;  // codes 00 to 77
inline constexpr std::size_t kWordBytes = 8;
// Bits 59..0, the CDC word itself.
inline constexpr CdcWord kWordBitsMask = (CdcWord{1} << (kWordChars * kCodeBits)) - 1;

// How the magic word and the raw word dump show each 6-bit code. Code 74 is
// a carriage return; 00 and 55 are both a blank, 60 and 71 both a '?'.
inline constexpr std::array<char, kCodes> headerChars = {
    ' ', 'A', 'B', 'C', 'D',  'E', 'F',  'G',  // 00-07
    'H', 'I', 'J', 'K', 'L',  'M', 'N',  'O',  // 10-17
    'P', 'Q', 'R', 'S', 'T',  'U', 'V',  'W',  // 20-27
    'X', 'Y', 'Z', '0', '1',  '2', '3',  '4',  // 30-37
    '5', '6', '7', '8', '9',  '+', '-',  '*',  // 40-47
    '/', '(', ')', '$', '=',  ' ', ',',  '.',  // 50-57
    '?', '[', ']', ':', '"',  '%', '\\', '&',  // 60-67
    '^', '?', '<', '>', '\r', '@', '!',  ';',  // 70-77
};

// The field whose top bit is `top` (0-59) and which is `width` bits wide
// (0-24), as an unsigned value in the low bits of the result.
constexpr std::int32_t wordField(CdcWord word, int top, int width) {
  const auto low32 = static_cast<std::uint32_t>(word >> (top - width + 1));
  return static_cast<std::int32_t>(low32 & ((std::uint32_t{1} << width) - 1));
}

// How far the code at character position 0 (leftmost, bits 59..54) to 9
// (bits 5..0) lies above bit 0.
constexpr int charShift(int position) {
  return (kWordChars - 1 - position) * kCodeBits;
}

// The 6-bit code at character position 0 (leftmost) to 9.
constexpr std::int32_t wordChar(CdcWord word, int position) {
  return static_cast<std::int32_t>((word >> charShift(position)) & (kCodes - 1));
}

// `word` with `code` (its low 6 bits) at character position 0 to 9.
constexpr CdcWord withChar(CdcWord word, int position, std::uint8_t code) {
  const int shift = charShift(position);
  return (word & ~(CdcWord{kCodes - 1} << shift)) | (CdcWord{code & (kCodes - 1u)} << shift);
}

// The word stored at `bytes` in the file: 8 bytes, least significant first.
constexpr CdcWord loadWord(const unsigned char* bytes) {
  CdcWord word = 0;
  for (int b = static_cast<int>(kWordBytes) - 1; b >= 0; --b) {
    word = (word << 8) | bytes[b];
  }
  return word;
}

// Stores `word` at `bytes` as the file holds it: 8 bytes, least significant
// first.
constexpr void storeWord(CdcWord word, unsigned char* bytes) {
  for (std::size_t b = 0; b < kWordBytes; ++b) {
    bytes[b] = static_cast<unsigned char>(word >> (8 * b));
  }
}

// Turns `count` words read from the file into host words: the file holds each
// word least significant byte first, whatever the host's byte order.
inline void wordsFromFileOrder(CdcWord* words, std::size_t count) {
  if constexpr (std::endian::native == std::endian::big) {
    std::transform(words, words + count, words, [](CdcWord w) { return __builtin_bswap64(w); });
  }
}

}  // namespace qebpl
