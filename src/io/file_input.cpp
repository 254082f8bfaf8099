#include "io/file_input.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "io/temporary_copy.h"

namespace qebpl {

namespace {

// The error of a failed stream operation; one that failed without saying
// why counts as an input/output error.
int streamError() {
  return errno != 0 ? errno : EIO;
}

}  // namespace

std::FILE* openInput(const char* name) {
  return std::strcmp(name, "-") == 0 ? stdin : std::fopen(name, "rb");
}

void closeInput(std::FILE* file) {
  if (file != stdin) {
    static_cast<void>(std::fclose(file));  // read only: nothing to lose
  }
}

RandomAccessInput::~RandomAccessInput() {
  if (copy_ != nullptr) {
    static_cast<void>(std::fclose(copy_));  // unlinked: removed as it closes
  }
  closeInput(file_);
}

int RandomAccessInput::descriptor() const {
  return fileno(copy_ != nullptr ? copy_ : file_);
}

bool RandomAccessInput::load(std::uint64_t limit) {
  struct stat status {};
  if (file_ != stdin && fstat(fileno(file_), &status) == 0 && S_ISREG(status.st_mode)) {
    size_ = static_cast<std::uint64_t>(status.st_size);
    return size_ <= limit || fail(LoadFailure::tooLong, EFBIG);
  }
  int error = 0;
  copy_ = openTemporaryCopy(error);
  if (copy_ == nullptr) {
    return fail(LoadFailure::copy, error);
  }
  static char buffer[1 << 16];
  for (;;) {
    errno = 0;
    const std::size_t count = std::fread(buffer, 1, sizeof buffer, file_);
    const int readError = std::ferror(file_) != 0 ? streamError() : 0;
    size_ += count;
    if (size_ > limit) {
      return fail(LoadFailure::tooLong, EFBIG);
    }
    errno = 0;
    if (std::fwrite(buffer, 1, count, copy_) != count) {
      return fail(LoadFailure::copy, streamError());
    }
    if (readError != 0) {
      return fail(LoadFailure::read, readError);
    }
    if (count < sizeof buffer) {  // the end of the stream
      return true;
    }
  }
}

bool readLines(std::FILE* file, const std::function<bool(std::string_view)>& line, int& error) {
  char* buffer = nullptr;
  std::size_t capacity = 0;
  bool stopped = false;
  errno = 0;
  ssize_t length = 0;
  while ((length = getline(&buffer, &capacity, file)) >= 0) {
    if (!line(std::string_view(buffer, static_cast<std::size_t>(length)))) {
      stopped = true;
      break;
    }
    errno = 0;
  }
  // getline ends at the end of the file, or at a failure of a read or of
  // memory for a line.
  error = 0;
  if (!stopped && (std::ferror(file) != 0 || std::feof(file) == 0)) {
    error = streamError();
  }
  std::free(buffer);
  return error == 0;
}

}  // namespace qebpl
