#include "io/random_access_input.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/output.h"

namespace qebpl {

namespace {

// What a stream is read in when no read asks for more: the bytes carried
// to its copy, or counted and dropped.
constexpr std::size_t kCarryBytes = std::size_t{1} << 16;

// The error of a failed stream operation; a stream that failed without
// saying why counts as an input/output error.
int lastError() {
  return errno != 0 ? errno : EIO;
}

std::size_t atMost(std::uint64_t available, std::size_t bytes) {
  return available < bytes ? static_cast<std::size_t>(available) : bytes;
}

// The descriptor of a new temporary file, open for reading and writing and
// unlinked as soon as it exists (the signals that end the process held back
// meanwhile, so that none leaves it behind): it goes with the process however
// the process ends. -1, with errno, when none can be made.
int openTemporaryCopy() {
  char path[4096];
  const int length = std::snprintf(path, sizeof path, "%s/qebpl-copy.XXXXXX", temporaryDirectory());
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const CleanupSignalsHeld held;
  const int descriptor = mkstemp(path);
  if (descriptor >= 0) {
    static_cast<void>(unlink(path));
  }
  return descriptor;
}

// Reads up to `bytes` at the stream's position.
ReadResult readHere(std::FILE* stream, void* buffer, std::size_t bytes) {
  errno = 0;
  ReadResult result;
  result.bytes = std::fread(buffer, 1, bytes, stream);
  if (result.bytes < bytes && std::ferror(stream) != 0) {
    result.error = lastError();
  }
  return result;
}

// Reads up to `bytes` from byte `offset` of the file open on `descriptor`;
// fewer only at its end or at a failure.
ReadResult readFrom(int descriptor, std::uint64_t offset, void* buffer, std::size_t bytes) {
  auto* out = static_cast<unsigned char*>(buffer);
  ReadResult result;
  while (result.bytes < bytes) {
    const ssize_t count = pread(descriptor, out + result.bytes, bytes - result.bytes,
                                static_cast<off_t>(offset + result.bytes));
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {  // the end of the file, or a failure
      result.error = count < 0 ? errno : 0;
      break;
    }
    result.bytes += static_cast<std::size_t>(count);
  }
  return result;
}

}  // namespace

const char* temporaryDirectory() {
  const char* directory = std::getenv("TMPDIR");
  return directory != nullptr && directory[0] != '\0' ? directory : "/tmp";
}

RandomAccessInput::RandomAccessInput(std::FILE* file, std::uint64_t bound)
    : file_(file), bound_(bound) {
  const int descriptor = fileno(file_);
  if (descriptor < 0) {
    return;  // a stream of the process's own keeps its buffer, without which
             // stdio would call it for every byte
  }
  // Unbuffered: every read goes straight into the caller's buffer, and
  // nothing is taken from a pipe or a terminal ahead of the reads.
  static_cast<void>(std::setvbuf(file_, nullptr, _IONBF, 0));
  struct stat status {};
  // Standard input is read from where it stands, as whoever ran the program
  // left it.
  if (file_ != stdin && fstat(descriptor, &status) == 0 &&
      (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode))) {
    descriptor_ = descriptor;
    kind_ = Kind::file;
  }
}

RandomAccessInput::RandomAccessInput(int descriptor) : kind_(Kind::file), descriptor_(descriptor) {}

int RandomAccessInput::descriptor() const {
  if (descriptor_ >= 0) {
    return descriptor_;
  }
  return file_ != nullptr ? fileno(file_) : -1;
}

RandomAccessInput::RandomAccessInput(std::string_view bytes)
    : kind_(Kind::memory), bound_(bytes.size()), memory_(bytes), size_(bytes.size()) {}

RandomAccessInput::RandomAccessInput(RandomAccessInput& original, std::uint64_t size,
                                     std::span<const BytePatch> patches)
    : kind_(Kind::patched), bound_(size), original_(&original), patches_(patches), size_(size) {}

RandomAccessInput::~RandomAccessInput() {
  if (keptDescriptor_ >= 0) {
    static_cast<void>(close(keptDescriptor_));  // unlinked: removed as it closes
  }
  if (file_ != nullptr && file_ != stdin) {
    static_cast<void>(std::fclose(file_));  // read only: nothing to lose
  }
}

