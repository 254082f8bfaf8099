#include "io/random_access_input.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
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

// The window of a file read in place: 128 KiB, the size of cat's reads,
// read from a multiple of 4 KiB into memory aligned so: the kernel copies
// whole pages fastest.
constexpr std::size_t kWindowWords = std::size_t{1} << 14;
constexpr std::size_t kWindowBytes = kWindowWords * kWordBytes;
constexpr std::size_t kWindowAlignment = 4096;

// The windows of the last input that ended, kept for the next one: a check
// of thousands of small files maps and faults in its windows once, not for
// every file.
std::atomic<CdcWord*> spareWindows[2] = {nullptr, nullptr};

std::size_t atMost(std::uint64_t available, std::size_t bytes) {
  return available < bytes ? static_cast<std::size_t>(available) : bytes;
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

// Reads up to `bytes` from byte `offset` of the file open on `descriptor`;
// fewer only at its end or at a failure, and the rest of the buffer is left
// as it was.
ReadResult readSome(int descriptor, std::uint64_t offset, void* buffer, std::size_t bytes) {
  auto* out = static_cast<unsigned char*>(buffer);
  ReadResult result;
  while (result.bytes < bytes) {
    const ssize_t count = pread(descriptor, out + result.bytes, bytes - result.bytes,
                                static_cast<off_t>(offset + result.bytes));
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      result.error = errno;
      break;
    }
    if (count == 0) {
      break;
    }
    result.bytes += static_cast<std::size_t>(count);
  }
  return result;
}

// readSome, with the rest of the buffer zeroed.
ReadResult readFrom(int descriptor, std::uint64_t offset, void* buffer, std::size_t bytes) {
  const ReadResult result = readSome(descriptor, offset, buffer, bytes);
  zeroFrom(buffer, result.bytes, bytes);
  return result;
}

// Writes `bytes` at byte `offset` of the file open on `descriptor`; the
// error of the write that failed, 0 when all were written.
int writeTo(int descriptor, std::uint64_t offset, const void* buffer, std::size_t bytes) {
  const auto* in = static_cast<const unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t count =
        pwrite(descriptor, in + done, bytes - done, static_cast<off_t>(offset + done));
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return count < 0 ? errno : EIO;
    }
    done += static_cast<std::size_t>(count);
  }
  return 0;
}

}  // namespace

RandomAccessInput::RandomAccessInput(std::FILE* file, std::uint64_t bound, KeptCopy copy)
    : file_(file), bound_(bound), copy_(copy) {
  const int descriptor = fileno(file_);
  if (descriptor >= 0) {
    // Every read goes straight into the caller's buffer: nothing is taken
    // from a pipe or a terminal ahead of the reads. A stream of the process's
    // own (a memory stream) keeps its buffer, without which stdio would call
    // it for every byte.
    static_cast<void>(std::setvbuf(file_, nullptr, _IONBF, 0));
  }
  if (file_ == stdin) {
    return;  // read from where it stands, as whoever ran the program left it
  }
  struct stat status {};
  if (descriptor >= 0) {
    if (fstat(descriptor, &status) == 0 && (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode))) {
      descriptor_ = descriptor;
      kind_ = Kind::descriptor;
    }
  } else if (std::fseek(file_, 0, SEEK_SET) == 0) {
    kind_ = Kind::seekable;
  }
}

RandomAccessInput::RandomAccessInput(int descriptor)
    : descriptor_(descriptor), kind_(Kind::descriptor), bound_(UINT64_MAX) {}

RandomAccessInput::~RandomAccessInput() {
  std::free(keptMemory_);
  if (keptFile_ != nullptr) {
    static_cast<void>(std::fclose(keptFile_));  // unlinked: removed as it closes
  }
  if (file_ != nullptr && file_ != stdin) {
    static_cast<void>(std::fclose(file_));  // read only: nothing to lose
  }
}

