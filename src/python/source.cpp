/*
 * Opens held bytes or a file by its path, and turns the file opener's failure value into a null
 * pointer plus errno.
 */
#include "python/source.h"

#include <cerrno>
#include <string_view>

#include "operations/source.h"

namespace plovex {

std::unique_ptr<qebpl::RandomAccessInput> Source::open(std::uint64_t bound) const {
  if (inMemory()) {
    return qebpl::sourceOfBytes(*bytes, bound);
  }
  auto opened = qebpl::openFile(path.c_str(), bound);
  if (!opened) {
    errno = opened.failure().error;
    return nullptr;
  }
  return std::move(opened.value());
}

}  // namespace plovex
