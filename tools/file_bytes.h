// Files read and written by mkworkfile; "-" names standard input or standard
// output. A failure leaves errno as the system set it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace qebpl::builder {

// A file open to be read at any position (pread on `descriptor()`): the
// file itself when it is a regular file; else (a pipe, a terminal, standard
// input) a temporary copy of all it holds, at most `limit` bytes.
class RandomAccessInput {
 public:
  RandomAccessInput() = default;
  RandomAccessInput(const RandomAccessInput&) = delete;
  RandomAccessInput& operator=(const RandomAccessInput&) = delete;
  ~RandomAccessInput();

  // False, with errno, when the file cannot be opened or read or the copy
  // cannot be made; EFBIG for a file longer than `limit`.
  bool open(const char* name, std::uint64_t limit);
  int descriptor() const;
  std::uint64_t size() const { return size_; }

 private:
  std::FILE* file_ = nullptr;  // the file named, or standard input
  std::FILE* copy_ = nullptr;  // the temporary copy, where one is made
  std::uint64_t size_ = 0;
};

// How reading a file line by line ended.
enum class LinesRead { all, stopped, failed };

// Hands each line of the file `name` to `line`, its newline included (the
// last line may have none), until `line` returns false (stopped) or a read
// fails (failed, errno set).
LinesRead readFileLines(const char* name, const std::function<bool(std::string_view)>& line);

// A file written piece by piece. After a failed write nothing more is
// written, and close reports the first failure.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  bool open(const char* name);
  bool put(const char* data, std::size_t count);
  // False, with errno, when a write or the closing failed.
  bool close();

 private:
  std::FILE* file_ = nullptr;
  bool standard_ = false;
  int error_ = 0;
};

}  // namespace qebpl::builder
