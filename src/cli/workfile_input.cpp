#include "cli/workfile_input.h"

#include <cerrno>
#include <cstring>

#include "io/temporary_copy.h"

namespace qebpl {

namespace {

// The error of a failed stream operation; a stream that failed without
// saying why counts as an input/output error.
int lastError() {
  return errno != 0 ? errno : EIO;
}

void zeroFrom(void* buffer, std::size_t from, std::size_t bytes) {
  std::memset(static_cast<unsigned char*>(buffer) + from, 0, bytes - from);
}

// Reads up to `bytes` at the stream's position; the rest of the buffer is
// zeroed.
ReadResult readHere(std::FILE* stream, void* buffer, std::size_t bytes) {
  errno = 0;
  ReadResult result;
  result.bytes = std::fread(buffer, 1, bytes, stream);
  if (result.bytes < bytes && std::ferror(stream) != 0) {
    result.error = lastError();
  }
  zeroFrom(buffer, result.bytes, bytes);
  return result;
}

}  // namespace

WorkfileInput::WorkfileInput(std::FILE* file)
    : file_(file), seekable_(std::fseek(file, 0, SEEK_SET) == 0) {
  // Every read goes straight into the caller's buffer: no read-ahead.
  static_cast<void>(std::setvbuf(file_, nullptr, _IONBF, 0));
}

WorkfileInput::~WorkfileInput() {
  if (kept_ != nullptr) {
    static_cast<void>(std::fclose(kept_));  // removes the temporary file
  }
  static_cast<void>(std::fclose(file_));  // read only: nothing to lose
}

ReadResult WorkfileInput::readAt(std::int64_t offset, void* buffer, std::size_t bytes) {
  if (error_ != 0 || offset < 0) {  // after a failed read, or PRU 0
    zeroFrom(buffer, 0, bytes);
    return {0, error_};
  }
  const ReadResult result =
      seekable_ ? readInPlace(offset, buffer, bytes) : readKept(offset, buffer, bytes);
  error_ = result.error;
  return result;
}

ReadResult WorkfileInput::readInPlace(std::int64_t offset, void* buffer, std::size_t bytes) {
  // A stream that refuses a position past its end (a memory stream) has no
  // bytes there, as a regular file has none.
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
    zeroFrom(buffer, 0, bytes);
    return {};
  }
  return readHere(file_, buffer, bytes);
}

ReadResult WorkfileInput::readKept(std::int64_t offset, void* buffer, std::size_t bytes) {
  // What arrived before a failed read of the stream is served as a file
  // read that fails there would give it.
  const auto start = static_cast<std::uint64_t>(offset);
  const int streamError = keepUpTo(start + bytes, buffer, bytes);
  if (start >= keptBytes_) {
    zeroFrom(buffer, 0, bytes);
    return {0, streamError};
  }
  if (std::fseek(kept_, static_cast<long>(start), SEEK_SET) != 0) {
    zeroFrom(buffer, 0, bytes);
    return {0, lastError()};
  }
  const std::uint64_t available = keptBytes_ - start;
  const std::size_t wanted = available < bytes ? static_cast<std::size_t>(available) : bytes;
  ReadResult result = readHere(kept_, buffer, wanted);
  zeroFrom(buffer, wanted, bytes);
  if (result.error == 0) {
    result.error = streamError;
  }
  return result;
}

int WorkfileInput::keepUpTo(std::uint64_t end, void* buffer, std::size_t bytes) {
  if (end > kHighestNamedByte) {
    end = kHighestNamedByte;
  }
  if (keptBytes_ >= end || streamEnded_) {
    return 0;
  }
  if (kept_ == nullptr) {
    int error = 0;
    kept_ = openTemporaryCopy(error);
    if (kept_ == nullptr) {
      copyFailed_ = true;
      return error;
    }
  }
  while (keptBytes_ < end && !streamEnded_) {
    const std::uint64_t missing = end - keptBytes_;
    const std::size_t chunk = missing < bytes ? static_cast<std::size_t>(missing) : bytes;
    const ReadResult got = readHere(file_, buffer, chunk);
    streamEnded_ = got.bytes < chunk;
    errno = 0;
    if (std::fseek(kept_, static_cast<long>(keptBytes_), SEEK_SET) != 0 ||
        std::fwrite(buffer, 1, got.bytes, kept_) != got.bytes) {
      copyFailed_ = true;
      return lastError();
    }
    keptBytes_ += got.bytes;
    if (got.error != 0) {
      return got.error;
    }
  }
  return 0;
}

}  // namespace qebpl