ReadResult RandomAccessInput::readAt(std::int64_t offset, void* buffer, std::size_t bytes) {
  const auto start = static_cast<std::uint64_t>(offset);
  if (error_ != 0 || offset < 0 || start >= bound_) {  // after a failed read, or PRU 0
    zeroFrom(buffer, 0, bytes);
    return {0, error_};
  }
  const std::size_t wanted = atMost(bound_ - start, bytes);
  const ReadResult result = kind_ == Kind::stream ? readKept(offset, buffer, wanted)
                                                  : readInPlace(offset, buffer, wanted);
  zeroFrom(buffer, wanted, bytes);
  error_ = result.error;
  return result;
}

const CdcWord* RandomAccessInput::wordsInPlace(std::int64_t offset, std::size_t count) {
  const std::size_t bytes = count * kWordBytes;
  const auto start = static_cast<std::uint64_t>(offset);
  if (kind_ != Kind::descriptor || error_ != 0 || offset < 0 ||
      bytes > kWindowBytes - kWindowAlignment || start >= bound_ || bound_ - start < bytes) {
    return nullptr;
  }
  const auto holds = [&](const Window& window) {
    return start >= window.offset && start - window.offset + bytes <= window.bytes &&
           (start - window.offset) % kWordBytes == 0;
  };
  // The window read last, then the one before it; else the one before it is
  // read again, so that the words given last stay where they are.
  if (!holds(windows_[current_])) {
    const int other = 1 - current_;
    if (!holds(windows_[other])) {
      fillWindow(windows_[other], windows_[current_], start, bytes);
      if (!holds(windows_[other])) {
        return nullptr;  // the file ends inside them, or the read failed
      }
    }
    current_ = other;
  }
  const Window& window = windows_[current_];
  return window.words.get() + (start - window.offset) / kWordBytes;
}

CdcWord* RandomAccessInput::takeWindow() {
  for (std::atomic<CdcWord*>& spare : spareWindows) {
    if (CdcWord* words = spare.exchange(nullptr)) {
      return words;
    }
  }
  return static_cast<CdcWord*>(std::aligned_alloc(kWindowAlignment, kWindowBytes));
}

void RandomAccessInput::FreeWindow::operator()(CdcWord* words) const {
  for (std::atomic<CdcWord*>& spare : spareWindows) {
    CdcWord* none = nullptr;
    if (spare.compare_exchange_strong(none, words)) {
      return;
    }
  }
  std::free(words);
}

void RandomAccessInput::fillWindow(Window& window, const Window& last, std::uint64_t offset,
                                   std::size_t bytes) {
  if (window.words == nullptr) {
    window.words.reset(takeWindow());
    if (window.words == nullptr) {
      return;  // readAt reads them
    }
  }
  // A read that follows the last window, or falls just past it, goes on
  // forward for a whole window; any other reads what was asked.
  const bool forward =
      last.bytes > 0 && offset >= last.offset && offset - last.offset < last.bytes + kWindowBytes;
  const std::uint64_t from = offset - offset % kWindowAlignment;
  const std::size_t wanted = atMost(bound_ - from, forward ? kWindowBytes : offset - from + bytes);
  const ReadResult result = readSome(descriptor_, from, window.words.get(), wanted);
  window.offset = from;
  window.bytes = result.error != 0 ? 0 : result.bytes;
  window.read = ++windowReads_;
}

ReadResult RandomAccessInput::readInPlace(std::int64_t offset, void* buffer, std::size_t bytes) {
  if (kind_ == Kind::descriptor) {
    return readFrom(descriptor_, static_cast<std::uint64_t>(offset), buffer, bytes);
  }
  // A stream that refuses a position past its end (a memory stream) has no
  // bytes there, as a regular file has none.
  if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
    zeroFrom(buffer, 0, bytes);
    return {};
  }
  return readHere(file_, buffer, bytes);
}

