// Numbers written as text: the digits of <charconv>, zero-filled on the left
// to at least a number of them.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>

namespace qebpl {

// Writes `value` in `base` with at least `minDigits` digits and returns the
// end of what it wrote (no NUL); there must be room for 22 digits, all of a
// 64-bit value in octal, or for `minDigits`.
inline char* appendNumber(char* out, std::uint64_t value, int minDigits, int base = 10) {
  char digits[24];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
  for (auto count = end - digits; count < minDigits; ++count) {
    *out++ = '0';
  }
  std::memcpy(out, digits, static_cast<std::size_t>(end - digits));
  return out + (end - digits);
}

inline char* appendOctal(char* out, std::uint64_t value, int minDigits) {
  return appendNumber(out, value, minDigits, 8);
}

}  // namespace qebpl
