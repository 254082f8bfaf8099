#include "cli/options.h"

#include <cstring>
#include <limits>

namespace qebpl {

std::int32_t debugLevel = 0;

namespace {

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool sameText(const char* a, const char* b) {
  return std::strcmp(a, b) == 0;
}

}  // namespace

std::int32_t parseDebugValue(const char* value) {
  while (isWhiteSpace(*value)) {
    ++value;
  }
  const bool negative = *value == '-';
  if (*value == '-' || *value == '+') {
    ++value;
  }
  // Magnitudes are kept up to one past the largest level, the size of the
  // smallest; every longer number saturates there.
  constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; *value >= '0' && *value <= '9'; ++value) {
    magnitude = magnitude * 10 + (*value - '0');
    if (magnitude > kCap) {
      magnitude = kCap;
    }
  }
  if (negative) {
    return static_cast<std::int32_t>(-magnitude);
  }
  return static_cast<std::int32_t>(magnitude == kCap ? kCap - 1 : magnitude);
}

Options parseOptions(int argc, const char* const* argv) {
  Options options;
  debugLevel = 0;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (sameText(argument, "-d") || sameText(argument, "-s")) {
      if (i + 1 == argc) {
        options.usage = true;  // the value that the option consumes is missing
        continue;
      }
      const char* value = argv[++i];
      if (argument[1] == 'd') {
        debugLevel = parseDebugValue(value);
      } else if (sameText(value, "off")) {
        options.seqtype = SeqType::off;
      } else if (sameText(value, "normal")) {
        options.seqtype = SeqType::normal;
      } else if (sameText(value, "full")) {
        options.seqtype = SeqType::full;
      } else {
        options.usage = true;
      }
    } else if (argument[0] == '-') {  // -help, and every other option
      options.usage = true;
    } else {
      options.fileName = argument;
    }
  }
  return options;
}

}  // namespace qebpl