ReadResult RandomAccessInput::readKept(std::int64_t offset, void* buffer, std::size_t bytes) {
  // What arrived before a failed read of the stream is served as a file
  // read that fails there would give it.
  const auto start = static_cast<std::uint64_t>(offset);
  const int streamError = keepUpTo(start + bytes, buffer, bytes);
  if (start >= keptBytes_) {
    zeroFrom(buffer, 0, bytes);
    return {0, streamError};
  }
  const std::size_t wanted = atMost(keptBytes_ - start, bytes);
  ReadResult result;
  if (keptMemory_ != nullptr) {
    std::memcpy(buffer, keptMemory_ + start, wanted);
    result.bytes = wanted;
  } else {
    result = readFrom(fileno(keptFile_), start, buffer, wanted);
  }
  zeroFrom(buffer, result.bytes, bytes);
  if (result.error == 0) {
    result.error = streamError;
  }
  return result;
}

bool RandomAccessInput::reserveMemory(std::uint64_t end) {
  if (end <= keptCapacity_) {
    return true;
  }
  std::uint64_t capacity = keptCapacity_ > 0 ? keptCapacity_ : std::uint64_t{1} << 16;
  while (capacity < end) {
    capacity *= 2;
  }
  if (capacity > bound_) {
    capacity = end > bound_ ? end : bound_;
  }
  errno = 0;
  void* grown = std::realloc(keptMemory_, static_cast<std::size_t>(capacity));
  if (grown == nullptr) {
    return false;
  }
  keptMemory_ = static_cast<unsigned char*>(grown);
  keptCapacity_ = capacity;
  return true;
}

int RandomAccessInput::keepUpTo(std::uint64_t end, void* buffer, std::size_t bytes) {
  if (end > bound_) {
    end = bound_;
  }
  while (keptBytes_ < end && !streamEnded_) {
    const std::size_t chunk = atMost(end - keptBytes_, bytes);
    if (copy_ == KeptCopy::memory && !reserveMemory(keptBytes_ + chunk)) {
      return copyFailure(errno != 0 ? errno : ENOMEM);
    }
    void* arriving = copy_ == KeptCopy::memory ? keptMemory_ + keptBytes_ : buffer;
    const ReadResult got = readHere(file_, arriving, chunk);
    streamEnded_ = got.bytes < chunk;
    if (got.bytes == 0 && got.error != 0) {
      return got.error;  // nothing to keep
    }
    if (copy_ == KeptCopy::temporaryFile) {
      if (keptFile_ == nullptr) {
        int error = 0;
        keptFile_ = openTemporaryCopy(error);
        if (keptFile_ == nullptr) {
          return copyFailure(error);
        }
      }
      const int error = writeTo(fileno(keptFile_), keptBytes_, buffer, got.bytes);
      if (error != 0) {
        return copyFailure(error);
      }
    }
    keptBytes_ += got.bytes;
    if (got.error != 0) {
      return got.error;
    }
  }
  return 0;
}

bool RandomAccessInput::readToEnd() {
  if (kind_ == Kind::stream) {
    static unsigned char buffer[std::size_t{1} << 16];
    if (error_ == 0) {
      error_ = keepUpTo(bound_, buffer, sizeof buffer);
    }
    if (error_ != 0) {
      return false;
    }
    size_ = keptBytes_;
    if (!streamEnded_) {  // as many bytes as the bound allows: is there one more?
      const ReadResult more = readHere(file_, buffer, 1);
      tooLong_ = more.bytes > 0;
      error_ = more.error;
      streamEnded_ = !tooLong_;
    }
    return !tooLong_ && error_ == 0;
  }
  struct stat status {};
  off_t end = 0;
  if (kind_ == Kind::descriptor && fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode)) {
    end = status.st_size;
  } else if (kind_ == Kind::descriptor) {
    end = lseek(descriptor_, 0, SEEK_END);
  } else {
    end = fseeko(file_, 0, SEEK_END) == 0 ? ftello(file_) : -1;
  }
  if (end < 0) {
    error_ = lastError();
    return false;
  }
  size_ = static_cast<std::uint64_t>(end);
  tooLong_ = size_ > bound_;
  return !tooLong_;
}

bool RandomAccessInput::countToEnd() {
  if (kind_ != Kind::stream) {
    readToEnd();
    tooLong_ = false;
    return error_ == 0;
  }
  static unsigned char buffer[std::size_t{1} << 16];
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
