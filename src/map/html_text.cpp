#include "map/html_text.h"

#include <cstdint>

namespace qebpl::map {

namespace {

constexpr char32_t kControlPictures = 0x2400;
constexpr char32_t kDeletePicture = 0x2421;
constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& page, char32_t c) {
  if (c < 0x80) {
    page += static_cast<char>(c);
  } else if (c < 0x800) {
    page += static_cast<char>(0xC0 | (c >> 6));
    page += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    page += static_cast<char>(0xE0 | (c >> 12));
    page += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    page += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    page += static_cast<char>(0xF0 | (c >> 18));
    page += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    page += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    page += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character of the UTF-8 sequence at `at` of `text`, and its length in
// `length`; kReplacement, of length 1, where no whole and shortest sequence
// of a scalar value begins there.
char32_t decodeAt(std::string_view text, std::size_t at, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[at]);
  length = 1;
  int more = 0;
  char32_t c = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    c = lead & 0x07;
  } else {
    return kReplacement;
  }
  if (at + static_cast<std::size_t>(more) >= text.size()) {
    return kReplacement;
  }
  for (int i = 1; i <= more; ++i) {
    const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) {
      return kReplacement;
    }
    c = (c << 6) | (next & 0x3F);
  }
  const char32_t shortest[] = {0, 0x80, 0x800, 0x10000};
  if (c < shortest[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return kReplacement;
  }
  length = static_cast<std::size_t>(more) + 1;
  return c;
}

// True for a character that a page may not hold as text: a C1 control or a
// noncharacter.
bool refused(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

// True for a byte that stands for itself in a page: printable ASCII but
// those with a meaning to HTML.
bool plain(unsigned char byte) {
  return byte >= 0x20 && byte < 0x7F && byte != '<' && byte != '>' && byte != '&' && byte != '"' &&
         byte != '\'';
}

}  // namespace

void appendHtmlText(std::string& page, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t run = at;
    while (run < text.size() && plain(static_cast<unsigned char>(text[run]))) {
      ++run;
    }
    page.append(text.substr(at, run - at));
    if ((at = run) == text.size()) {
      break;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      ++at;
      switch (byte) {
        case '<':
          page += "&lt;";
          break;
        case '>':
          page += "&gt;";
          break;
        case '&':
          page += "&amp;";
          break;
        case '"':
          page += "&quot;";
          break;
        case '\'':
          page += "&#39;";
          break;
        default:
          // A control byte: every other ASCII byte is plain or named above.
          appendUtf8(page, byte == 0x7F ? kDeletePicture : kControlPictures + byte);
      }
      continue;
    }
    std::size_t length = 1;
    const char32_t c = decodeAt(text, at, length);
    if (c == kReplacement || refused(c)) {
      appendUtf8(page, kReplacement);
    } else {
      page.append(text.substr(at, length));
    }
    at += length;
  }
}

}  // namespace qebpl::map
