// Files read and written by mkworkfile; "-" names standard input or standard
// output. A failure leaves errno as the system set it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace qebpl::builder {

// Reads the file `name` into `bytes`; at most `limit` bytes, false (errno
// EFBIG) for a longer one.
bool readFileBytes(const char* name, std::size_t limit, std::string& bytes);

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
