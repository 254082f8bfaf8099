/*
 * A message reaches the stream in a single fwrite, whose result is ignored. printMessage formats
 * its text and passes it to writeMessage, which picks raw bytes or the terminal form. shownBytes
 * writes nothing and only returns a string.
 */
#include "io/messages.h"

#include <unistd.h>

#include <cstdarg>
#include <string>

#include "io/terminal_text.h"

namespace qebpl {

void writeMessage(std::FILE* sink, std::string_view line) {
  if (sink == nullptr) {
    return;
  }
  const int descriptor = ::fileno(sink);  // -1 for a stream in memory
  if (descriptor < 0 || ::isatty(descriptor) == 0) {
    static_cast<void>(std::fwrite(line.data(), 1, line.size(), sink));
    return;
  }
  std::string shown;
  shown.reserve(line.size() * kMostShownBytes);
  for (const char byte : line) {
    char text[kMostShownBytes];
    shown.append(text, showOnTerminal(static_cast<unsigned char>(byte), text));
  }
  static_cast<void>(std::fwrite(shown.data(), 1, shown.size(), sink));
}

std::string shownBytes(std::string_view text) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    // Unsigned, as a negative char from 0x80 up would index outside kHexDigits.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte <= 0x7E) {
      shown += c;
    } else {
      shown += "\\x";
      // ESC, 0x1B, gives 1 here and B below.
      shown += kHexDigits[byte >> 4];
      shown += kHexDigits[byte & 0xF];
    }
  }
  return shown;
}

void printMessage(std::FILE* sink, const char* format, ...) {
  if (sink == nullptr) {
    return;
  }
  // The arguments are gone through twice, each time from their start: once
  // for the length, once for the text.
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  // A negative length is a formatting failure; it and an empty text write nothing.
  if (length > 0) {
    std::string line(static_cast<std::size_t>(length), '\0');
    va_start(arguments, format);
    // The extra byte is for the NUL, which lands on the string's own terminator.
    static_cast<void>(std::vsnprintf(line.data(), line.size() + 1, format, arguments));
    va_end(arguments);
    writeMessage(sink, line);
  }
}

}  // namespace qebpl
