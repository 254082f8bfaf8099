/*
 * Reads words at byte offsets, from a descriptor through a small cache of pages or, when the
 * descriptor is negative, from bytes in memory. A word that lies within one page is taken straight
 * from it; others are joined byte by byte. A failed read does not stop the caller: the missing
 * bytes become zeros, and error_ keeps the first cause.
 */
#include "file_words.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qebpl::builder {

FileWords::FileWords(int descriptor, std::uint64_t size)
    : size_(size),
      descriptor_(descriptor),
      cache_(new unsigned char[kPageBytes * kCachedPages]),
      endedAt_(size) {}

FileWords::~FileWords() = default;

const unsigned char* FileWords::page(std::uint64_t index) const {
  // A page has one possible slot, so pages whose indexes differ by a multiple of kCachedPages
  // replace each other, and a returned pointer is good only until that happens.
  const std::size_t slot = index % kCachedPages;
  unsigned char* bytes = cache_.get() + slot * kPageBytes;
  if (cached_[slot] && cachedPage_[slot] == index) {
    return bytes;
  }
  const std::uint64_t begin = index * kPageBytes;
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kPageBytes, size_ - begin));
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t count =
        pread(descriptor_, bytes + got, wanted - got, static_cast<off_t>(begin + got));
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      if (error_ == 0) {
        error_ = errno;
      }
      break;
    }
    if (count == 0) {
      // Keeps the lowest offset at which the file proved shorter than size_.
      if (begin + got < endedAt_) {
        endedAt_ = begin + got;
      }
      break;
    }
    got += static_cast<std::size_t>(count);
  }
  std::memset(bytes + got, 0, kPageBytes - got);
  cachedPage_[slot] = index;
  cached_[slot] = true;
  return bytes;
}

unsigned char FileWords::byteAt(std::int64_t offset) const {
  if (!holds(offset)) {
    return 0;
  }
  const auto at = static_cast<std::uint64_t>(offset);
  if (descriptor_ < 0) {
    return static_cast<unsigned char>(bytes_[static_cast<std::size_t>(at)]);
  }
  return page(at / kPageBytes)[at % kPageBytes];
}

CdcWord FileWords::at(std::int64_t offset) const {
  CdcWord word = 0;
  const auto begin = static_cast<std::uint64_t>(offset);
  // The test against size_ matters to page, whose unsigned size_ - begin would wrap for a page
  // past the end.
  if (descriptor_ >= 0 && offset >= 0 && begin % kPageBytes <= kPageBytes - kWordBytes &&
      begin < size_) {
    // One page holds the whole word; what lies past the end reads as zero.
    const unsigned char* bytes = page(begin / kPageBytes) + begin % kPageBytes;
    // The lowest offset holds the lowest bits: bytes 34 12 followed by zeros give 0x1234.
    for (int b = static_cast<int>(kWordBytes) - 1; b >= 0; --b) {
      word = (word << 8) | bytes[b];
    }
    return word;
  }
  for (int b = static_cast<int>(kWordBytes) - 1; b >= 0; --b) {
    word = (word << 8) | byteAt(offset + b);
  }
  return word;
}

}  // namespace qebpl::builder
