#include "mkworkfile/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "format/layout.h"

namespace qebpl::mkworkfile::diagnostics {

namespace {

// Writes the line of `format`, "mkworkfile: " and the newline included, to
// standard error.
[[gnu::format(printf, 1, 2)]] void say(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  static_cast<void>(std::vfprintf(stderr, format, arguments));
  va_end(arguments);
}

}  // namespace

void wrongUse(std::string_view what) {
  say("mkworkfile: %.*s (mkworkfile -help shows the usage)\n", static_cast<int>(what.size()),
      what.data());
}

void fileFailed(const char* name, int error) {
  say("mkworkfile: %s: %s\n", name, std::strerror(error));
}

void outputFailed(const char* name, int error) {
  if (std::strcmp(name, "-") == 0) {
    say("mkworkfile: error writing standard output\n");
  } else {
    fileFailed(name, error);
  }
}

void temporaryFailed(const char* name, const char* directory, int error) {
  say("mkworkfile: %s: cannot make a temporary file in %s: %s\n", name, directory,
      std::strerror(error));
}

void workfileGiven(const char* name) {
  say("mkworkfile: %s: %s is a workfile, not a description (mkworkfile -describe %s writes "
      "one)\n",
      name, name, name);
}

void sameFile(const char* outputName) {
  say("mkworkfile: %s: input and output are the same file\n", outputName);
}

void copyFailed(const char* name, const char* directory, int error) {
  say("mkworkfile: %s: cannot keep a temporary copy in %s: %s\n", name, directory,
      std::strerror(error));
}

void fileShrank(const char* name, std::uint64_t endedAt, std::uint64_t size) {
  say("mkworkfile: %s: the file shrank while it was read: it ends at byte %llu, not at byte %llu "
      "as its size said\n",
      name, static_cast<unsigned long long>(endedAt), static_cast<unsigned long long>(size));
}

void tooLong(const char* name, std::uint64_t most) {
  say("mkworkfile: %s: longer than %llu bytes, the most a description builds\n", name,
      static_cast<unsigned long long>(most));
}

void blocksLeftOut(const char* name, std::size_t count) {
  say("mkworkfile: %s: warning: %zu text block%s left out: an index names at most %d\n", name,
      count, count == 1 ? "" : "s", kMostIndexedBlocks);
}

void subindexesPastLastPru(const char* name) {
  say("mkworkfile: %s: cannot salvage: its new subindexes would lie past PRU %d, the last an "
      "index entry names\n",
      name, static_cast<int>(kMaxPru));
}

void checkSummary(std::size_t files, std::size_t sound, std::size_t damaged,
                  std::size_t unreadable) {
  say("mkworkfile: checked %zu file%s: %zu OK, %zu damaged, %zu unreadable\n", files,
      files == 1 ? "" : "s", sound, damaged, unreadable);
}

std::string shownBytes(std::string_view text) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte <= 0x7E) {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHexDigits[byte >> 4];
      shown += kHexDigits[byte & 0xF];
    }
  }
  return shown;
}

void atLine(const char* file, std::size_t line, std::string_view message) {
  say("mkworkfile: %s:%zu: %s\n", file, line, shownBytes(message).c_str());
}

}  // namespace qebpl::mkworkfile::diagnostics
