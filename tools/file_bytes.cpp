/*
 * Wraps stdio for input at any position, input line by line and output in pieces, with "-"
 * standing for a standard stream. Random access ends in one descriptor, either the opened file's
 * own or that of a temporary copy, so a caller reads both alike. Failures come back as false or
 * failed with the cause in errno; output remembers its first failure until close.
 */
#include "file_bytes.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qebpl::builder {

namespace {

bool isStandard(const char* name) {
  return std::strcmp(name, "-") == 0;
}

std::FILE* openForReading(const char* name) {
  return isStandard(name) ? stdin : std::fopen(name, "rb");
}

// Closes a file read from: nothing is lost when that fails.
void closeRead(std::FILE* file) {
  if (file != stdin) {
    static_cast<void>(std::fclose(file));
  }
}

}  // namespace

RandomAccessInput::~RandomAccessInput() {
  if (copy_ != nullptr) {
    static_cast<void>(std::fclose(copy_));  // a temporary file: removed as it closes
  }
  if (file_ != nullptr) {
    closeRead(file_);
  }
}

int RandomAccessInput::descriptor() const {
  return fileno(copy_ != nullptr ? copy_ : file_);
}

bool RandomAccessInput::open(const char* name, std::uint64_t limit) {
  file_ = openForReading(name);
  if (file_ == nullptr) {
    return false;
  }
  struct stat status {};
  // Standard input is copied even when it is redirected from a regular file, so its bytes count
  // from its current position, not from byte 0 of that file.
  if (!isStandard(name) && fstat(fileno(file_), &status) == 0 && S_ISREG(status.st_mode)) {
    size_ = static_cast<std::uint64_t>(status.st_size);
    errno = size_ > limit ? EFBIG : 0;
    return size_ <= limit;
  }
  copy_ = std::tmpfile();
  if (copy_ == nullptr) {
    return false;
  }
  static char buffer[1 << 16];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
    size_ += count;
    // Checked before the write, so the copy never grows past the limit; exactly `limit` bytes
    // still pass.
    if (size_ > limit) {
      errno = EFBIG;
      return false;
    }
    if (std::fwrite(buffer, 1, count, copy_) != count) {
      return false;
    }
  }
  // pread on the descriptor bypasses the stdio buffer, so bytes not yet flushed would be missing
  // from the copy.
  if (std::ferror(file_) != 0 || std::fflush(copy_) != 0) {
    return false;
  }
  return true;
}

LinesRead readFileLines(const char* name, const std::function<bool(std::string_view)>& line) {
  std::FILE* file = openForReading(name);
  if (file == nullptr) {
    return LinesRead::failed;
  }
  char* buffer = nullptr;
  std::size_t capacity = 0;
  LinesRead end = LinesRead::all;
  ssize_t length = 0;
  while ((length = getline(&buffer, &capacity, file)) >= 0) {
    // The view lasts only for this call, as getline reuses the buffer for the next line.
    if (!line(std::string_view(buffer, static_cast<std::size_t>(length)))) {
      end = LinesRead::stopped;
      break;
    }
  }
  // getline ends at the end of the file, or at a failure of a read or of
  // memory for a line.
  int readError = 0;
  // errno is saved before free and fclose can change it.
  if (end == LinesRead::all && (std::ferror(file) != 0 || std::feof(file) == 0)) {
    readError = errno != 0 ? errno : EIO;
  }
  std::free(buffer);
  closeRead(file);
  if (readError != 0) {
    errno = readError;
    return LinesRead::failed;
  }
  return end;
}

OutputFile::~OutputFile() {
  if (file_ != nullptr && !standard_) {
    static_cast<void>(std::fclose(file_));
  }
}

bool OutputFile::open(const char* name) {
  standard_ = isStandard(name);
  file_ = standard_ ? stdout : std::fopen(name, "wb");
  return file_ != nullptr;
}

bool OutputFile::put(const char* data, std::size_t count) {
  if (error_ == 0 && std::fwrite(data, 1, count, file_) != count) {
    error_ = errno != 0 ? errno : EIO;
  }
  return error_ == 0;
}

bool OutputFile::close() {
  // Cleared first, so that the destructor does not close the file a second time.
  std::FILE* file = file_;
  file_ = nullptr;
  const bool closed = standard_ ? std::fflush(file) == 0 : std::fclose(file) == 0;
  if (!closed && error_ == 0) {
    error_ = errno;
  }
  // An earlier failed put makes this false even when the closing itself succeeds.
  errno = error_;
  return error_ == 0;
}

}  // namespace qebpl::builder
