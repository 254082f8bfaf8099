/*
 * Tests a header word by comparing its decoded text.
 */
#include "format/walk.h"

namespace qebpl {

bool holdsMagicWord(CdcWord word0) {
  // Leaves room for strcmp's terminating NUL.
  char text[kWordChars + 1];
  wordText(word0, 0, kWordChars, text);
  return std::strcmp(text, kMagicText) == 0;
}

}  // namespace qebpl
