// A workfile as the words that a description writes into it. The bytes are
// kept in pages made as words are written into them, so that an image holds
// about as much memory as the file it makes. Raw words stay over every
// structure write, whether that comes before or after them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "format/cdc_word.h"
#include "format/layout.h"

namespace qebpl::description {

// No file is built longer than this.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

class WorkfileImage {
 public:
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
  static constexpr char kZeroPage[kPageBytes] = {};  // the bytes of a page never written

  void store(std::uint64_t offset, CdcWord value);
  bool isRaw(std::uint64_t offset) const;
  const char* page(std::size_t index) const;

  std::vector<std::unique_ptr<char[]>> pages_;  // null: a page of zeros
  std::vector<bool> raw_;                       // one flag for each word
  std::uint64_t end_ = kOpeningBytes;
  std::optional<std::uint64_t> size_;
};

// Builds an image from what a description states, in the order it states
// it: the magic word, index entries, text blocks and their records one after
// another, raw words, the file's length. The parser of descriptions and the
// describer's image of the statements it writes both build through it, so
// that the same statements make the same words.
class ImageBuilder {
 public:
  explicit ImageBuilder(WorkfileImage& image) : image_(image) {}

  void magic() { write(0, magicWord()); }
  // Entry k of the index that begins at byte `index`.
  void indexEntry(ByteOffset index, int k, const IndexEntry& entry);
  // Makes block `pru` the one that records go into: a new block gets a word
  // 0 of zero, a block named again goes on after its records so far. Its
  // word limit is `limit` once one is given, else the word after its last
  // record; finish writes it.
  void block(Pru pru, std::optional<std::int32_t> limit);
  bool inBlock() const { return current_ != nullptr; }
  // The word of the current block where its next record begins.
  int nextWord() const { return current_->nextWord; }
  // Places a record, its header word and then its text words, after the
  // last one of the current block. False, with `error`, where it does not
  // fit there.
  bool record(CdcWord header, std::span<const CdcWord> text, std::string& error);
  // A word that stays whatever the structure writes there.
  void rawWord(std::uint64_t offset, CdcWord value) { image_.writeRaw(offset, value); }
  void size(std::uint64_t bytes) { image_.setSize(bytes); }
  // Writes the word limit of each block whose word 0 no later structure
  // word went over.
  void finish();

 private:
  struct Block {
    int nextWord = kFirstRecordWord;  // where the next record begins
    std::optional<std::int32_t> limit;
  };

  // A structure word: it writes over a block's pending word limit too.
  void write(std::uint64_t offset, CdcWord value) {
    const std::uint64_t slot = offset / kLimitSlotBytes;
    // Only word 0 itself cancels the limit; the other word of its 16 bytes
    // leaves it pending.
    if (slot < pendingSlots_.size() && pendingSlots_[slot] && pendingLimits_.erase(offset) > 0) {
      pendingSlots_[slot] = false;
    }
    image_.write(offset, value);
  }

  // Every block's word 0 lies at a multiple of 16 bytes.
  static constexpr std::uint64_t kLimitSlotBytes = 16;

  WorkfileImage& image_;
  std::map<Pru, Block> blocks_;
  Pru pru_;                   // the current block
  Block* current_ = nullptr;  // its state in blocks_
  // Word 0 of each block whose limit finish writes: its offset, the PRU.
  std::unordered_map<std::uint64_t, Pru> pendingLimits_;
  // One flag for each 16 bytes: set where pendingLimits_ holds the offset,
  // so that a structure word looks it up only there.
  std::vector<bool> pendingSlots_;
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

}  // namespace qebpl::description
