// The words of a file as the lister reads them: the word at byte `offset`,
// least significant byte first; bytes before the file or past its end read
// as zero. The bytes are either in memory or read through an input
// (io/random_access_input.h) a page at a time, so that describing a large
// file does not hold it whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "format/cdc_word.h"
#include "format/walk.h"
#include "io/random_access_input.h"

namespace qebpl::builder {

// Bytes that stand in place of a file's own from byte `offset` on.
struct BytePatch {
  std::uint64_t offset = 0;
  std::vector<unsigned char> bytes;
};

class FileWords {
 public:
  explicit FileWords(std::string_view bytes)
      : bytes_(bytes), size_(bytes.size()), endedAt_(bytes.size()) {}
  // The first `size` bytes of `input`, read as they are needed. A read that
  // fails or comes up short reads as zeros and is kept: as `error`, or as
  // `endedAt` for a file that has shrunk.
  FileWords(RandomAccessInput& input, std::uint64_t size);
  // The same of the file open on `descriptor`, read in place.
  FileWords(int descriptor, std::uint64_t size);
  // The words of `original` with `patches` (in order of offset, apart) in
  // place of its bytes, `size` bytes long: what lies past the original's end
  // reads as zero where no patch gives it. Reads of the original fail or
  // end as the original keeps them; this view keeps no error of its own.
  FileWords(const FileWords& original, std::uint64_t size, std::vector<BytePatch> patches);
  FileWords(const FileWords&) = delete;
  FileWords& operator=(const FileWords&) = delete;
  ~FileWords();

  CdcWord at(std::int64_t offset) const;
  // The bytes from `offset` into `buffer`, as the walk reads them: those
  // past the end read as zero and are not counted.
  ReadResult readAt(std::int64_t offset, void* buffer, std::size_t bytes) const;
  std::uint64_t size() const { return size_; }
  // True when byte `offset` lies in the file.
  bool holds(std::int64_t offset) const {
    return offset >= 0 && static_cast<std::uint64_t>(offset) < size_;
  }
  // The errno of the first read that failed, 0 while none has.
  int error() const { return error_; }
  // Where the file ended when a read found it shorter than `size`: it
  // shrank while it was read. `size` while no read has.
  std::uint64_t endedAt() const { return endedAt_; }

 private:
  static constexpr std::size_t kPageBytes = std::size_t{1} << 16;
  static constexpr std::size_t kCachedPages = 32;

  // The bytes of page `index` (kPageBytes from index * kPageBytes on).
  const unsigned char* page(std::uint64_t index) const;
  unsigned char byteAt(std::int64_t offset) const;
  // True when the bytes are read a page at a time, from an input or from
  // the original of a patched view.
  bool paged() const { return input_ != nullptr || original_ != nullptr; }
  // The page's bytes from the original, with the patches over them.
  void patchedPage(std::uint64_t begin, unsigned char* bytes, std::size_t wanted) const;

  std::string_view bytes_;
  std::uint64_t size_;
  std::unique_ptr<RandomAccessInput> ownInput_;  // the input on a descriptor given
  RandomAccessInput* input_ = nullptr;           // null when the bytes are in memory
  const FileWords* original_ = nullptr;          // of a patched view
  std::vector<BytePatch> patches_;
  // Pages read from the file, each in the slot of its index modulo
  // kCachedPages.
  std::unique_ptr<unsigned char[]> cache_;
  mutable std::array<std::uint64_t, kCachedPages> cachedPage_{};
  mutable std::array<bool, kCachedPages> cached_{};
  mutable int error_ = 0;
  mutable std::uint64_t endedAt_;
};

}  // namespace qebpl::builder
