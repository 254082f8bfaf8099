// Decimal digits written by hand: the listing writes a number or two per line.
#pragma once

#include <cstdint>

namespace qebpl {

// Writes `value` in decimal with at least `minDigits` digits, zero-filled on
// the left, and returns the end of what it wrote (no NUL).
inline char* appendDecimal(char* out, std::uint32_t value, int minDigits) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (; minDigits > count; --minDigits) {
    *out++ = '0';
  }
  while (count > 0) {
    *out++ = digits[--count];
  }
  return out;
}

}  // namespace qebpl
