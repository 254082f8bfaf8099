// The zero-filled digit writers against the C library's own conversion, the
// independent side.
#include "format/number_text.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "format/layout.h"

namespace qebpl {
namespace {

std::string printed(std::uint64_t value, int minDigits, int base) {
  char text[32];
  const int count =
      std::snprintf(text, sizeof text, base == 8 ? "%0*" PRIo64 : "%0*" PRIu64, minDigits, value);
  return {text, static_cast<std::size_t>(count)};
}

TEST(NumberText, MatchesPrintf) {
  // Every value of the sequence fields, each digit count's edges, and the
  // words of 64 bits that the dumps and raw words write in octal.
  std::vector<std::uint64_t> values;
  for (std::uint64_t v = 0; v <= fieldMax(kSeqIntField); ++v) {
    values.push_back(v);
  }
  for (std::uint64_t power = 8; power < (std::uint64_t{1} << 62); power *= 8) {
    values.insert(values.end(), {power - 1, power, power * 5 / 4 + 1});
  }
  values.insert(values.end(), {99999999, 4294967295u, ~std::uint64_t{0}, std::uint64_t{1} << 63});
  for (const std::uint64_t value : values) {
    for (const auto& [minDigits, base] : {std::pair{1, 10}, {6, 10}, {2, 8}, {20, 8}}) {
      if (base == 10 && value > UINT32_MAX) {
        continue;  // the decimal writer writes fields of a word, at most 32 bits
      }
      char text[32];
      char* const end = base == 8
                            ? appendOctal(text, value, minDigits)
                            : appendDecimal(text, static_cast<std::uint32_t>(value), minDigits);
      ASSERT_EQ(std::string(text, end), printed(value, minDigits, base))
          << value << " base " << base;
    }
  }
}

}  // namespace
}  // namespace qebpl
