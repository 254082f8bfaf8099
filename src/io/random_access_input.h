// The bytes of an input at any position, from any kind of file.
//
// A file that holds its bytes in place (a regular file, a block device, or a
// stream without a descriptor that can be positioned, such as a memory
// stream) is read where it lies: pread, or a seek and a read, straight into
// the caller's buffer. Anything else (a pipe, a FIFO, a terminal, a character
// device, and standard input, which is read from where it stands) is a
// stream: it is read forward only as far as the reads need, never past the
// bound that its maker gives, and what arrives is kept, in an unlinked
// temporary file (io/temporary_copy.h) or in memory as the maker chooses;
// every read at any position is served from what is kept, so that the bytes
// read are those the same stream would give in a regular file.
//
// A file read with pread also gives its words where they lie, without a
// copy (wordsInPlace): a walk that reads its blocks in the order they lie
// reads the file in large pieces, as cat does, and not one block at a time.
//
// The first read that fails is kept: every later read gives no bytes and the
// same error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "format/cdc_word.h"
#include "format/walk.h"

namespace qebpl {

// Where the bytes of a stream are kept.
enum class KeptCopy { temporaryFile, memory };

class RandomAccessInput {
 public:
  // Takes `file`, open for reading, and closes it at the end (standard
  // input stays open). No read reaches past byte `bound`. A file with a
  // descriptor is made unbuffered, so that a stream is read no further than
  // the reads need; one without keeps the buffer it has.
  RandomAccessInput(std::FILE* file, std::uint64_t bound, KeptCopy copy = KeptCopy::temporaryFile);
  // The file open on `descriptor` read in place with pread; the descriptor
  // stays open.
  explicit RandomAccessInput(int descriptor);
  ~RandomAccessInput();
  RandomAccessInput(const RandomAccessInput&) = delete;
  RandomAccessInput& operator=(const RandomAccessInput&) = delete;

  // Reads `bytes` from byte `offset` into `buffer`; the part of the buffer
  // that gets no bytes is zeroed. A negative offset, or one at or past the
  // end of the file or the bound, gives no bytes and no error. A file read in
  // place that gives fewer bytes than it held has shrunk.
  ReadResult readAt(std::int64_t offset, void* buffer, std::size_t bytes);

  // The `count` words from byte `offset` in the file's order, where a file
  // read with pread holds all of them: they stay valid until the call after
  // the next one, so that a walk may hold a block while it reads the next.
  // Null for any other input, for a word the file does not hold whole, and
  // after a failed read: readAt then gives the bytes, zeros and error.
  const CdcWord* wordsInPlace(std::int64_t offset, std::size_t count);
  // The read that put the words wordsInPlace gave last where they lie,
  // numbered from 1. Every word it gave of that read is still valid, and
  // stays so until the call after the next one: a walk may hold the blocks
  // of one read while it reads the next.
  std::uint64_t placeRead() const { return windows_[current_].read; }

  // Learns the size of the whole input: a file's own size, a stream read to
  // its end and kept. False when the input holds more than the bound
  // (tooLong()), or a read or the copy failed (error(), copyFailed()).
  bool readToEnd();
  // Learns the size of the whole input as readToEnd does, whatever the
  // bound, but keeps no more of a stream: what lies past the bytes kept is
  // read and counted, and cannot be read again. False when a read failed.
  bool countToEnd();
  // The size that readToEnd or countToEnd learnt.
  std::uint64_t size() const { return size_; }
  bool tooLong() const { return tooLong_; }

  // The errno of the first failed read, 0 while none has failed.
  int error() const { return error_; }
  // True when that error is that the copy of the stream could not be made
  // or written.
  bool copyFailed() const { return copyFailed_; }

 private:
  enum class Kind { descriptor, seekable, stream };

  ReadResult readInPlace(std::int64_t offset, void* buffer, std::size_t bytes);
  ReadResult readKept(std::int64_t offset, void* buffer, std::size_t bytes);
  // Reads the stream into the copy until it holds `end` bytes (at most the
  // bound) or the stream ends; `buffer` (`bytes` long) carries the bytes to a
  // temporary file. The error of a failed read or write, 0 when none failed.
  int keepUpTo(std::uint64_t end, void* buffer, std::size_t bytes);
  // Makes room in memory for `end` bytes kept; false, with errno, when
  // there is none.
  bool reserveMemory(std::uint64_t end);
  struct Window;
  // Reads into `window` from byte `offset`: as much as it holds when the
  // reads go forward from the `last` window, else `bytes`.
  void fillWindow(Window& window, const Window& last, std::uint64_t offset, std::size_t bytes);
  int copyFailure(int error) {
    copyFailed_ = true;
    return error;
  }

  std::FILE* file_ = nullptr;  // null when read from a descriptor it was given
  int descriptor_ = -1;        // read with pread when not negative
  Kind kind_ = Kind::stream;
  std::uint64_t bound_ = 0;
  KeptCopy copy_ = KeptCopy::temporaryFile;
  std::FILE* keptFile_ = nullptr;        // the temporary file, once made
  unsigned char* keptMemory_ = nullptr;  // the bytes in memory (malloc)
  std::uint64_t keptCapacity_ = 0;
  std::uint64_t keptBytes_ = 0;
  bool streamEnded_ = false;
  std::uint64_t size_ = 0;
  bool tooLong_ = false;
  int error_ = 0;
  bool copyFailed_ = false;
  // Gives a window back for the next input to take (takeWindow).
  struct FreeWindow {
    void operator()(CdcWord* words) const;
  };
  // A window: the one an earlier input gave back, else a new one; null
  // when there is no memory for it.
  static CdcWord* takeWindow();
  // The two windows of a file read with pread, each made on first use.
  struct Window {
    std::unique_ptr<CdcWord, FreeWindow> words;
    std::uint64_t offset = 0;  // the byte of the file at words[0]
    std::uint64_t bytes = 0;   // the bytes it holds
    std::uint64_t read = 0;    // the read that filled it, numbered from 1
  };
  Window windows_[2];
  int current_ = 0;  // the window read last
  std::uint64_t windowReads_ = 0;
};

}  // namespace qebpl
