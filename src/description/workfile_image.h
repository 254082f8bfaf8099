// A workfile as the words that a description writes into it. The bytes are
// kept in pages made as words are written into them, so that an image holds
// about as much memory as the file it makes. Raw words stay over every
// structure write, whether that comes before or after them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "format/cdc_word.h"

namespace qebpl::builder {

// No file is built longer than this.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

class WorkfileImage {
 public:
  WorkfileImage();

  // A word of the structure at `offset` (a multiple of 8, below
  // kMaxFileBytes): written unless a raw word stands there.
  void write(std::uint64_t offset, CdcWord value);
  // A raw word: it stays whatever the structure writes there.
  void writeRaw(std::uint64_t offset, CdcWord value);
  void setSize(std::uint64_t size) { size_ = size; }

  // The word at `offset` as built; words never written read as zero.
  CdcWord wordAt(std::uint64_t offset) const;
  // True when the `count` bytes from `offset` on are `bytes`.
  bool holdsBytes(std::uint64_t offset, const unsigned char* bytes, std::size_t count) const;
  // The length without `size`: up to the last written byte, but at least the
  // header PRU and the master index.
  std::uint64_t naturalEnd() const { return end_; }
  // The file's length: `size` where given, else the natural end.
  std::uint64_t size() const { return size_.value_or(end_); }

  // Hands the file's bytes, in order, to `put` in pieces; stops at the first
  // piece it refuses (returns false), and returns whether all were taken.
  template <typename Put>
  bool forEachPiece(Put put) const;
  // The file's bytes in one string.
  std::string bytes() const;

 private:
  static constexpr std::size_t kPageBytes = std::size_t{1} << 16;

  void store(std::uint64_t offset, CdcWord value);
  bool isRaw(std::uint64_t offset) const;
  const char* page(std::size_t index) const;

  std::vector<std::unique_ptr<char[]>> pages_;  // null: a page of zeros
  std::vector<bool> raw_;                       // one flag for each word
  std::uint64_t end_;
  std::optional<std::uint64_t> size_;
};

template <typename Put>
bool WorkfileImage::forEachPiece(Put put) const {
  const std::uint64_t total = size();
  for (std::uint64_t at = 0; at < total; at += kPageBytes) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(kPageBytes, total - at));
    if (!put(page(static_cast<std::size_t>(at / kPageBytes)), count)) {
      return false;
    }
  }
  return true;
}

}  // namespace qebpl::builder