ReadResult RandomAccessInput::readAt(std::int64_t offset, void* buffer, std::size_t bytes) {
  const auto start = static_cast<std::uint64_t>(offset);
  ReadResult result;
  if (error_ != 0 || offset < 0 || start >= bound_) {  // after a failed read, or PRU 0
    result.error = error_;
  } else {
    const std::size_t wanted = atMost(bound_ - start, bytes);
    switch (kind_) {
      case Kind::file:
        result = readFrom(descriptor_, start, buffer, wanted);
        break;
      case Kind::stream:
        result = readKept(start, buffer, wanted);
        break;
      case Kind::memory:
        std::memcpy(buffer, memory_.data() + start, wanted);
        result.bytes = wanted;
        break;
      case Kind::patched:
        result = readPatched(start, buffer, wanted);
        break;
    }
    error_ = result.error;
    if (result.error == 0 && result.bytes < wanted && start + result.bytes < size_) {
      endedAt_ = std::min(endedAt_, start + result.bytes);  // shorter than its size said
    }
  }
  std::memset(static_cast<unsigned char*>(buffer) + result.bytes, 0, bytes - result.bytes);
  return result;
}

CdcWord RandomAccessInput::wordAt(std::int64_t offset) {
  unsigned char bytes[kWordBytes];
  readAt(offset, bytes, kWordBytes);
  return loadWord(bytes);
}

ReadResult RandomAccessInput::readPatched(std::uint64_t offset, void* buffer, std::size_t bytes) {
  auto* out = static_cast<unsigned char*>(buffer);
  original_->readAt(static_cast<std::int64_t>(offset), out, bytes);
  const std::uint64_t end = offset + bytes;
  for (const BytePatch& patch : patches_) {
    const std::uint64_t from = std::max(offset, patch.offset);
    const std::uint64_t to = std::min<std::uint64_t>(end, patch.offset + patch.bytes.size());
    if (from < to) {
      std::memcpy(out + (from - offset), patch.bytes.data() + (from - patch.offset), to - from);
    }
  }
  return {bytes, 0};
}

ReadResult RandomAccessInput::readKept(std::uint64_t offset, void* buffer, std::size_t bytes) {
  // What arrived before a failed read of the stream is served as a file
  // read that fails there would give it.
  const int streamError = keepUpTo(offset + bytes, buffer, bytes);
  if (offset >= keptBytes_) {
    return {0, streamError};
  }
  ReadResult result = readFrom(keptDescriptor_, offset, buffer, atMost(keptBytes_ - offset, bytes));
  if (result.error == 0) {
    result.error = streamError;
  }
  return result;
}

int RandomAccessInput::keepUpTo(std::uint64_t end, void* buffer, std::size_t bytes) {
  end = std::min(end, bound_);
  while (keptBytes_ < end && !streamEnded_) {
    const std::size_t chunk = atMost(end - keptBytes_, bytes);
    const ReadResult got = readHere(file_, buffer, chunk);
    streamEnded_ = got.bytes < chunk;
    if (got.bytes == 0 && got.error != 0) {
      return got.error;  // nothing to keep
    }
    if (keptDescriptor_ < 0) {
      keptDescriptor_ = openTemporaryCopy();
      if (keptDescriptor_ < 0) {
        return copyFailure(errno);
      }
    }
    // Every write appends: the reads of the copy, with pread, leave its
    // offset where the last write ended.
    const int error = writeAll(keptDescriptor_, static_cast<const char*>(buffer), got.bytes);
    if (error != 0) {
      return copyFailure(error);
    }
    keptBytes_ += got.bytes;
    if (got.error != 0) {
      return got.error;
    }
  }
  return 0;
}

bool RandomAccessInput::readToEnd() {
  if (kind_ == Kind::memory || kind_ == Kind::patched) {
    return true;
  }
  if (kind_ == Kind::stream) {
    unsigned char buffer[kCarryBytes];
    if (error_ == 0) {
      error_ = keepUpTo(bound_, buffer, sizeof buffer);
    }
    if (error_ != 0) {
      return false;
    }
    if (!streamEnded_) {  // as many bytes as the bound allows: is there one more?
      const ReadResult more = readHere(file_, buffer, 1);
      tooLong_ = more.bytes > 0;
      error_ = more.error;
      streamEnded_ = !tooLong_;
    }
    size_ = keptBytes_;
  } else {
    struct stat status {};
    const off_t end = fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode)
                          ? status.st_size
                          : lseek(descriptor_, 0, SEEK_END);
    if (end < 0) {
      error_ = lastError();
      return false;
    }
    size_ = static_cast<std::uint64_t>(end);
    tooLong_ = size_ > bound_;
  }
  if (tooLong_ || error_ != 0) {
    return false;
  }
  bound_ = size_;
  return true;
}

bool RandomAccessInput::countToEnd() {
  if (kind_ != Kind::stream) {
    readToEnd();
    tooLong_ = false;
    return error_ == 0;
  }
  unsigned char buffer[kCarryBytes];
  std::uint64_t counted = keptBytes_;
  while (error_ == 0 && !streamEnded_) {
    const ReadResult more = readHere(file_, buffer, sizeof buffer);
    counted += more.bytes;
    error_ = more.error;
    streamEnded_ = more.bytes < sizeof buffer;
  }
  size_ = counted;
  return error_ == 0;
}

}  // namespace qebpl
