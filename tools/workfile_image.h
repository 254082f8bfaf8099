// A workfile as the words that a description writes into it, in the order
// they are written, and the bytes of the file they make.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/cdc_word.h"

namespace qebpl::builder {

// No file is built longer than this.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

struct WordWrite {
  std::uint64_t offset;  // byte offset of the word in the file
  CdcWord value;
};

struct WorkfileImage {
  std::vector<WordWrite> writes;      // later writes override earlier ones
  std::optional<std::uint64_t> size;  // the exact file length, if given
};

// The file: every written word as 8 bytes, least significant first, every
// other byte zero. It is as long as `size`, else as the last written byte,
// but at least the header PRU and the master index PRU.
std::string imageBytes(const WorkfileImage& image);

}  // namespace qebpl::builder
