#include "io/output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qebpl {

namespace {

// The length of the text that shows `byte` on a terminal, written into
// `shown` (room for 2): ^X for a control byte but TAB and newline, else the
// byte itself.
int showOnTerminal(unsigned char byte, char* shown) {
  constexpr unsigned char kDelete = 0x7F;
  constexpr unsigned char kFirstPrintable = 0x20;
  constexpr unsigned char kCaretFlip = 0x40;  // ^A is 01 with bit 6 set; ^? is 7F without it
  if ((byte < kFirstPrintable && byte != '\t' && byte != '\n') || byte == kDelete) {
    shown[0] = '^';
    shown[1] = static_cast<char>(byte ^ kCaretFlip);
    return 2;
  }
  shown[0] = static_cast<char>(byte);
  return 1;
}

}  // namespace

int writeAll(int descriptor, const char* text, std::size_t bytes) {
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t written = ::write(descriptor, text + done, bytes - done);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return written < 0 ? errno : EIO;
    }
    done += static_cast<std::size_t>(written);
  }
  return 0;
}

bool Output::write(const char* text, std::size_t bytes) {
  while (bytes > 0) {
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
  used_ = 0;
  return error_ == 0;
}

void Output::writeRaw(const char* bytes, std::size_t count) {
  if (error_ != 0) {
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
