// Numbers written as text, zero-filled on the left to at least a number of
// digits: in decimal through <charconv>, in octal two digits a step.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace qebpl {

// Writes `value` in decimal with at least `minDigits` digits, and no byte
// more, and returns the end of what it wrote (no NUL). The values written
// are fields of a word, at most 32 bits: to_chars of a 32-bit value is the
// quicker.
inline char* appendDecimal(char* out, std::uint32_t value, int minDigits) {
  char digits[10];  // the most a 32-bit value has
  const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  for (auto count = end - digits; count < minDigits; ++count) {
    *out++ = '0';
  }
  return std::copy(static_cast<const char*>(digits), end, out);
}

// "00" to "77": the two octal digits of each 6-bit value.
inline constexpr std::array<char, 128> kOctalPairs = [] {
  std::array<char, 128> pairs{};
  for (std::size_t code = 0; code < 64; ++code) {
    pairs[2 * code] = static_cast<char>('0' + code / 8);
    pairs[2 * code + 1] = static_cast<char>('0' + code % 8);
  }
  return pairs;
}();

// The same in octal, written from the last digit back two at a time, six
// bits a step: a dump writes a 64-bit word on each of its lines, and
// to_chars took a sixth more instructions for the whole dump of a file.
inline char* appendOctal(char* out, std::uint64_t value, int minDigits) {
  const int digits = std::max(minDigits, static_cast<int>(std::bit_width(value) + 2) / 3);
  char* digit = out + digits;
  for (; digit - out >= 2; value >>= 6) {
    digit -= 2;
    std::memcpy(digit, &kOctalPairs[2 * (value & 077)], 2);
  }
  if (digit != out) {
    *--digit = static_cast<char>('0' + (value & 7));
  }
  return out + digits;
}

}  // namespace qebpl
