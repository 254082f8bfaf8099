// Standard output of a run: one large buffer, written out with fwrite when it
// fills and at the end. It remembers whether every write succeeded, so that a
// full disk or a broken pipe is never reported as a complete listing.
//
// On standard output the buffer is the only one: stdout is made unbuffered,
// so that each flush is a single write of the whole buffer, not a stdio
// buffer's worth and then the rest. 64 KiB is what a pipe holds by default,
// so a flush into a pipe whose reader keeps up never waits for the reader.
#pragma once

#include <cstddef>
#include <cstdio>

namespace qebpl {

class Output {
 public:
  static constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

  // `sink` null discards everything (the fuzzer lists into nowhere). When it
  // is stdout, nothing may have been written to it yet.
  explicit Output(std::FILE* sink);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Room for `bytes` (at most kBufferBytes) to be filled and then committed.
  char* reserve(std::size_t bytes) {
    if (kBufferBytes - used_ < bytes) {
      flush();
    }
    return buffer_ + used_;
  }
  void commit(std::size_t bytes) { used_ += bytes; }

  void write(const char* text, std::size_t bytes);
  void puts(const char* text);  // a NUL-terminated text, no newline added
  void put(char byte) {
    *reserve(1) = byte;
    ++used_;
  }

  // Writes out the buffer and flushes the sink; false once any write failed.
  bool flush();
  bool failed() const { return failed_; }

 private:
  std::FILE* sink_;
  std::size_t used_ = 0;
  bool failed_ = false;
  char buffer_[kBufferBytes];
};

}  // namespace qebpl
