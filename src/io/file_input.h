// Files read whole or line by line: a description, a file to describe;
// "-" names standard input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>

namespace qebpl {

// The file `name` open for reading raw bytes, standard input for "-"; null,
// with errno, when it cannot be opened.
std::FILE* openInput(const char* name);

// Closes a file that openInput opened (standard input stays open).
void closeInput(std::FILE* file);

// What stopped the loading of an input.
enum class LoadFailure { none, read, tooLong, copy };

// A file open to be read at any position (pread on `descriptor()`): the
// file itself when it is a regular file; else (a pipe, a terminal, standard
// input) a temporary copy of all it holds, at most `limit` bytes.
class RandomAccessInput {
 public:
  // Takes `file`, from openInput, and closes it at the end.
  explicit RandomAccessInput(std::FILE* file) : file_(file) {}
  RandomAccessInput(const RandomAccessInput&) = delete;
  RandomAccessInput& operator=(const RandomAccessInput&) = delete;
  ~RandomAccessInput();

  // False when the file cannot be read, is longer than `limit` or the copy
  // cannot be made or written; failure() and error() say which and why.
  bool load(std::uint64_t limit);
  int descriptor() const;
  std::uint64_t size() const { return size_; }
  LoadFailure failure() const { return failure_; }
  int error() const { return error_; }

 private:
  bool fail(LoadFailure failure, int error) {
    failure_ = failure;
    error_ = error;
    return false;
  }

  std::FILE* file_;            // the file named, or standard input
  std::FILE* copy_ = nullptr;  // the temporary copy, where one is made
  std::uint64_t size_ = 0;
  LoadFailure failure_ = LoadFailure::none;
  int error_ = 0;
};

// Hands each line of `file` to `line`, its newline included (the last line
// may have none), until `line` returns false. False, with `error` set, when
// a read failed.
bool readLines(std::FILE* file, const std::function<bool(std::string_view)>& line, int& error);

}  // namespace qebpl
