// mkworkfile DESCRIPTION OUTPUT: builds a workfile from its text description;
// mkworkfile -describe WORKFILE [DESCRIPTION]: describes any file as a text
// that builds the same bytes again.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "description_parser.h"
#include "file_bytes.h"
#include "file_words.h"
#include "mkworkfile_command.h"
#include "mkworkfile_usage.h"
#include "workfile_describer.h"
#include "workfile_image.h"

namespace {

using qebpl::builder::MkworkfileCommand;

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitWrongUse = 2;

int fail(const char* what, const char* name) {
  static_cast<void>(
      std::fprintf(stderr, "mkworkfile: %s %s: %s\n", what, name, std::strerror(errno)));
  return kExitFailed;
}

// Warnings first, in the order of the lines, then what is wrong.
void report(const std::vector<std::string>& warnings, const std::string& error) {
  for (const std::string& warning : warnings) {
    static_cast<void>(std::fprintf(stderr, "mkworkfile: %s\n", warning.c_str()));
  }
  if (!error.empty()) {
    static_cast<void>(std::fprintf(stderr, "mkworkfile: %s\n", error.c_str()));
  }
}

// Reads the description line by line into the image, so that only the image
// is held, and writes the workfile once the whole description is read.
int build(const MkworkfileCommand& command) {
  qebpl::builder::WorkfileImage image;
  std::vector<std::string> warnings;
  std::string error;
  qebpl::builder::DescriptionReader reader(image, &warnings);
  const qebpl::builder::LinesRead read = qebpl::builder::readFileLines(
      command.input, [&](std::string_view line) { return reader.line(line, error); });
  if (read == qebpl::builder::LinesRead::failed) {
    const int readError = errno;
    report(warnings, "");
    errno = readError;
    return fail("cannot read", command.input);
  }
  if (read == qebpl::builder::LinesRead::all) {
    reader.finish();
  }
  report(warnings, error);
  if (!error.empty()) {
    return kExitFailed;
  }
  qebpl::builder::OutputFile output;
  if (!output.open(command.output) ||
      !image.forEachPiece(
          [&](const char* piece, std::size_t count) { return output.put(piece, count); }) ||
      !output.close()) {
    return fail("cannot write", command.output);
  }
  return kExitDone;
}

// Reads the file a page at a time (a pipe through a temporary copy), so that
// describing it holds about as much memory as the structure's image.
int describe(const MkworkfileCommand& command) {
  qebpl::builder::RandomAccessInput input;
  if (!input.open(command.input, qebpl::builder::kMaxFileBytes)) {
    if (errno == EFBIG) {
      static_cast<void>(std::fprintf(
          stderr,
          "mkworkfile: cannot describe %s: longer than %llu bytes, the most a description builds\n",
          command.input, static_cast<unsigned long long>(qebpl::builder::kMaxFileBytes)));
      return kExitFailed;
    }
    return fail("cannot read", command.input);
  }
  const qebpl::builder::FileWords file(input.descriptor(), input.size());
  qebpl::builder::OutputFile output;
  if (!output.open(command.output)) {
    return fail("cannot write", command.output);
  }
  const bool described = qebpl::builder::describeWorkfile(
      file, [&](std::string_view piece) { return output.put(piece.data(), piece.size()); });
  const bool closed = output.close();
  if (file.error() != 0) {
    errno = file.error();
    return fail("cannot read", command.input);
  }
  if (!described || !closed) {
    return fail("cannot write", command.output);
  }
  return kExitDone;
}

// The usage on standard output; a failed write says so (the text is longer
// than the buffer, so the failure may come before the flush).
int help() {
  qebpl::builder::OutputFile output;
  const std::string_view usage = qebpl::builder::kMkworkfileUsage;
  if (!output.open("-") || !output.put(usage.data(), usage.size()) || !output.close()) {
    return fail("cannot write", "-");
  }
  return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
  const MkworkfileCommand command = qebpl::builder::parseMkworkfileCommand(argc, argv);
  switch (command.kind) {
    case MkworkfileCommand::Kind::help:
      return help();
    case MkworkfileCommand::Kind::build:
      return build(command);
    case MkworkfileCommand::Kind::describe:
      return describe(command);
    case MkworkfileCommand::Kind::wrong:
      break;
  }
  static_cast<void>(std::fprintf(stderr, "mkworkfile: %s (mkworkfile -help shows the usage)\n",
                                 command.wrong.c_str()));
  return kExitWrongUse;
}
