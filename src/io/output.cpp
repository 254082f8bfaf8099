/*
 * Bytes gather in buffer_ until flush sends them on, through writeShown for a terminal; both paths
 * end in writeRaw, which checks for an earlier error and picks the destination. After a failure,
 * flushes drop their bytes but still empty the buffer. Callers may therefore keep writing and
 * check once at the end.
 */
#include "io/output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/terminal_text.h"

namespace qebpl {

int writeAll(int descriptor, const char* text, std::size_t bytes) {
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t written = ::write(descriptor, text + done, bytes - done);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      // Zero written sets no errno, and retrying could loop forever.
      return written < 0 ? errno : EIO;
    }
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

bool Output::write(const char* text, std::size_t bytes) {
  while (bytes > 0) {
    // With 65,530 bytes held, 10 more go in as 6, a flush, then 4.
    const std::size_t chunk = std::min(bytes, kBufferBytes - used_);
    std::memcpy(buffer_ + used_, text, chunk);
    used_ += chunk;
    text += chunk;
    bytes -= chunk;
    if (used_ == kBufferBytes) {
      flush();
    }
  }
  return error_ == 0;
}

void Output::puts(const char* text) {
  write(text, std::strlen(text));
}

bool Output::flush() {
  if (terminal_) {
    writeShown();
  } else {
    writeRaw(buffer_, used_);
  }
  // Emptied even after a failure, or write's loop would find no room and never end.
  used_ = 0;
  return error_ == 0;
}

void Output::writeRaw(const char* bytes, std::size_t count) {
  if (error_ != 0) {
    return;
  }
  if (memory_ != nullptr) {
    memory_->append(bytes, count);
    return;
  }
  if (sink_ != nullptr) {
    errno = 0;
    if (std::fwrite(bytes, 1, count, sink_) != count || std::fflush(sink_) != 0) {
      fail(errno != 0 ? errno : EIO);
    }
    return;
  }
  if (descriptor_ >= 0) {
    fail(writeAll(descriptor_, bytes, count));
  }
}

// The buffer through a small staging area, each byte as showOnTerminal
// shows it: a terminal is written far more slowly than this loop runs.
void Output::writeShown() {
  char shown[4096];
  std::size_t filled = 0;
  for (std::size_t i = 0; i < used_; ++i) {
    // Room for the longest form of one byte must remain, or shown would overflow.
    if (sizeof shown - filled < kMostShownBytes) {
      writeRaw(shown, filled);
      filled = 0;
    }
    filled += showOnTerminal(static_cast<unsigned char>(buffer_[i]), shown + filled);
  }
  writeRaw(shown, filled);
}

}  // namespace qebpl
