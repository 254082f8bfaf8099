/*
 * Opens a path or bytes in memory as a stdio stream or a bounded input; a null result leaves a
 * nonzero errno for the caller to raise.
 */
#include "python/source.h"

#include <cerrno>
#include <string_view>

namespace plovex {

std::FILE* Source::openFile() const {
  errno = 0;
  std::FILE* file = inMemory() ? fmemopen(const_cast<char*>(bytes->data()), bytes->size(), "rb")
                               : std::fopen(path.c_str(), "rb");
  if (file == nullptr && errno == 0) {
    errno = ENOENT;
  }
  return file;
}

std::unique_ptr<qebpl::RandomAccessInput> Source::open(std::uint64_t bound) const {
  if (inMemory()) {
    const std::string_view view(*bytes);
    // substr stops at the end: 10 bytes under a bound of 512 stay 10.
    return std::make_unique<qebpl::RandomAccessInput>(view.substr(0, bound));
  }
  std::FILE* file = openFile();
  if (file == nullptr) {
    return nullptr;
  }
  return std::make_unique<qebpl::RandomAccessInput>(file, bound);
}

}  // namespace plovex
