#include "describer/record_text.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "format/line_text.h"
#include "format/number_text.h"
#include "format/text_encoder.h"

namespace qebpl::description {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The bytes that a quoted text gives as escapes: backslash, quote, control
// characters and those from 7F on.
constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> escaped{};
  for (std::size_t c = 0; c < escaped.size(); ++c) {
    escaped[c] = c < 0x20 || c >= 0x7F || c == '\\' || c == '"';
  }
  return escaped;
}();

// The text the lister decodes from `words`, its first `length` bytes of
// `text`, when encoding it gives the same words again.
bool exactText(std::span<const CdcWord> words, std::string& text, std::size_t& length) {
  const int count = static_cast<int>(words.size());
  // Room for the most that ten codes give per word, and a run past the end.
  const std::size_t room = words.size() * kMaxWordTextChars + kMaxBlankRun + 1;
  if (text.size() < room) {
    text.resize(room);
  }
  length = decodeText(words.data(), count, text.data());
  return encodesTo(std::string_view(text.data(), length), words);
}

}  // namespace

void appendQuotedText(std::string& out, std::string_view text) {
  out += '"';
  std::size_t plain = 0;  // the start of the characters not yet appended
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!kEscaped[c]) {
      continue;
    }
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    out += '\\';
    switch (c) {
      case '\\':
      case '"':
        out += static_cast<char>(c);
        break;
      case '\t':
        out += 't';
        break;
      case '\r':
        out += 'r';
        break;
      case '\n':
        out += 'n';
        break;
      default:
        out += 'x';
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 0xF];
    }
  }
  out.append(text.data() + plain, text.size() - plain);
  out += '"';
}

std::string quotedText(std::string_view text) {
  std::string out;
  appendQuotedText(out, text);
  return out;
}

void appendRecordText(std::string& out, std::span<const CdcWord> words, std::string& decoded) {
  if (words.empty()) {
    return;
  }
  std::size_t length = 0;
  if (exactText(words, decoded, length)) {
    appendQuotedText(out, std::string_view(decoded.data(), length));
    return;
  }
  std::size_t count = words.size() * kWordChars;
  const std::size_t lastWordStart = count - kWordChars;
  auto codeAt = [&](std::size_t i) {
    return static_cast<std::size_t>(
        wordChar(words[i / kWordChars], static_cast<int>(i % kWordChars)));
  };
  while (count > lastWordStart + 1 && codeAt(count - 1) == 0) {
    --count;
  }
  out += "codes";
  const std::size_t at = out.size();
  out.resize(at + 3 * count);
  char* code = out.data() + at;
  for (std::size_t i = 0; i < count; ++i, code += 3) {
    *code = ' ';
    appendOctal(code + 1, static_cast<std::uint64_t>(codeAt(i)), 2);
  }
}

std::string recordText(const std::vector<CdcWord>& words) {
  std::string out;
  std::string decoded;
  appendRecordText(out, words, decoded);
  return out;
}

}  // namespace qebpl::description
