// The bytes of an input at any position: the one source that the lister, the
// check, the describer and the salvage read. Every read copies into the
// caller's buffer; nothing of the input is handed out by pointer.
//
// - A regular file or a block device is read with pread, as it is at the
//   time of each read.
// - Anything else (a pipe, a FIFO, a terminal, a character device, standard
//   input, which is read from where it stands) is a stream: it is read
//   forward only as far as the reads need, never past the bound that its
//   maker gives, and what arrives is kept in an unlinked temporary file in
//   temporaryDirectory(), which serves every read as a regular file would.
// - Bytes in memory (tests, fuzzing).
// - A patched view of another input (the salvage's mended copy): the
//   original's bytes with patches laid over them.
//
// The first read that fails is kept: every later read gives no bytes and the
// same error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "format/cdc_word.h"
#include "format/walk.h"

namespace qebpl {

// The directory of the copies of streams: $TMPDIR when it is set and not
// empty, else /tmp.
const char* temporaryDirectory();

// Bytes that stand in place of an input's own from byte `offset` on.
struct BytePatch {
  std::uint64_t offset = 0;
  std::vector<unsigned char> bytes;
};

class RandomAccessInput {
 public:
  // Takes `file`, open for reading, and closes it at the end (standard
  // input stays open). No read reaches past byte `bound`.
  RandomAccessInput(std::FILE* file, std::uint64_t bound);
  // The file open on `descriptor`, read with pread; the descriptor stays
  // open.
  explicit RandomAccessInput(int descriptor);
  // The bytes themselves, which must outlive the input; their size is known.
  explicit RandomAccessInput(std::string_view bytes);
  // The bytes of `original` with `patches` (in order of offset, apart; they
  // must outlive the view) over them, `size` bytes long: what lies past the
  // original's end reads as zero where no patch gives it. Reads of the
  // original fail or end as the original keeps them; this view keeps no
  // error of its own.
  RandomAccessInput(RandomAccessInput& original, std::uint64_t size,
                    std::span<const BytePatch> patches);
  ~RandomAccessInput();
  RandomAccessInput(const RandomAccessInput&) = delete;
  RandomAccessInput& operator=(const RandomAccessInput&) = delete;

  // Reads `bytes` from byte `offset` into `buffer`; the part of the buffer
  // that gets no bytes is zeroed. A negative offset, or one at or past the
  // end of the input or the bound, gives no bytes and no error.
  ReadResult readAt(std::int64_t offset, void* buffer, std::size_t bytes);
  // The word at byte `offset`, least significant byte first; bytes that the
  // input does not give read as zero.
  CdcWord wordAt(std::int64_t offset);

  // Learns the size of the whole input: a file's own size, a stream read to
  // its end and kept. From then on no read reaches past it. False when the
  // input holds more than the bound (tooLong()), or a read or the copy
  // failed (error(), copyFailed()).
  bool readToEnd();
  // Learns the size of the whole input as readToEnd does, whatever the
  // bound, but keeps no more of a stream: what lies past the bytes kept is
  // read and counted, and cannot be read again. False when a read failed.
  bool countToEnd();
  // The size that readToEnd or countToEnd learnt (of bytes in memory and of
  // a patched view, their own).
  std::uint64_t size() const { return size_; }
  // True when byte `offset` lies within that size.
  bool holds(std::int64_t offset) const {
    return offset >= 0 && static_cast<std::uint64_t>(offset) < size_;
  }
  bool tooLong() const { return tooLong_; }

  // The descriptor of the file or stream read, -1 for bytes in memory and a
  // patched view.
  int descriptor() const;

  // The errno of the first failed read, 0 while none has failed.
  int error() const { return error_; }
  // True when that error is that the copy of the stream could not be made
  // or written.
  bool copyFailed() const { return copyFailed_; }
  // Where the input ended when a read after readToEnd found it shorter than
  // the size learnt: it shrank while it was read. size() while none has.
  std::uint64_t endedAt() const { return endedAt_ < size_ ? endedAt_ : size_; }

 private:
  enum class Kind { file, stream, memory, patched };

  ReadResult readKept(std::uint64_t offset, void* buffer, std::size_t bytes);
  ReadResult readPatched(std::uint64_t offset, void* buffer, std::size_t bytes);
  // Reads the stream into the copy until it holds `end` bytes (at most the
  // bound) or the stream ends; `buffer` (`bytes` long) carries the bytes to
  // the copy. The error of a failed read or write, 0 when none failed.
  int keepUpTo(std::uint64_t end, void* buffer, std::size_t bytes);
  int copyFailure(int error) {
    copyFailed_ = true;
    return error;
  }

  Kind kind_ = Kind::stream;
  std::FILE* file_ = nullptr;  // the file taken, closed at the end
  int descriptor_ = -1;        // of a file read with pread
  std::uint64_t bound_ = UINT64_MAX;
  int keptDescriptor_ = -1;  // the temporary copy of a stream, once made
  std::uint64_t keptBytes_ = 0;
  bool streamEnded_ = false;
  std::string_view memory_;                // the bytes in memory
  RandomAccessInput* original_ = nullptr;  // of a patched view
  std::span<const BytePatch> patches_;     // of a patched view
  std::uint64_t size_ = 0;
  std::uint64_t endedAt_ = UINT64_MAX;
  bool tooLong_ = false;
  int error_ = 0;
  bool copyFailed_ = false;
};

}  // namespace qebpl
