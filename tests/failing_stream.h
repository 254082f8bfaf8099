// A stream of bytes in memory whose reads from `failAt` on fail with EIO,
// as a disk or a pipe may fail part way: opened as a FILE without a
// descriptor, which the input reads as a stream, and unbuffered, so that it
// is read exactly as far as its reader reads it. It remembers how far that
// was.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>  // fopencookie: g++ and clang++ define _GNU_SOURCE for C++
#include <cstring>
#include <limits>
#include <string>

namespace qebpl::testing {

struct FailingStream {
  std::string bytes;
  std::size_t failAt = std::numeric_limits<std::size_t>::max();
  std::size_t position = 0;
};

inline ssize_t readFailing(void* cookie, char* buffer, std::size_t size) {
  auto& stream = *static_cast<FailingStream*>(cookie);
  if (stream.position >= stream.failAt) {
    errno = EIO;
    return -1;
  }
  const std::size_t end = std::min(stream.failAt, stream.bytes.size());
  const std::size_t n = std::min(size, end - std::min(end, stream.position));
  std::memcpy(buffer, stream.bytes.data() + stream.position, n);
  stream.position += n;
  return static_cast<ssize_t>(n);
}

inline std::FILE* openFailingStream(FailingStream& stream) {
  std::FILE* file = fopencookie(&stream, "rb", {readFailing, nullptr, nullptr, nullptr});
  EXPECT_NE(file, nullptr);
  static_cast<void>(std::setvbuf(file, nullptr, _IONBF, 0));
  return file;
}

}  // namespace qebpl::testing
