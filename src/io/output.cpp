#include "io/output.h"

#include <cstring>

namespace qebpl {

Output::Output(std::FILE* sink) : sink_(sink) {
  if (sink_ == stdout) {  // other streams, such as memory streams, keep their buffers
    static_cast<void>(std::setvbuf(sink_, nullptr, _IONBF, 0));
  }
}

void Output::write(const char* text, std::size_t bytes) {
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
}

void Output::puts(const char* text) {
  write(text, std::strlen(text));
}

bool Output::flush() {
  if (sink_ != nullptr && !failed_) {
    if (std::fwrite(buffer_, 1, used_, sink_) != used_ || std::fflush(sink_) != 0) {
      failed_ = true;
    }
  }
  used_ = 0;
  return !failed_;
}

}  // namespace qebpl
