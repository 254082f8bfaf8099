/*
 * Wraps an opened file, or a view of bytes cut at the bound, in a RandomAccessInput.
 */
#include "operations/source.h"

#include <cerrno>
#include <cstdio>

#include "io/file_input.h"

namespace qebpl {

namespace {

Result<Source> sourceOf(std::FILE* file, std::uint64_t bound) {
  if (file == nullptr) {
    // An open that failed with errno still 0 counts as ENOENT.
    return Failure(Failure::Kind::cannotOpen, errno != 0 ? errno : ENOENT);
  }
  return std::make_unique<RandomAccessInput>(file, bound);
}

}  // namespace

Result<Source> openFile(const char* path, std::uint64_t bound) {
  // Cleared, or an older error could pass for this one.
  errno = 0;
  return sourceOf(std::fopen(path, "rb"), bound);
}

Result<Source> openSource(const char* name, std::uint64_t bound) {
  errno = 0;
  return sourceOf(openInput(name), bound);
}

Source sourceOfBytes(std::string_view bytes, std::uint64_t bound) {
  return std::make_unique<RandomAccessInput>(bytes.substr(0, bound));
}

}  // namespace qebpl
