// The writer of both programs' messages to standard error: one line at a
// time, in one write. A terminal is shown the line as the listing is
// (io/terminal_text.h: ^[ for ESC, ^G for BEL, ^M for CR), so that a file
// name or a text that holds control bytes sends none to the screen; a file or
// a pipe gets the bytes as they are.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace qebpl {

// Writes `line` to `sink` (standard error, or a stream of a test; null
// writes nothing), shown safely when `sink` is a terminal.
void writeMessage(std::FILE* sink, std::string_view line);

// `text` with every byte that is not printable ASCII (20-7E) written as
// \xHH, so that a message that quotes a token of its input is seen whole
// and is ASCII.
std::string shownBytes(std::string_view text);

// The text of printf's `format` with its arguments, written as writeMessage
// writes it.
[[gnu::format(printf, 2, 3)]] void printMessage(std::FILE* sink, const char* format, ...);

}  // namespace qebpl
