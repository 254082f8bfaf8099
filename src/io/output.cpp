#include "io/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qebpl {

Output::Output(std::FILE* sink) : sink_(sink) {
  if (sink_ == stdout) {  // other streams, such as memory streams, keep their buffers
    static_cast<void>(std::setvbuf(sink_, nullptr, _IONBF, 0));
    terminal_ = isatty(STDOUT_FILENO) == 1;
  }
}

bool Output::write(const char* text, std::size_t bytes) {
  while (bytes > 0) {
    const std::size_t room = kBufferBytes - used_;
    const std::size_t chunk = bytes < room ? bytes : room;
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
  writeBuffer();
  if (error_ == 0 && sink_ != nullptr) {
    errno = 0;
    if (std::fflush(sink_) != 0) {
      fail(errno != 0 ? errno : EIO);
    }
  }
  return error_ == 0;
}

void Output::writeBuffer() {
  if (terminal_) {
    writeShown();
  } else {
    writeRaw(buffer_, used_);
  }
  used_ = 0;
}

void Output::writeRaw(const char* bytes, std::size_t count) {
  if (error_ != 0) {
    return;
  }
  if (sink_ != nullptr) {
    errno = 0;
    if (std::fwrite(bytes, 1, count, sink_) != count) {
      fail(errno != 0 ? errno : EIO);
    }
    return;
  }
  std::size_t done = 0;
  while (descriptor_ >= 0 && done < count) {
    const ssize_t written = ::write(descriptor_, bytes + done, count - done);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      fail(written < 0 ? errno : EIO);
      return;
    }
    done += static_cast<std::size_t>(written);
  }
}

// The buffer through a small staging area, each byte as showOnTerminal
// shows it: a terminal is written far more slowly than this loop runs.
void Output::writeShown() {
  char shown[4096];
  std::size_t filled = 0;
  for (std::size_t i = 0; i < used_; ++i) {
    if (sizeof shown - filled < 2) {
      writeRaw(shown, filled);
      filled = 0;
    }
    filled += static_cast<std::size_t>(
        showOnTerminal(static_cast<unsigned char>(buffer_[i]), shown + filled));
  }
  writeRaw(shown, filled);
}

}  // namespace qebpl
