#include "file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qebpl::builder {

namespace {

bool isStandard(const char* name) {
  return std::strcmp(name, "-") == 0;
}

}  // namespace

bool readFileBytes(const char* name, std::size_t limit, std::string& bytes) {
  std::FILE* file = isStandard(name) ? stdin : std::fopen(name, "rb");
  if (file == nullptr) {
    return false;
  }
  bytes.clear();
  static char buffer[1 << 16];
  std::size_t count = 0;
  bool tooLong = false;
  while (!tooLong && (count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.append(buffer, count);
    tooLong = bytes.size() > limit;
  }
  const int readError = std::ferror(file) != 0 ? errno : 0;
  if (!isStandard(name)) {
    static_cast<void>(std::fclose(file));  // read only: nothing to lose
  }
  errno = tooLong ? EFBIG : readError;
  return !tooLong && readError == 0;
}

bool writeFileBytes(const char* name, const std::string& bytes) {
  std::FILE* file = isStandard(name) ? stdout : std::fopen(name, "wb");
  if (file == nullptr) {
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  int writeError = written ? 0 : errno;
  const bool closed = isStandard(name) ? std::fflush(file) == 0 : std::fclose(file) == 0;
  if (!closed && writeError == 0) {
    writeError = errno;
  }
  errno = writeError;
  return written && closed;
}

}  // namespace qebpl::builder
