/*
 * Formats the program's messages, each function passing one newline-terminated line to
 * printMessage for stderr. The functions keep no state and return nothing, so choosing an exit
 * status is left to the caller. Those given a system error number turn it into words with
 * strerror, and the two that take a ready-made message pass it through shownBytes first.
 */
#include "mkworkfile/diagnostics.h"

#include <cstdio>
#include <cstring>

#include "format/layout.h"
#include "io/messages.h"
#include "io/output.h"

namespace qebpl::mkworkfile::diagnostics {

namespace {

// The precision of "%.*s" must be an int, and it bounds the read because a string_view need not
// end in a null byte.
int length(std::string_view text) {
  return static_cast<int>(text.size());
}

}  // namespace

void wrongUse(std::string_view what) {
  printMessage(stderr, "mkworkfile: %.*s (mkworkfile -help shows the usage)\n", length(what),
               what.data());
}

void fileFailed(const char* name, int error) {
  printMessage(stderr, "mkworkfile: %s: %s\n", name, std::strerror(error));
}

void outputFailed(const char* name, int error) {
  // Compares the text, not the pointer; for "-" the fixed wording replaces both the name and the
  // reason, so error goes unused.
  if (std::strcmp(name, "-") == 0) {
    printMessage(stderr, "mkworkfile: %s\n", kStandardOutputFailed);
  } else {
    fileFailed(name, error);
  }
}

void temporaryFailed(const char* name, const char* directory, int error) {
  printMessage(stderr, "mkworkfile: %s: cannot make a temporary file in %s: %s\n", name, directory,
               std::strerror(error));
}

void workfileGiven(const char* name) {
  // The name fills three places: the prefix, the statement and the suggested command.
  printMessage(
      stderr,
      "mkworkfile: %s: %s is a workfile, not a description (mkworkfile -describe %s writes "
      "one)\n",
      name, name, name);
}

void sameFile(const char* outputName) {
  printMessage(stderr, "mkworkfile: %s: input and output are the same file\n", outputName);
}

void failed(const char* name, const Failure& failure) {
  printMessage(stderr, "mkworkfile: %s: %s\n", name, failureText(failure).c_str());
}

void blocksLeftOut(const char* name, std::size_t count) {
  // A count of 1 gives "1 text block left out", 3 gives "3 text blocks left out".
  printMessage(stderr,
               "mkworkfile: %s: warning: %zu text block%s left out: an index names at most %d\n",
               name, count, count == 1 ? "" : "s", kMostIndexedBlocks);
}

void noTextBlockFound(const char* name) {
  printMessage(stderr,
               "mkworkfile: %s: warning: no text block found: the mended copy lists no line\n",
               name);
}

void checkSummary(std::size_t files, std::size_t sound, std::size_t damaged,
                  std::size_t unreadable) {
  printMessage(stderr, "mkworkfile: checked %zu file%s: %zu OK, %zu damaged, %zu unreadable\n",
               files, files == 1 ? "" : "s", sound, damaged, unreadable);
}

void atLine(const char* file, std::size_t line, std::string_view message) {
  // Kept in a named string so that the pointer from c_str() stays valid during the call.
  const std::string shown = qebpl::shownBytes(message);
  printMessage(stderr, "mkworkfile: %s:%zu: %s\n", file, line, shown.c_str());
}

void ofFile(const char* file, std::string_view message) {
  const std::string shown = qebpl::shownBytes(message);
  printMessage(stderr, "mkworkfile: %s: %s\n", file, shown.c_str());
}

}  // namespace qebpl::mkworkfile::diagnostics
