// Numbers written as text: the digits of <charconv>, zero-filled on the left
// to at least a number of them.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace qebpl {

// Writes `value` in `base` with at least `minDigits` digits and returns the
// end of what it wrote (no NUL); there must be room for 22 characters, all
// the digits of a 64-bit value in octal, and for `minDigits`. The digits are
// written in place and moved right where zeros must come before them.
inline char* appendNumber(char* out, std::uint64_t value, int minDigits, int base = 10) {
  char* const end = std::to_chars(out, out + 22, value, base).ptr;
  const auto zeros = minDigits - (end - out);
  if (zeros <= 0) {
    return end;
  }
  std::memmove(out + zeros, out, static_cast<std::size_t>(end - out));
  std::memset(out, '0', static_cast<std::size_t>(zeros));
  return out + minDigits;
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
// bits a step: a dump writes a 64-bit word on each of its lines, and this
// takes half the instructions of to_chars there.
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
