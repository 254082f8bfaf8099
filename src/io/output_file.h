// A file written piece by piece, replaced whole or not at all.
//
// "-" is standard output. A regular file, or a name that does not exist yet,
// is written to a new temporary file in the same directory, which commit()
// syncs and renames over the name once every write has succeeded; until
// then the name keeps what it held. A new file gets the mode 0666 less the
// umask, a replaced one keeps its permission bits. Anything else (a pipe, a
// FIFO, a terminal, a device) is written straight. After a failed write
// nothing more is written and the first failure is kept.
//
// While a temporary file exists, SIGHUP, SIGINT, SIGTERM and SIGXFSZ remove
// it before they end the process (a signal that was ignored stays ignored).
// One output at a time is written through a temporary file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace qebpl {

// True when `outputName` ("-": standard output) names the same regular file,
// by device and inode, as the one open on `inputDescriptor`.
bool namesSameFile(const char* outputName, int inputDescriptor);

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // discards what was not committed

  // False, with error(), when the file or its temporary file cannot be made.
  bool open(const char* name);
  bool put(const char* data, std::size_t count);
  // Writes out the rest and puts the file in place. False, with error(),
  // when a write, the sync, the closing or the rename failed; the temporary
  // file is then removed and the name left as it was.
  bool commit();
  // Removes the temporary file, if any, and leaves the name as it was.
  void discard();

  // The reason of the first call that failed, 0 while none has.
  int error() const { return error_; }
  bool isStandardOutput() const { return standard_; }

 private:
  // `permissions` of the file replaced, or -1 for a new file.
  bool openReplacement(const std::string& target, int permissions);
  void writeOut();
  void fail(int error) {
    if (error_ == 0) {
      error_ = error;
    }
  }

  static constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

  int descriptor_ = -1;
  bool standard_ = false;
  bool replacing_ = false;  // written through a temporary file
  std::string target_;      // the file that the temporary file replaces
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  int error_ = 0;
};

}  // namespace qebpl
