/*
 * Gives out the bytes and words of a file from memory, or through a cache of 32 pages of 64 KiB.
 * at(), byteAt() and readAt() get paged bytes from page(), which fills a slot from the input or
 * from a patched original. Though const, these calls change the cache and the record of failed
 * reads, so threads sharing an object need a lock.
 */
#include "description/file_words.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qebpl::builder {

FileWords::FileWords(RandomAccessInput& input, std::uint64_t size)
    : size_(size),
      input_(&input),
      cache_(new unsigned char[kPageBytes * kCachedPages]),
      endedAt_(size) {}

FileWords::FileWords(int descriptor, std::uint64_t size)
    : size_(size),
      ownInput_(std::make_unique<RandomAccessInput>(descriptor)),
      input_(ownInput_.get()),
      cache_(new unsigned char[kPageBytes * kCachedPages]),
      endedAt_(size) {}

// Keeps a pointer to `original`, which has to outlive this view.
FileWords::FileWords(const FileWords& original, std::uint64_t size, std::vector<BytePatch> patches)
    : size_(size),
      original_(&original),
      patches_(std::move(patches)),
      cache_(new unsigned char[kPageBytes * kCachedPages]),
      endedAt_(size) {}

FileWords::~FileWords() = default;

void FileWords::patchedPage(std::uint64_t begin, unsigned char* bytes, std::size_t wanted) const {
  original_->readAt(static_cast<std::int64_t>(begin), bytes, wanted);
  const std::uint64_t end = begin + wanted;
  for (const BytePatch& patch : patches_) {
    // Copies the part of the patch that lies in this page; a patch across a page border is put in
    // piece by piece as each page is loaded.
    const std::uint64_t from = std::max(begin, patch.offset);
    const std::uint64_t to = std::min<std::uint64_t>(end, patch.offset + patch.bytes.size());
    if (from < to) {
      std::memcpy(bytes + (from - begin), patch.bytes.data() + (from - patch.offset), to - from);
    }
  }
}

const unsigned char* FileWords::page(std::uint64_t index) const {
  // Pages 1 and 33 share slot 1, so a returned pointer holds only until another page takes its
  // slot.
  const std::size_t slot = index % kCachedPages;
  unsigned char* bytes = cache_.get() + slot * kPageBytes;
  if (cached_[slot] && cachedPage_[slot] == index) {
    return bytes;
  }
  const std::uint64_t begin = index * kPageBytes;
  // The page must begin before `size_`, or the subtraction wraps around; callers check this first.
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kPageBytes, size_ - begin));
  if (original_ != nullptr) {
    patchedPage(begin, bytes, wanted);
    std::memset(bytes + wanted, 0, kPageBytes - wanted);
    cachedPage_[slot] = index;
    cached_[slot] = true;
    return bytes;
  }
  const ReadResult got = input_->readAt(static_cast<std::int64_t>(begin), bytes, wanted);
  if (got.error != 0 && error_ == 0) {
    error_ = got.error;
  }
  // Keeps the earliest end seen over all short reads.
  if (got.error == 0 && got.bytes < wanted && begin + got.bytes < endedAt_) {
    endedAt_ = begin + got.bytes;
  }
  // A failed page is cached as well, so it is not read again while it keeps its slot.
  std::memset(bytes + got.bytes, 0, kPageBytes - got.bytes);
  cachedPage_[slot] = index;
  cached_[slot] = true;
  return bytes;
}

unsigned char FileWords::byteAt(std::int64_t offset) const {
  if (!holds(offset)) {
    return 0;
  }
  const auto at = static_cast<std::uint64_t>(offset);
  if (!paged()) {
    return static_cast<unsigned char>(bytes_[static_cast<std::size_t>(at)]);
  }
  return page(at / kPageBytes)[at % kPageBytes];
}

ReadResult FileWords::readAt(std::int64_t offset, void* buffer, std::size_t bytes) const {
  auto* out = static_cast<unsigned char*>(buffer);
  ReadResult result;
  const auto begin = static_cast<std::uint64_t>(offset);
  if (offset >= 0 && begin < size_) {
    // Counted by `size_`; a failed read shows in error(), not in this result.
    result.bytes = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, size_ - begin));
  }
  if (result.bytes == 0) {
    // nothing of the file: an empty file in memory may have no bytes at all
  } else if (!paged()) {
    std::memcpy(out, bytes_.data() + begin, result.bytes);
  } else {
    for (std::size_t done = 0; done < result.bytes;) {
      const std::uint64_t at = begin + done;
      // Stops at the page border: 10 bytes from offset 65530 are copied as 6 and then 4.
      const std::size_t inPage = static_cast<std::size_t>(
          std::min<std::uint64_t>(kPageBytes - at % kPageBytes, result.bytes - done));
      std::memcpy(out + done, page(at / kPageBytes) + at % kPageBytes, inPage);
      done += inPage;
    }
  }
  std::memset(out + result.bytes, 0, bytes - result.bytes);
  return result;
}

CdcWord FileWords::at(std::int64_t offset) const {
  const auto begin = static_cast<std::uint64_t>(offset);
  if (paged() && offset >= 0 && begin % kPageBytes <= kPageBytes - kWordBytes && begin < size_) {
    // One page holds the whole word; what lies past the end reads as zero.
    return loadWord(page(begin / kPageBytes) + begin % kPageBytes);
  }
  // For words across two pages, in memory, or starting outside the file: at offset -3 the first
  // three bytes are 0 and the rest come from the file's start.
  unsigned char bytes[kWordBytes];
  for (std::size_t b = 0; b < kWordBytes; ++b) {
    bytes[b] = byteAt(offset + static_cast<std::int64_t>(b));
  }
  return loadWord(bytes);
}

}  // namespace qebpl::builder
