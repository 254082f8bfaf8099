// The description language on arbitrary text, as a hand-edited description
// may hold anything: the whole input is the text of a description, read line
// by line as mkworkfile reads one.
//
// Besides sanitizer faults, a run fails on a message that is not clear: each
// warning and the mistake that stops the text must be one line of printable
// characters as mkworkfile writes it, "mkworkfile: FILE:LINE: TEXT", with
// LINE a line of the text (the mistake's the last line read) and TEXT not
// empty, beginning with no blank, and beginning "warning: " for a warning
// alone. (A token that TEXT quotes is the token as read, its escapes
// decoded: a newline written \n in it is shown as \x0A.) The builder that the
// tests use must find the same mistake and warnings and build the same bytes.
// When the text builds, the workfile it builds is described, and the
// description must build the same bytes again.
#include <algorithm>
#include <cstdio>  // fmemopen: g++ and clang++ define _GNU_SOURCE for C++
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "describer/describer.h"
#include "fuzz_target.h"
#include "io/file_input.h"
#include "io/messages.h"
#include "language/build_workfile.h"
#include "language/description_reader.h"
#include "language/workfile_image.h"
#include "mkworkfile/diagnostics.h"

namespace {

constexpr char kFileName[] = "fuzz.txt";

// The round trip is made of files up to this size; a few words of text can
// describe a file of a gigabyte (size, or a word far out), which would be
// described for seconds.
constexpr std::uint64_t kMostRoundTripBytes = std::uint64_t{1} << 20;

[[noreturn]] void fail(const std::string& what) {
  static_cast<void>(std::fprintf(stderr, "fuzz_description: %s\n", what.c_str()));
  std::abort();
}

// The line that mkworkfile writes for `message`.
std::string messageLine(const qebpl::description::LineMessage& message) {
  return std::string("mkworkfile: ") + kFileName + ":" + std::to_string(message.line) + ": " +
         qebpl::shownBytes(message.text);
}

// Fails unless `message`, given at a line from 1 to `lines`, is clear.
void checkMessage(const qebpl::description::LineMessage& message, std::size_t lines, bool warning) {
  const std::string shown = messageLine(message);
  if (message.line < 1 || message.line > lines) {
    fail("a message names line " + std::to_string(message.line) + " of a text of " +
         std::to_string(lines) + " lines read: " + shown);
  }
  constexpr std::string_view kWarning = "warning: ";
  const std::string_view text = message.text;
  const bool saysWarning = text.starts_with(kWarning);
  const std::string_view what = saysWarning ? text.substr(kWarning.size()) : text;
  const bool printable =
      std::all_of(shown.begin(), shown.end(), [](char c) { return c >= ' ' && c <= '~'; });
  if (saysWarning != warning || what.empty() || what.front() == ' ' || !printable) {
    fail(std::string(warning ? "a warning" : "a mistake") + " is not clear: " + shown);
  }
}

// The lines of `messages` as the builder of the tests gives them.
std::vector<std::string> builderTexts(
    const std::vector<qebpl::description::LineMessage>& messages) {
  std::vector<std::string> texts;
  texts.reserve(messages.size());
  for (const qebpl::description::LineMessage& message : messages) {
    texts.push_back(qebpl::description::lineMessageText(message));
  }
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // fmemopen takes no null buffer, not even for no bytes.
  static char none = 0;
  char* text = size > 0 ? reinterpret_cast<char*>(const_cast<std::uint8_t*>(data)) : &none;
  const std::string_view description(text, size);
  std::FILE* file = fmemopen(text, size, "rb");
  if (file == nullptr) {
    fail("cannot open the text as a stream");
  }

  // As mkworkfile builds: line by line into the image, the warnings that
  // need the whole text only once every line is read.
  qebpl::description::WorkfileImage image;
  std::vector<qebpl::description::LineMessage> warnings;
  qebpl::description::LineMessage mistake;
  qebpl::description::DescriptionReader reader(image, &warnings);
  std::size_t lines = 0;
  bool parsed = true;
  int readError = 0;
  const bool read = qebpl::readLines(
      file,
      [&](std::string_view line) {
        ++lines;
        parsed = reader.line(line, mistake);
        return parsed;
      },
      readError);
  static_cast<void>(std::fclose(file));
  if (!read) {
    fail("cannot read the text from memory");
  }
  if (parsed) {
    reader.finish();
  } else {
    checkMessage(mistake, lines, false);
  }
  for (const qebpl::description::LineMessage& warning : warnings) {
    checkMessage(warning, lines, true);
  }

  std::string built;
  std::string error;
  std::vector<std::string> builderWarnings;
  const bool small = image.size() <= kMostRoundTripBytes;
  if (!parsed || small) {
    const bool builderParsed =
        qebpl::description::buildWorkfile(description, built, error, &builderWarnings);
    if (builderParsed != parsed ||
        (!parsed && error != qebpl::description::lineMessageText(mistake)) ||
        builderWarnings != builderTexts(warnings)) {
      fail("the builder of the tests reads the text otherwise: " +
           (parsed ? std::string("it builds") : messageLine(mistake)) +
           "; the builder: " + (builderParsed ? std::string("it builds") : error));
    }
  }
  if (!parsed || !small) {
    return 0;
  }
  if (built != image.bytes()) {
    fail("the builder of the tests builds other bytes than the text read line by line");
  }

  const std::string again = qebpl::description::describeWorkfile(built);
  std::string rebuilt;
  if (!qebpl::description::buildWorkfile(again, rebuilt, error)) {
    fail("the description of a built file of " + std::to_string(built.size()) +
         " bytes does not build: " + error);
  }
  if (rebuilt != built) {
    fail("a built file of " + std::to_string(built.size()) + " bytes, described, builds " +
         std::to_string(rebuilt.size()) + " other bytes");
  }
  return 0;
}
