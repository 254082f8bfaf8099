#include "io/file_input.h"

#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qebpl {

std::FILE* openInput(const char* name) {
  return std::strcmp(name, "-") == 0 ? stdin : std::fopen(name, "rb");
}

void closeInput(std::FILE* file) {
  if (file != stdin) {
    static_cast<void>(std::fclose(file));  // read only: nothing to lose
  }
}

bool readLines(std::FILE* file, const std::function<bool(std::string_view)>& line, int& error) {
  char* buffer = nullptr;
  std::size_t capacity = 0;
  ssize_t length = 0;
  errno = 0;
  while ((length = getline(&buffer, &capacity, file)) >= 0 &&
         line(std::string_view(buffer, static_cast<std::size_t>(length)))) {
    errno = 0;
  }
  // getline ends at the end of the file, or at a failure of a read or of
  // memory for a line; one that failed without saying why counts as an
  // input/output error.
  error = 0;
  if (length < 0 && (std::ferror(file) != 0 || std::feof(file) == 0)) {
    error = errno != 0 ? errno : EIO;
  }
  std::free(buffer);
  return error == 0;
}

}  // namespace qebpl
