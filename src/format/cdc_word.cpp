/*
 * Unpacks the 6-bit codes of a word, either as they are or as characters.
 */
#include "format/cdc_word.h"

#include <bit>

namespace qebpl {

// Positions first to first + count - 1 must lie in 0 to 9.
void wordText(CdcWord word, int first, int count, char* text) {
  for (int k = 0; k < count; ++k) {
    text[k] = headerChars[static_cast<std::size_t>(wordChar(word, first + k))];
  }
  // `text` needs count + 1 bytes; a count of 0 or less writes just the NUL.
  text[count > 0 ? count : 0] = '\0';
}

void wordCodes(CdcWord word, std::uint8_t* codes) {
  for (int k = 0; k < kWordChars; ++k) {
    codes[k] = static_cast<std::uint8_t>(wordChar(word, k));
  }
}

void wordsFromFileOrder(CdcWord* words, std::size_t count) {
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < count; ++i) {
      words[i] = __builtin_bswap64(words[i]);
    }
  } else {
    static_cast<void>(words);
    static_cast<void>(count);
  }
}

}  // namespace qebpl
