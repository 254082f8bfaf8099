// The output of a run: one large buffer, written out when it fills and at the
// end, to a stream or to a file that it opens by name. It keeps the first
// failure, and writes nothing after it, so that a full disk or a broken pipe
// is never reported as a complete listing or description. 64 KiB is what a
// pipe holds by default, so a flush into a pipe whose reader keeps up never
// waits for the reader.
//
// A stream (the tests' and the fuzzers' memory streams) is written with
// fwrite, a string in memory appended to. A file opened by name is replaced whole or not at all.
// "-" is standard output. A regular file, or a name that does not exist yet, is written to a new
// temporary file in the same directory, which finish() syncs and renames over the name once every
// write has succeeded; until then the name keeps what it held. A new file gets the mode 0666 less
// the umask, a replaced one keeps its permission bits. Anything else (a pipe, a FIFO, a terminal, a
// device) is written straight. These are written with write(2), whose error is kept.
//
// A terminal (standard output, or a named device, that isatty) is shown every
// byte safely, as io/terminal_text.h says: each control byte but TAB and
// newline as `cat -v` writes it. Every other output gets the bytes as they
// are.
//
// While a temporary file exists, every signal whose default action ends the
// process and that a user or the system sends (kCleanupSignals) removes it
// before it ends the process by the same signal (a signal that was ignored
// stays ignored). One output at a time is written through a temporary file.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <string>

namespace qebpl {

// Holds back, while it lives, the signals that remove the temporary file of
// an output before they end the process: a temporary file made under it is
// removed, or known to the signal handler, before any of them can end the
// process.
class CleanupSignalsHeld {
 public:
  CleanupSignalsHeld();
  ~CleanupSignalsHeld();
  CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
  CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

// Writes all `bytes` of `text` to `descriptor` at its offset, again where a
// signal interrupted a write; the error of the write that failed, 0 when all
// were written.
int writeAll(int descriptor, const char* text, std::size_t bytes);

// True when `outputName` ("-": standard output) names the same regular file,
// by device and inode, as the one open on `inputDescriptor`.
bool namesSameFile(const char* outputName, int inputDescriptor);

// What both programs say when standard output cannot be written, after
// their name.
inline constexpr char kStandardOutputFailed[] = "error writing standard output";

class Output {
 public:
  static constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

  // Writes to `sink`; null discards everything (the fuzzer lists into
  // nowhere).
  explicit Output(std::FILE* sink) : sink_(sink) {}
  // Appends to `memory`, which must outlive the output.
  explicit Output(std::string& memory) : sink_(nullptr), memory_(&memory) {}
  // Writes nowhere until open() names a file.
  Output() : Output(nullptr) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output() { discard(); }

  // Opens the file `name` as described above; false, with error(), when the
  // file or its temporary file cannot be made.
  bool open(const char* name);

  // Room for `bytes` (at most kBufferBytes) to be filled and then committed.
  char* reserve(std::size_t bytes) {
    if (kBufferBytes - used_ < bytes) {
      flush();
    }
    return buffer_ + used_;
  }
  void commit(std::size_t bytes) { used_ += bytes; }

  // False once a write has failed.
  bool write(const char* text, std::size_t bytes);
  void puts(const char* text);  // a NUL-terminated text, no newline added
  void put(char byte) {
    *reserve(1) = byte;
    ++used_;
  }

  // Writes out the buffer, shown safely on a terminal (and flushes a
  // stream); false once any write failed.
  bool flush();
  // Writes out the rest and puts a file opened by name in place. False, with
  // error(), when a write, the sync, the closing or the rename failed; the
  // temporary file is then removed and the name left as it was.
  bool finish();

  bool failed() const { return error_ != 0; }
  // True when open() failed because the temporary file beside the output
  // could not be made; temporaryDirectory() is then the directory.
  bool temporaryFailed() const { return temporaryFailed_; }
  const char* temporaryDirectory() const { return directory_.c_str(); }
  // The reason of the first failure, 0 while none has failed.
  int error() const { return error_; }

 private:
  // Opens the temporary file that replaces target_, with the permission bits
  // `mode`.
  bool openReplacement(mode_t mode);
  // Removes the temporary file, if any, and leaves the name as it was.
  void discard();
  // The temporary file is gone, renamed or removed: the signals end the
  // process as they did before it.
  void endReplacing();
  void writeRaw(const char* bytes, std::size_t count);
  void writeShown();
  void fail(int error) {  // keeps the first error; 0 is none
    if (error_ == 0) {
      error_ = error;
    }
  }

  std::FILE* sink_;
  std::string* memory_ = nullptr;  // appended to, in place of a stream
  int descriptor_ = -1;            // a file opened by name, when not negative
  bool standard_ = false;          // that file is standard output
  bool replacing_ = false;         // written through a temporary file
  bool terminal_ = false;          // a terminal: control bytes are shown as ^X
  bool temporaryFailed_ = false;
  std::string target_;     // the file that the temporary file replaces
  std::string directory_;  // its directory, which holds the temporary file
  std::size_t used_ = 0;
  int error_ = 0;
  char buffer_[kBufferBytes];
};

}  // namespace qebpl
