// How a terminal is shown every byte safely, standard output's listings and
// standard error's messages alike: each control byte but TAB and newline as
// `cat -v` writes it, 00-1F as ^@-^_ and 7F as ^?, so that a hostile file or
// file name sends no escape sequence, carriage return or backspace to the
// screen. Every other byte is shown as it is.
#pragma once

#include <cstddef>

namespace qebpl {

// The most bytes that show one byte.
inline constexpr std::size_t kMostShownBytes = 2;

// The number of bytes that show `byte` on a terminal, written into `shown`
// (room for kMostShownBytes).
inline std::size_t showOnTerminal(unsigned char byte, char* shown) {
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

}  // namespace qebpl
