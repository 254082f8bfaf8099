// Decimal digits written by hand: the listing writes a number or two per line.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace qebpl {

// 1, 10, 100, ... 10^9: the smallest value of each number of digits.
inline constexpr std::array<std::uint32_t, 10> kPowersOfTen = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// "00" to "99": the two digits of each value below 100.
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t n = 0; n < 100; ++n) {
    pairs[2 * n] = static_cast<char>('0' + n / 10);
    pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}();

// The number of decimal digits of `value`, 1 to 10: an estimate from the
// number of bits (1233 / 4096 is just above log10 2), which is either right
// or one too small. `value | 1` has as many digits as `value` and is never 0.
inline int decimalDigits(std::uint32_t value) {
  const std::uint32_t odd = value | 1;
  const auto estimate = static_cast<int>((std::bit_width(odd) * 1233) >> 12);
  return estimate + (odd >= kPowersOfTen[static_cast<std::size_t>(estimate)] ? 1 : 0);
}

// Writes `value` in decimal with at least `minDigits` digits, zero-filled on
// the left, and returns the end of what it wrote (no NUL). The digits are
// written from the last one back, two at a time.
inline char* appendDecimal(char* out, std::uint32_t value, int minDigits) {
  const int digits = decimalDigits(value);
  char* const end = out + (digits > minDigits ? digits : minDigits);
  char* digit = end;
  while (value >= 100) {
    digit -= 2;
    std::memcpy(digit, &kDigitPairs[std::size_t{2} * (value % 100)], 2);
    value /= 100;
  }
  if (value >= 10) {
    digit -= 2;
    std::memcpy(digit, &kDigitPairs[std::size_t{2} * value], 2);
  } else {
    *--digit = static_cast<char>('0' + value);
  }
  while (digit != out) {
    *--digit = '0';
  }
  return end;
}

// appendDecimal for a value below 10^8 with minDigits 0 to 8 (the 20-bit
// fields of a sequence number have at most 7 digits), without a loop: the
// four digit pairs come from two divisions that do not wait on each other,
// are put together in one 64-bit word, first digit lowest, and the word is
// shifted to drop the zeros on the left that are not wanted. Writes eight
// bytes, so up to 8 - digits past the end it returns. A pair is loaded as one
// 16-bit value and, on a big-endian host, swapped to have its first digit
// lowest there too; the word is stored as it is on a little-endian host,
// swapped on a big-endian one.
inline char* appendSmallDecimal(char* out, std::uint32_t value, int minDigits) {
  assert(value < kPowersOfTen[8] && minDigits >= 0 && minDigits <= 8);
  const auto pair = [](std::uint32_t n) {
    std::uint16_t digits = 0;
    std::memcpy(&digits, &kDigitPairs[std::size_t{2} * n], 2);
    if constexpr (std::endian::native == std::endian::big) {
      digits = __builtin_bswap16(digits);
    }
    return std::uint64_t{digits};
  };
  const std::uint32_t high = value / 10000;
  const std::uint32_t low = value % 10000;
  std::uint64_t text =
      pair(high / 100) | pair(high % 100) << 16 | pair(low / 100) << 32 | pair(low % 100) << 48;
  const int digits = std::max(decimalDigits(value), minDigits);
  text >>= 8 * (8 - digits);
  if constexpr (std::endian::native == std::endian::big) {
    text = __builtin_bswap64(text);
  }
  std::memcpy(out, &text, sizeof text);
  return out + digits;
}

}  // namespace qebpl
