/*
 * Keeps the words of a workfile in pages of 65536 bytes and places the structure's words in them.
 * ImageBuilder works out the offsets of entries, blocks and records, and WorkfileImage drops a
 * structure word where a raw one stands. Word limits wait until ImageBuilder::finish, as later
 * records can still move them.
 */
#include "language/workfile_image.h"

#include <algorithm>
#include <cstring>

namespace qebpl::description {

void WorkfileImage::store(std::uint64_t offset, CdcWord value) {
  const auto index = static_cast<std::size_t>(offset / kPageBytes);
  if (index >= pages_.size()) {
    pages_.resize(index + 1);
  }
  if (!pages_[index]) {
    // The parentheses zero the new page, so its unwritten words read the same as those of a page
    // never made.
    pages_[index].reset(new char[kPageBytes]());
  }
  storeWord(value, reinterpret_cast<unsigned char*>(pages_[index].get() + offset % kPageBytes));
  end_ = std::max(end_, offset + kWordBytes);
}

bool WorkfileImage::isRaw(std::uint64_t offset) const {
  const auto word = static_cast<std::size_t>(offset / kWordBytes);
  return word < raw_.size() && raw_[word];
}

void WorkfileImage::write(std::uint64_t offset, CdcWord value) {
  if (isRaw(offset)) {
    end_ = std::max(end_, offset + kWordBytes);
    return;
  }
  store(offset, value);
}

void WorkfileImage::writeRaw(std::uint64_t offset, CdcWord value) {
  const auto word = static_cast<std::size_t>(offset / kWordBytes);
  if (word >= raw_.size()) {
    raw_.resize(word + 1);
  }
  // The flag makes later structure writes skip this word; store itself does not look at it, so a
  // second raw word replaces the first.
  raw_[word] = true;
  store(offset, value);
}

const char* WorkfileImage::page(std::size_t index) const {
  return index < pages_.size() && pages_[index] ? pages_[index].get() : kZeroPage;
}

CdcWord WorkfileImage::wordAt(std::uint64_t offset) const {
  const char* bytes = page(static_cast<std::size_t>(offset / kPageBytes)) + offset % kPageBytes;
  return loadWord(reinterpret_cast<const unsigned char*>(bytes));
}

bool WorkfileImage::holdsBytes(std::uint64_t offset, const unsigned char* bytes,
                               std::size_t count) const {
  while (count > 0) {
    const auto within = static_cast<std::size_t>(offset % kPageBytes);
    // Compares up to the page's end at most: 10 bytes from offset 65530 are taken as 6 from page 0
    // and 4 from page 1.
    const std::size_t part = std::min(count, kPageBytes - within);
    if (std::memcmp(page(static_cast<std::size_t>(offset / kPageBytes)) + within, bytes, part) !=
        0) {
      return false;
    }
    offset += part;
    bytes += part;
    count -= part;
  }
  return true;
}

std::string WorkfileImage::bytes() const {
  std::string out;
  out.reserve(static_cast<std::size_t>(size()));
  forEachPiece([&](const char* piece, std::size_t count) {
    out.append(piece, count);
    return true;
  });
  return out;
}

void ImageBuilder::indexEntry(ByteOffset index, int k, const IndexEntry& entry) {
  const auto offset = static_cast<std::uint64_t>(entryOffset(index, k).bytes);
  write(offset, entry.a);
  write(offset + kWordBytes, entry.b);
}

void ImageBuilder::block(Pru pru, std::optional<std::int32_t> limit) {
  pru_ = pru;
  // A block named again keeps its records and limit. current_ may point into the map because later
  // insertions do not move its elements.
  auto [block, isNew] = blocks_.try_emplace(pru);
  current_ = &block->second;
  if (isNew) {
    const auto limitOffset = static_cast<std::uint64_t>(textBlockOffset(pru).bytes);
    // This write has to precede the noting of the pending limit, since write cancels a limit
    // pending at its offset.
    write(limitOffset, 0);
    pendingLimits_[limitOffset] = pru;
    const std::uint64_t slot = limitOffset / kLimitSlotBytes;
    if (slot >= pendingSlots_.size()) {
      pendingSlots_.resize(slot + 1);
    }
    pendingSlots_[slot] = true;
  }
  if (limit) {
    current_->limit = limit;
  }
}

bool ImageBuilder::record(CdcWord header, std::span<const CdcWord> text, std::string& error) {
  // Both checks come before the first write, so a refused record leaves the block as it was. A
  // block must have been chosen before.
  if (static_cast<std::int64_t>(text.size()) > kMaxTextWords) {
    error = "text needs " + std::to_string(text.size()) + " words, a record holds at most " +
            std::to_string(kMaxTextWords);
    return false;
  }
  const int length = 1 + static_cast<int>(text.size());
  if (current_->nextWord + length > kBlockWords) {
    error = "records of block " + std::to_string(pru_.number) + " run past word " +
            std::to_string(kLastBlockWord);
    return false;
  }
  auto offset =
      static_cast<std::uint64_t>(wordOffset(textBlockOffset(pru_), current_->nextWord).bytes);
  write(offset, header);
  for (const CdcWord word : text) {
    offset += kWordBytes;
    write(offset, word);
  }
  current_->nextWord += length;
  return true;
}

void ImageBuilder::finish() {
  for (const auto& [offset, pru] : pendingLimits_) {
    const Block& block = blocks_.at(pru);
    // Goes to the image directly, because the builder's own write would erase from pendingLimits_
    // during this loop. A block without records gets kFirstRecordWord unless a limit was given.
    image_.write(offset, static_cast<std::uint32_t>(block.limit.value_or(block.nextWord)));
  }
  pendingLimits_.clear();
  pendingSlots_.clear();
}

}  // namespace qebpl::description
