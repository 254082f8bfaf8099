/*
 * Turns the argument list into an Options in one pass from left to right, then words the messages
 * about what that pass found. A fault does not stop the pass: it sets the usage flag, and the
 * arguments after it are still read. The file names and the kept -d value point into argv, so argv
 * must outlive the Options, while the fault text is a string of its own.
 */
#include "cli/options.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

#include "io/messages.h"

namespace qebpl {

namespace {

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool sameText(const char* a, const char* b) {
  return std::strcmp(a, b) == 0;
}

// The value of -d, converted as options.h says; `whole` tells whether the
// conversion took all of `value`.
std::int32_t debugValue(const char* value, bool& whole) {
  while (isWhiteSpace(*value)) {
    ++value;
  }
  // from_chars takes a '-' but no '+'; a sign must be followed by a digit.
  if (*value == '+' && std::isdigit(static_cast<unsigned char>(value[1])) != 0) {
    ++value;
  }
  const char* last = value + std::strlen(value);
  std::int32_t level = 0;  // from_chars leaves it when there are no digits
  // The conversion stops at the first character that is no digit: "12x" gives 12 with `end` at the
  // x, so `whole` is false. "+-5" keeps its plus, which from_chars refuses, and gives 0.
  const auto [end, error] = std::from_chars(value, last, level);
  whole = error != std::errc::invalid_argument && end == last;
  // from_chars leaves `level` alone on overflow, so the sign picks the bound here. It has still
  // passed over all the digits, so 99999999999 counts as a whole number.
  if (error == std::errc::result_out_of_range) {
    return *value == '-' ? std::numeric_limits<std::int32_t>::min()
                         : std::numeric_limits<std::int32_t>::max();
  }
  return level;
}

void setFault(Options& options, std::string fault) {
  options.usage = true;
  // The first fault stays; later ones only set the flag again.
  if (options.fault.empty()) {
    options.fault = std::move(fault);
  }
}

}  // namespace

Options parseOptions(int argc, const char* const* argv) {
  Options options;
  bool named = false;  // a file name given: a later one replaces it
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (sameText(argument, "-d") || sameText(argument, "-s")) {  // they take the next argument
      if (i + 1 == argc) {
        setFault(options, std::string(argument) + " needs a value");
        continue;
      }
      // The next argument is the value whatever it looks like: "-d -s" gives level 0 and keeps
      // "-s" as not a number.
      const char* value = argv[++i];
      if (argument[1] == 'd') {
        bool whole = false;
        options.debugLevel = debugValue(value, whole);
        // A later -d that is a number clears the mark of an earlier one.
        options.debugNotANumber = whole ? nullptr : value;
      } else if (const auto named = seqTypeNamed(value)) {
        options.seqtype = *named;
      } else {
        setFault(options, std::string(argument) + " takes off, normal or full, not " + value);
      }
    } else if (sameText(argument, "-help") || sameText(argument, "--help") ||
               sameText(argument, "-h")) {
      options.usage = true;
    } else if (argument[0] == '-') {
      setFault(options, std::string("unknown option ") + argument);
    } else {
      // The default name is not recorded as replaced, because `named` is still false at the first
      // name given.
      if (named) {
        options.replacedNames.push_back(options.fileName);
      }
      options.fileName = argument;
      named = true;
    }
  }
  return options;
}

void reportArgumentFault(const Options& options, std::FILE* messages) {
  if (messages != nullptr && !options.fault.empty()) {
    printMessage(messages, "QEBPLList: %s\n", options.fault.c_str());
  }
}

void warnOfOptions(const Options& options, std::FILE* messages) {
  if (messages == nullptr) {
    return;
  }
  for (const char* name : options.replacedNames) {
    printMessage(messages,
                 "QEBPLList: warning: %s: not listed: only the last file named is listed\n", name);
  }
  if (options.debugNotANumber != nullptr) {
    printMessage(messages, "QEBPLList: warning: -d %s is not a number: debug level %d\n",
                 options.debugNotANumber, static_cast<int>(options.debugLevel));
  }
}

}  // namespace qebpl
