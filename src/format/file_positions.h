// A PRU number and a byte offset of a workfile, as types that do not mix: a
// PRU is turned into the offset of its first byte only by the layout's
// pruOffset or textBlockOffset, and neither converts to a bare integer.
#pragma once

#include <compare>
#include <cstdint>

namespace qebpl {

// A PRU number, as an index entry's pru field holds it; PRU 1 begins at
// byte 0.
struct Pru {
  std::int32_t number = 0;

  constexpr Pru() = default;
  constexpr explicit Pru(std::int32_t value) : number(value) {}

  // The PRU after this one.
  constexpr Pru& operator++() {
    ++number;
    return *this;
  }

  friend constexpr bool operator==(Pru, Pru) = default;
  friend constexpr std::strong_ordering operator<=>(Pru a, Pru b) { return a.number <=> b.number; }
};

// The offset of a byte from the start of the file; negative for the parts
// that PRU 0 names, which lie before it.
struct ByteOffset {
  std::int64_t bytes = 0;

  constexpr ByteOffset() = default;
  constexpr explicit ByteOffset(std::int64_t value) : bytes(value) {}

  // The offset `count` bytes after (or before) this one.
  friend constexpr ByteOffset operator+(ByteOffset at, std::int64_t count) {
    return ByteOffset{at.bytes + count};
  }
  friend constexpr ByteOffset operator-(ByteOffset at, std::int64_t count) {
    return ByteOffset{at.bytes - count};
  }
  // The count of bytes from `from` to `at`.
  friend constexpr std::int64_t operator-(ByteOffset at, ByteOffset from) {
    return at.bytes - from.bytes;
  }

  friend constexpr bool operator==(ByteOffset, ByteOffset) = default;
  friend constexpr std::strong_ordering operator<=>(ByteOffset a, ByteOffset b) {
    return a.bytes <=> b.bytes;
  }
};

}  // namespace qebpl
