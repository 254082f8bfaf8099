/*
 * Renders word writes into a zeroed buffer, sized to fit them unless the image gives a length.
 */
#include "workfile_image.h"

#include <algorithm>

#include "format/layout.h"

namespace qebpl::builder {

std::string imageBytes(const WorkfileImage& image) {
  std::uint64_t end = std::uint64_t{2} * kPruBytes;  // the header PRU and the master index
  for (const WordWrite& write : image.writes) {
    end = std::max(end, write.offset + kWordBytes);
  }
  const std::uint64_t size = image.size.value_or(end);
  std::string bytes(size, '\0');
  for (const WordWrite& write : image.writes) {
    // A given size can cut a word: with size 20, a write at 16 stores only its low 4 bytes.
    for (std::size_t b = 0; b < kWordBytes && write.offset + b < size; ++b) {
      bytes[write.offset + b] = static_cast<char>((write.value >> (8 * b)) & 0xFF);
    }
  }
  return bytes;
}

}  // namespace qebpl::builder
