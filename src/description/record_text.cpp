/*
 * Writes the words of a record as description text in one of two forms. recordText prefers a
 * quoted string, used only when exactText finds that the decoded text encodes back to the same
 * words; otherwise it lists the 6-bit codes in octal after "codes". No words give an empty result,
 * without quotes.
 */
#include "description/record_text.h"

#include <cstdio>

#include "format/line_text.h"
#include "format/text_encoder.h"

namespace qebpl::builder {

namespace {

// The text the lister decodes from `words`, when encoding it gives the same
// words again.
bool exactText(const std::vector<CdcWord>& words, std::string& text) {
  const int count = static_cast<int>(words.size());
  // Room for the most that ten codes give per word, and a run past the end.
  text.assign(words.size() * kMaxWordTextChars + kMaxBlankRun + 1, '\0');
  text.resize(decodeTextSerial(words.data(), count, text.data()));
  for (const char c : text) {
    if (!canEncode(c)) {
      return false;
    }
  }
  return wordsOfCodes(encodeText(text)) == words;
}

}  // namespace

std::string quotedText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        // The casts matter where char is signed: byte 0xE9 would be negative there, yet must come
        // out as \xE9.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
          char hex[8];
          static_cast<void>(
              std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c)));
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string recordText(const std::vector<CdcWord>& words) {
  if (words.empty()) {
    return "";
  }
  std::string text;
  if (exactText(words, text)) {
    return quotedText(text);
  }
  std::size_t count = words.size() * kWordChars;
  const std::size_t lastWordStart = count - kWordChars;
  auto codeAt = [&](std::size_t i) {
    return wordChar(words[i / kWordChars], static_cast<int>(i % kWordChars));
  };
  // Trailing zero codes are dropped, but one code of the last word stays so that the word count
  // survives: two words whose second is zero go from 20 codes to 11, not 10.
  while (count > lastWordStart + 1 && codeAt(count - 1) == 0) {
    --count;
  }
  std::string out = "codes";
  for (std::size_t i = 0; i < count; ++i) {
    // A blank, two octal digits (a code is at most 77) and the NUL.
    char code[4];
    static_cast<void>(std::snprintf(code, sizeof code, " %02o", static_cast<unsigned>(codeAt(i))));
    out += code;
  }
  return out;
}

}  // namespace qebpl::builder
