// The bytes of the workfile at any position, from any kind of file.
//
// A file that can be positioned (a regular file, a block device) is read in
// place: a seek, then a read straight into the caller's buffer. A file that
// cannot (a pipe, a FIFO, a terminal) is read forward only as far as a read
// needs, and what arrives is kept in an unlinked temporary file (in $TMPDIR,
// else /tmp), from which every read at any position is served; the listing
// is then that of the same bytes in a regular file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "format/layout.h"
#include "format/walk.h"

namespace qebpl {

class WorkfileInput {
 public:
  // Takes `file`, open for reading, and closes it at the end.
  explicit WorkfileInput(std::FILE* file);
  ~WorkfileInput();
  WorkfileInput(const WorkfileInput&) = delete;
  WorkfileInput& operator=(const WorkfileInput&) = delete;

  // Reads `bytes` from byte `offset` into `buffer`. A negative offset, or
  // one at or past the end of the file, gives no bytes and no error. Once a
  // read has failed, every later read gives no bytes and the same error.
  ReadResult readAt(std::int64_t offset, void* buffer, std::size_t bytes);
  // True when the error is that the temporary file that keeps the stream's
  // bytes could not be made or written.
  bool copyFailed() const { return copyFailed_; }

 private:
  ReadResult readInPlace(std::int64_t offset, void* buffer, std::size_t bytes);
  ReadResult readKept(std::int64_t offset, void* buffer, std::size_t bytes);
  // Copies the stream into the kept file until it holds `end` bytes or the
  // stream ends, through `buffer` (`bytes` long) as the transfer buffer.
  int keepUpTo(std::uint64_t end, void* buffer, std::size_t bytes);

  std::FILE* file_;
  bool seekable_;
  std::FILE* kept_ = nullptr;  // the stream's bytes so far, when it cannot seek
  std::uint64_t keptBytes_ = 0;
  bool streamEnded_ = false;
  int error_ = 0;  // the error of the first failed read
  bool copyFailed_ = false;
};

// No read of the walk reaches past this byte: the end of the subindex that the
// largest 20-bit pru names, which lies beyond the end of any text block
// (about 512 MiB plus one block). A stream is never kept beyond it.
inline constexpr std::uint64_t kHighestNamedByte = [] {
  const auto subindexEnd =
      static_cast<std::uint64_t>(pruOffset(kMaxPru)) + std::uint64_t{kSubindexWords} * kWordBytes;
  const auto blockEnd = static_cast<std::uint64_t>(textBlockOffset(kMaxPru)) +
                        std::uint64_t{kBlockWords} * kWordBytes;
  return subindexEnd > blockEnd ? subindexEnd : blockEnd;
}();

}  // namespace qebpl
