// Byte 0 of a fuzz input: the options of the run that lists the rest of the
// input as its workfile. Bits 1..0 pick the sequence style, bits 4..2 the
// debug level, mostly 3 so that the dumps read every structure the walk
// visits; bit 5 lists the input a second time through a stream that cannot
// seek, as a pipe; bits 7..6 are not used.
#pragma once

#include <cstdint>
#include <cstring>

namespace qebpl::fuzz {

inline constexpr const char* kStyles[4] = {"off", "normal", "full", "normal"};
inline constexpr const char* kDebugLevels[8] = {"3", "3", "3", "3", "3", "0", "1", "2"};

inline constexpr int kStyleBits = 2;
inline constexpr std::uint8_t kStyleMask = 0x03;
inline constexpr std::uint8_t kDebugMask = 0x07;
inline constexpr std::uint8_t kForwardOnlyBit = 0x20;

// Sequence style normal, debug level 3: the options of an input that has no
// byte 0, and of a seed whose description asks for none.
inline constexpr std::uint8_t kDefaultOptionsByte = 0x01;

inline const char* styleOf(std::uint8_t options) {
  return kStyles[options & kStyleMask];
}

inline const char* debugLevelOf(std::uint8_t options) {
  return kDebugLevels[(options >> kStyleBits) & kDebugMask];
}

// The first options byte that gives `style` and `level`; false for values
// the table does not hold.
inline bool optionsByteFor(const char* style, const char* level, std::uint8_t& options) {
  for (int byte = 0; byte < 1 << 5; ++byte) {
    const auto candidate = static_cast<std::uint8_t>(byte);
    if (std::strcmp(styleOf(candidate), style) == 0 &&
        std::strcmp(debugLevelOf(candidate), level) == 0) {
      options = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace qebpl::fuzz
