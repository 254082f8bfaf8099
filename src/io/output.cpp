#include "io/output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qebpl {

Output::Output(std::FILE* sink) : sink_(sink) {
  if (sink_ == stdout) {  // other streams, such as memory streams, keep their buffers
    static_cast<void>(std::setvbuf(sink_, nullptr, _IONBF, 0));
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
  if (error_ == 0 && sink_ != nullptr) {
    errno = 0;
    if (std::fwrite(buffer_, 1, used_, sink_) != used_ || std::fflush(sink_) != 0) {
      fail(errno != 0 ? errno : EIO);
    }
  } else if (descriptor_ >= 0) {
    writeOut();
  }
  used_ = 0;
  return error_ == 0;
}

void Output::writeOut() {
  std::size_t done = 0;
  while (error_ == 0 && done < used_) {
    const ssize_t count = ::write(descriptor_, buffer_ + done, used_ - done);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      fail(count < 0 ? errno : EIO);
      break;
    }
    done += static_cast<std::size_t>(count);
  }
  used_ = 0;
}

}  // namespace qebpl
