#include "language/tokens.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace qebpl::description {

namespace {

constexpr std::uint64_t kMaxMagnitude = std::uint64_t{1} << 62;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// A blank, the start of a comment or of a quoted text.
bool endsToken(char c) {
  return isBlank(c) || c == '#' || c == '"';
}

// All of `text` as digits of `base`, no sign, within 64 bits.
bool digitsOf(std::string_view text, int base, std::uint64_t& value) {
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  return error == std::errc() && stop == end;
}

// Reads the quoted text that begins at line[i], the opening quote; leaves i
// after the closing quote.
bool readQuoted(std::string_view line, std::size_t& i, std::string& text, std::string& error) {
  ++i;
  while (i < line.size() && line[i] != '"') {
    if (line[i] != '\\') {
      const std::size_t end = std::min({line.find('"', i), line.find('\\', i), line.size()});
      text.append(line.substr(i, end - i));
      i = end;
      continue;
    }
    if (i + 1 >= line.size()) {
      error = "text ends in a lone backslash";
      return false;
    }
    const char e = line[i + 1];
    i += 2;
    switch (e) {
      case '\\':
      case '"':
        text += e;
        break;
      case 't':
        text += '\t';
        break;
      case 'r':
        text += '\r';
        break;
      case 'n':
        text += '\n';
        break;
      case 'x': {
        std::uint64_t byte = 0;
        const std::string_view digits = line.substr(i, 2);
        if (digits.size() < 2 || !digitsOf(digits, 16, byte)) {
          error = "bad escape \\x: two hexadecimal digits must follow";
          return false;
        }
        text += static_cast<char>(byte);
        i += 2;
        break;
      }
      default:
        error = std::string("bad escape \\") + e;
        return false;
    }
  }
  if (i >= line.size()) {
    error = "text without its closing quote";
    return false;
  }
  ++i;
  if (i < line.size() && !isBlank(line[i]) && line[i] != '#') {
    error = "a blank must follow the closing quote";
    return false;
  }
  return true;
}

}  // namespace

bool splitLine(std::string_view line, std::vector<Token>& tokens, std::string& texts,
               std::string& error) {
  tokens.clear();
  texts.clear();
  // A text with its escapes undone is never longer than the line, so `texts`
  // never moves while the tokens point into it.
  texts.reserve(line.size());
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (isBlank(c)) {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      const std::size_t start = texts.size();
      if (!readQuoted(line, i, texts, error)) {
        return false;
      }
      tokens.push_back({std::string_view(texts).substr(start), true});
    } else {
      std::size_t end = i + 1;
      while (end < line.size() && !endsToken(line[end])) {
        ++end;
      }
      tokens.push_back({line.substr(i, end - i), false});
      i = end;
    }
  }
  return true;
}

bool parseNumber(std::string_view text, bool allowNegative, std::int64_t& value) {
  const bool negative = allowNegative && !text.empty() && text[0] == '-';
  if (negative) {
    text.remove_prefix(1);
  }
  const bool octal = text.size() > 2 && text.substr(0, 2) == "0o";
  std::uint64_t magnitude = 0;
  if (!digitsOf(octal ? text.substr(2) : text, octal ? 8 : 10, magnitude) ||
      magnitude >= kMaxMagnitude) {
    return false;
  }
  value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

bool parseOctal(std::string_view text, std::size_t maxDigits, std::uint64_t& value) {
  // 21 octal digits hold 63 bits: of a 22nd in front only its lowest bit
  // stays within 64.
  const std::size_t split = text.size() > 21 ? text.size() - 21 : 0;
  std::uint64_t high = 0;
  if (text.empty() || text.size() > maxDigits ||
      (split > 0 && !digitsOf(text.substr(0, split), 8, high)) ||
      !digitsOf(text.substr(split), 8, value)) {
    return false;
  }
  value |= high << 63;
  return true;
}

}  // namespace qebpl::description
