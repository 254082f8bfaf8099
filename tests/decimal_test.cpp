// The digit writers against the C library's own conversion, the independent
// side.
#include "format/decimal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "format/layout.h"

namespace qebpl {
namespace {

std::string printed(std::uint32_t value, int minDigits) {
  char text[16];
  return {text,
          static_cast<std::size_t>(std::snprintf(text, sizeof text, "%0*u", minDigits, value))};
}

TEST(Decimal, SmallValuesMatchPrintf) {
  // Every value up to 2^20 (the sequence fields), then each digit count's
  // edges up to 10^8 - 1, with the minimum digit counts that prefixes use.
  std::vector<std::uint32_t> values;
  for (std::uint32_t v = 0; v <= fieldMax(kSeqIntField); ++v) {
    values.push_back(v);
  }
  for (std::uint32_t power = 10; power <= 10000000; power *= 10) {
    values.insert(values.end(), {power - 1, power, power + 1});
  }
  values.push_back(99999999);
  for (const std::uint32_t value : values) {
    for (const int minDigits : {1, 6}) {
      char small[16];
      char general[16];
      const std::string expected = printed(value, minDigits);
      ASSERT_EQ(std::string(small, appendSmallDecimal(small, value, minDigits)), expected) << value;
      ASSERT_EQ(std::string(general, appendDecimal(general, value, minDigits)), expected) << value;
    }
  }
}

TEST(Decimal, GeneralWriterTakesTheWholeRange) {
  for (const std::uint32_t value : {100000000u, 999999999u, 1000000000u, 4294967295u}) {
    char general[16];
    EXPECT_EQ(std::string(general, appendDecimal(general, value, 1)), printed(value, 1));
  }
}

// Its preconditions hold the shift of its word below 64 bits: a ninth digit
// would be lost without a word. Checked where assertions are on (the sanitize
// build).
TEST(Decimal, SmallWriterRefusesWhatItCannotWrite) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are off in this build";
#else
  char small[16];
  EXPECT_DEATH(appendSmallDecimal(small, 100000000, 1), "value");
  EXPECT_DEATH(appendSmallDecimal(small, 5, 9), "minDigits");
#endif
}

}  // namespace
}  // namespace qebpl
