#include "format/line_text.h"

#include <algorithm>
#include <cstring>

#include "format/decimal.h"
#include "format/layout.h"

namespace qebpl {

std::size_t formatSequence(std::int32_t seqInt, std::int32_t seqFrac, SeqType seqtype, char* out) {
  char* end = out;
  const auto whole = static_cast<std::uint32_t>(seqInt);
  const auto fraction = static_cast<std::uint32_t>(seqFrac);
  switch (seqtype) {
    case SeqType::off:
      return 0;
    case SeqType::normal:
      end = appendDecimal(end, whole, 1);
      if (fraction != 0) {
        *end++ = '.';
        end = appendDecimal(end, fraction, 6);
        while (end[-1] == '0') {  // a fraction that is not 0 has a digit that is not 0
          --end;
        }
      }
      break;
    case SeqType::full:
      end = appendDecimal(end, whole, 6);
      *end++ = '.';
      end = appendDecimal(end, fraction, 6);
      break;
  }
  *end++ = '=';
  return static_cast<std::size_t>(end - out);
}

std::size_t decodeText(const CdcWord* words, int count, char* out) {
  char* end = out;
  const char* shift = textChars[0].data();
  bool escapePending = false;
  for (int w = 0; w < count; ++w) {
    const CdcWord word = words[w];
    for (int position = 0; position < kWordChars; ++position) {
      const std::int32_t code = wordChar(word, position);
      if (escapePending) {
        std::memset(end, ' ', static_cast<std::size_t>(code));
        end += code;
        escapePending = false;
      } else if (code == kBlankEscape) {
        escapePending = true;
      } else if (code >= kShift0 && code <= kShift2) {
        shift = textChars[static_cast<std::size_t>(code - kShift0)].data();
      } else {
        const char c = shift[code];
        if (c == '\0') {  // the written line ends at its first NUL
          return static_cast<std::size_t>(end - out);
        }
        *end++ = c;
      }
    }
  }
  return static_cast<std::size_t>(end - out);
}

bool isSkipped(CdcWord header) {
  return skipFlag57(header) == 1 || skipFlag53(header) == 1;
}

std::size_t renderLine(const CdcWord* block, std::int32_t index, SeqType seqtype, char* line) {
  const CdcWord header = block[index];
  std::size_t size = formatSequence(seqInt(header), seqFrac(header), seqtype, line);
  const int textWords = std::min(lineLength(header) - 1, kBlockWords - 1 - index);
  size += decodeText(block + index + 1, textWords, line + size);
  line[size++] = '\n';
  return size;
}

}  // namespace qebpl
