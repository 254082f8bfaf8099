#include "mkworkfile/run.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/cdc_word.h"
#include "format/walk.h"
#include "io/file_input.h"
#include "io/output.h"
#include "io/random_access_input.h"
#include "language/description_reader.h"
#include "language/text_import.h"
#include "language/workfile_image.h"
#include "mkworkfile/check.h"
#include "mkworkfile/diagnostics.h"
#include "mkworkfile/usage.h"
#include "operations/build.h"
#include "operations/describe.h"
#include "operations/map.h"
#include "operations/source.h"

namespace qebpl::mkworkfile {

namespace {

// True when the output of `command` is another file than the input open on
// `descriptor`; false, with its message, when it is the same.
bool apartFromOutput(const MkworkfileCommand& command, int descriptor) {
  if (namesSameFile(command.output, descriptor)) {
    diagnostics::sameFile(command.output);
    return false;
  }
  return true;
}

// Opens the input of `command` and makes sure the output is another file;
// null, with its message written, when either fails.
std::FILE* openInputApart(const MkworkfileCommand& command) {
  std::FILE* file = openInput(command.input);
  if (file == nullptr) {
    diagnostics::fileFailed(command.input, errno);
    return nullptr;
  }
  if (!apartFromOutput(command, fileno(file))) {
    closeInput(file);
    return nullptr;
  }
  return file;
}

// Opens the output `name`; false, with its message, when it or the
// temporary file beside it cannot be made.
bool openOutput(Output& output, const char* name) {
  if (output.open(name)) {
    return true;
  }
  if (output.temporaryFailed()) {
    diagnostics::temporaryFailed(name, output.temporaryDirectory(), output.error());
  } else {
    diagnostics::outputFailed(name, output.error());
  }
  return false;
}

// Puts the output in place; the exit status, with the message of a failure.
int commitOutput(Output& output, const char* name) {
  if (!output.finish()) {
    diagnostics::outputFailed(name, output.error());
    return kMkworkfileFailed;
  }
  return kMkworkfileDone;
}

// Writes into the output `name`, replaced whole or not at all, what
// `write(output)` writes; false from it is a failed write.
template <class Write>
int writeOutput(const char* name, Write write) {
  Output output;
  if (!openOutput(output, name)) {
    return kMkworkfileFailed;
  }
  if (!write(output)) {
    diagnostics::outputFailed(name, output.error());
    return kMkworkfileFailed;
  }
  return commitOutput(output, name);
}

// The message of an operation's failure on `name`.
void tellFailure(const char* name, const Failure& failure) {
  if (failure.kind == Failure::Kind::workfileGiven) {
    diagnostics::workfileGiven(name);
  } else if (failure.kind == Failure::Kind::mistake) {
    diagnostics::atLine(name, failure.line, failure.text);
  } else {
    diagnostics::failed(name, failure);
  }
}

// Builds the workfile of `command` from its input, read line by line by
// `make(lines, warnings)`, so that only the image is held, and writes it once
// the whole input is read. Warnings first, in the order of the lines (one of
// line 0, of the whole input, after them), then what is wrong.
template <class Make>
int buildFromLines(const MkworkfileCommand& command, Make make) {
  std::FILE* input = openInputApart(command);
  if (input == nullptr) {
    return kMkworkfileFailed;
  }
  std::vector<description::LineMessage> warnings;
  const Result<description::WorkfileImage> image = make(linesOfFile(input), warnings);
  closeInput(input);
  for (const description::LineMessage& warning : warnings) {
    if (warning.line == 0) {  // of the whole input
      diagnostics::ofFile(command.input, warning.text);
    } else {
      diagnostics::atLine(command.input, warning.line, warning.text);
    }
  }
  if (!image) {
    tellFailure(command.input, image.failure());
    return kMkworkfileFailed;
  }
  return writeOutput(command.output, [&](Output& output) {
    return image->forEachPiece(
        [&](const char* piece, std::size_t count) { return output.write(piece, count); });
  });
}

// Builds the workfile of a description.
int build(const MkworkfileCommand& command) {
  return buildFromLines(command, [](const LineSource& lines, auto& warnings) {
    return buildDescription(lines, warnings);
  });
}

// Builds the workfile whose listing is a text, one record a line.
int importText(const MkworkfileCommand& command) {
  return buildFromLines(command, [&](const LineSource& lines, auto& warnings) {
    return qebpl::importText(lines, command.style, warnings);
  });
}

// Opens the file that `command` reads, of at most `most` bytes kept, where it
// is not the file the command writes; null, the failure told, where not.
Source openApartFromOutput(const MkworkfileCommand& command, std::uint64_t most) {
  Result<Source> source = openSource(command.input, most);
  if (!source) {
    tellFailure(command.input, source.failure());
    return nullptr;
  }
  if (!apartFromOutput(command, source.value()->descriptor())) {
    return nullptr;
  }
  return std::move(source.value());
}

// Writes the description of the workfile of `command` or, with -salvage, of
// its mended copy, after the salvage's own failure or warnings. The file is
// read as it is needed (a pipe through a temporary copy), so that describing
// it holds about as much memory as the structure's image; a description cut
// short by a failed read is not put in place.
int describe(const MkworkfileCommand& command) {
  const Source source = openApartFromOutput(command, description::kMaxFileBytes);
  if (!source) {
    return kMkworkfileFailed;
  }
  RandomAccessInput& input = *source;
  const Result<DescriptionPlan> plan =
      prepareDescription(input, command.kind == MkworkfileCommand::Kind::salvage);
  if (!plan) {
    tellFailure(command.input, plan.failure());
    return kMkworkfileFailed;
  }
  if (plan->noBlockFound()) {
    diagnostics::noTextBlockFound(command.input);
  }
  if (plan->blocksLeftOut() > 0) {
    diagnostics::blocksLeftOut(command.input, plan->blocksLeftOut());
  }
  Output output;
  if (!openOutput(output, command.output)) {
    return kMkworkfileFailed;
  }
  const Result<bool> written = writeDescription(input, plan.value(), [&](std::string_view piece) {
    return output.write(piece.data(), piece.size());
  });
  if (!written) {
    tellFailure(command.input, written.failure());
    return kMkworkfileFailed;
  }
  if (!written.value()) {
    diagnostics::outputFailed(command.output, output.error());
    return kMkworkfileFailed;
  }
  return commitOutput(output, command.output);
}

// Writes the page of the map of the workfile of `command`, once it is made
// whole: a failed read writes nothing.
int mapPage(const MkworkfileCommand& command) {
  const Source source = openApartFromOutput(command, kMostMappedBytes);
  if (!source) {
    return kMkworkfileFailed;
  }
  RandomAccessInput& input = *source;
  const std::string_view name =
      std::string_view(command.input) == "-" ? "standard input" : command.input;
  const Result<std::string> page = mapWorkfile(input, name);
  if (!page) {
    tellFailure(command.input, page.failure());
    return kMkworkfileFailed;
  }
  return writeOutput(command.output,
                     [&](Output& output) { return output.write(page->data(), page->size()); });
}

// `text` on standard output.
int printOnStandardOutput(const std::string& text) {
  return writeOutput("-", [&](Output& output) { return output.write(text.data(), text.size()); });
}

}  // namespace

int runMkworkfile(int argc, const char* const* argv) {
  const MkworkfileCommand command = parseMkworkfileCommand(argc, argv);
  switch (command.kind) {
    case MkworkfileCommand::Kind::help:
      return printOnStandardOutput(mkworkfileUsage());
    case MkworkfileCommand::Kind::version:
      return printOnStandardOutput(std::string("mkworkfile ") + QEBPL_VERSION + "\n");
    case MkworkfileCommand::Kind::build:
      return build(command);
    case MkworkfileCommand::Kind::describe:
    case MkworkfileCommand::Kind::salvage:
      return describe(command);
    case MkworkfileCommand::Kind::check:
      return command.json ? checkFiles(command.files, kJsonCheck) : checkFiles(command.files);
    case MkworkfileCommand::Kind::map:
      return mapPage(command);
    case MkworkfileCommand::Kind::text:
      return importText(command);
    case MkworkfileCommand::Kind::wrong:
      break;
  }
  diagnostics::wrongUse(command.wrong);
  return kMkworkfileFailed;
}

}  // namespace qebpl::mkworkfile
