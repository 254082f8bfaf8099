#include "mkworkfile/run.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "describer/describer.h"
#include "describer/salvage.h"
#include "format/cdc_word.h"
#include "format/walk.h"
#include "io/file_input.h"
#include "io/output.h"
#include "io/random_access_input.h"
#include "language/parser.h"
#include "language/text_import.h"
#include "language/workfile_image.h"
#include "mkworkfile/check.h"
#include "mkworkfile/diagnostics.h"
#include "mkworkfile/usage.h"

namespace {

using qebpl::mkworkfile::kMkworkfileDone;
using qebpl::mkworkfile::kMkworkfileFailed;
using qebpl::mkworkfile::MkworkfileCommand;
namespace diagnostics = qebpl::mkworkfile::diagnostics;

// Opens the input of `command` and makes sure the output is another file;
// null, with its message written, when either fails.
std::FILE* openInputApart(const MkworkfileCommand& command) {
  std::FILE* file = qebpl::openInput(command.input);
  if (file == nullptr) {
    diagnostics::fileFailed(command.input, errno);
    return nullptr;
  }
  if (qebpl::namesSameFile(command.output, fileno(file))) {
    diagnostics::sameFile(command.output);
    qebpl::closeInput(file);
    return nullptr;
  }
  return file;
}

// Puts the output in place; false, with its message, when that fails.
bool commitOutput(qebpl::Output& output, const char* name) {
  if (!output.finish()) {
    diagnostics::outputFailed(name, output.error());
    return false;
  }
  return true;
}

// Opens the output of `command`; false, with its message, when it or the
// temporary file beside it cannot be made.
bool openOutput(qebpl::Output& output, const char* name) {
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

// Writes the workfile of `image` into the output `name`, replaced whole or
// not at all.
int writeImage(const qebpl::description::WorkfileImage& image, const char* name) {
  qebpl::Output output;
  if (!openOutput(output, name)) {
    return kMkworkfileFailed;
  }
  if (!image.forEachPiece(
          [&](const char* piece, std::size_t count) { return output.write(piece, count); })) {
    diagnostics::outputFailed(name, output.error());
    return kMkworkfileFailed;
  }
  return commitOutput(output, name) ? kMkworkfileDone : kMkworkfileFailed;
}

// What the first line of a description shows before it is parsed: a UTF-8
// byte order mark, which an editor may write, or the magic word of a
// workfile given in place of its description (its bytes hold no newline).
enum class FirstLine { description, byteOrderMark, workfile };

FirstLine examineFirstLine(std::string_view line) {
  if (line.starts_with("\xEF\xBB\xBF")) {
    return FirstLine::byteOrderMark;
  }
  if (line.size() >= qebpl::kWordBytes &&
      qebpl::holdsMagicWord(qebpl::loadWord(reinterpret_cast<const unsigned char*>(line.data())))) {
    return FirstLine::workfile;
  }
  return FirstLine::description;
}

// Reads the description line by line into the image, so that only the image
// is held, and writes the workfile once the whole description is read.
// Warnings first, in the order of the lines, then what is wrong.
int build(const MkworkfileCommand& command) {
  std::FILE* input = openInputApart(command);
  if (input == nullptr) {
    return kMkworkfileFailed;
  }
  qebpl::description::WorkfileImage image;
  std::vector<qebpl::description::LineMessage> warnings;
  qebpl::description::LineMessage mistake;
  bool parsed = true;
  bool firstLine = true;
  bool workfileGiven = false;
  qebpl::description::DescriptionReader reader(image, &warnings);
  int readError = 0;
  const bool read = qebpl::readLines(
      input,
      [&](std::string_view line) {
        if (firstLine) {
          firstLine = false;
          const FirstLine first = examineFirstLine(line);
          if (first == FirstLine::byteOrderMark) {
            mistake = {1,
                       "the description begins with a UTF-8 byte order mark (EF BB BF): "
                       "remove it"};
            parsed = false;
            return false;
          }
          if (first == FirstLine::workfile) {
            workfileGiven = true;
            parsed = false;
            return false;
          }
        }
        parsed = reader.line(line, mistake);
        return parsed;
      },
      readError);
  qebpl::closeInput(input);
  if (workfileGiven) {
    diagnostics::workfileGiven(command.input);
    return kMkworkfileFailed;
  }
  if (read && parsed) {
    reader.finish();
  }
  for (const qebpl::description::LineMessage& warning : warnings) {
    diagnostics::atLine(command.input, warning.line, warning.text);
  }
  if (!read) {
    diagnostics::fileFailed(command.input, readError);
    return kMkworkfileFailed;
  }
  if (!parsed) {
    diagnostics::atLine(command.input, mistake.line, mistake.text);
    return kMkworkfileFailed;
  }
  return writeImage(image, command.output);
}

// Reads the text line by line into the image, as build reads a description:
// the warning first, then what is wrong, else the workfile.
int importText(const MkworkfileCommand& command) {
  std::FILE* input = openInputApart(command);
  if (input == nullptr) {
    return kMkworkfileFailed;
  }
  qebpl::description::WorkfileImage image;
  qebpl::description::TextImporter importer(image, command.style);
  qebpl::description::LineMessage mistake;
  bool imported = true;
  int readError = 0;
  const bool read = qebpl::readLines(
      input,
      [&](std::string_view line) {
        imported = importer.line(line, mistake);
        return imported;
      },
      readError);
  qebpl::closeInput(input);
  for (const qebpl::description::LineMessage& warning : importer.warnings()) {
    diagnostics::atLine(command.input, warning.line, warning.text);
  }
  if (!read) {
    diagnostics::fileFailed(command.input, readError);
    return kMkworkfileFailed;
  }
  if (!imported) {
    diagnostics::atLine(command.input, mistake.line, mistake.text);
    return kMkworkfileFailed;
  }
  importer.finish();
  return writeImage(image, command.output);
}

// Learns the size of the file to describe, reading a stream to its end into
// a temporary copy; false, with its message, when that fails.
bool measureInput(qebpl::RandomAccessInput& input, const char* name) {
  if (input.readToEnd()) {
    return true;
  }
  if (input.tooLong()) {
    diagnostics::tooLong(name, qebpl::description::kMaxFileBytes);
  } else if (input.copyFailed()) {
    diagnostics::copyFailed(name, qebpl::temporaryDirectory(), input.error());
  } else {
    diagnostics::fileFailed(name, input.error());
  }
  return false;
}

// False, with its message, when a read of `input` failed or found the file
// shorter than its size.
bool readWhole(qebpl::RandomAccessInput& input, const char* name) {
  if (input.error() != 0) {
    diagnostics::fileFailed(name, input.error());
    return false;
  }
  if (input.endedAt() < input.size()) {
    diagnostics::fileShrank(name, input.endedAt(), input.size());
    return false;
  }
  return true;
}

// Opens the workfile of `command` and learns its size, a stream copied to a
// temporary file, and hands `use` the input, read as it is needed; the
// failure exit, with its message, when it cannot be opened or read.
template <class Use>
int withWorkfile(const MkworkfileCommand& command, Use use) {
  std::FILE* file = openInputApart(command);
  if (file == nullptr) {
    return kMkworkfileFailed;
  }
  qebpl::RandomAccessInput input(file, qebpl::description::kMaxFileBytes);
  if (!measureInput(input, command.input)) {
    return kMkworkfileFailed;
  }
  return use(input);
}

// Writes into the output of `command` what `describe` hands its sink, a
// description made from the file that `input` reads. A description cut short
// by a failed read is not put in place.
template <class Describe>
int writeDescription(const MkworkfileCommand& command, qebpl::RandomAccessInput& input,
                     Describe describe) {
  qebpl::Output output;
  if (!openOutput(output, command.output)) {
    return kMkworkfileFailed;
  }
  const bool written = describe(qebpl::description::DescriptionSink(
      [&](std::string_view piece) { return output.write(piece.data(), piece.size()); }));
  if (!readWhole(input, command.input)) {
    return kMkworkfileFailed;
  }
  if (!written) {
    diagnostics::outputFailed(command.output, output.error());
    return kMkworkfileFailed;
  }
  return commitOutput(output, command.output) ? kMkworkfileDone : kMkworkfileFailed;
}

// Reads the file as it is needed (a pipe through a temporary copy), so that
// describing it holds about as much memory as the structure's image.
int describe(const MkworkfileCommand& command) {
  return withWorkfile(command, [&](qebpl::RandomAccessInput& input) {
    return writeDescription(command, input, [&](const qebpl::description::DescriptionSink& put) {
      return qebpl::description::describeWorkfile(input, put);
    });
  });
}

// The description of the mended copy of the file that `input` reads, after
// the salvage's own failure or warning.
int salvageInto(const MkworkfileCommand& command, qebpl::RandomAccessInput& input) {
  const qebpl::description::Salvage salvage = qebpl::description::salvageWorkfile(input);
  if (!readWhole(input, command.input)) {
    return kMkworkfileFailed;
  }
  if (!salvage.fits) {
    diagnostics::subindexesPastLastPru(command.input);
    return kMkworkfileFailed;
  }
  if (salvage.leftOut() > 0) {
    diagnostics::blocksLeftOut(command.input, salvage.leftOut());
  }
  return writeDescription(command, input, [&](const qebpl::description::DescriptionSink& put) {
    return qebpl::description::describeSalvage(input, salvage, put);
  });
}

// Writes the description of the mended copy, reading the file as describe
// does.
int salvage(const MkworkfileCommand& command) {
  return withWorkfile(command,
                      [&](qebpl::RandomAccessInput& input) { return salvageInto(command, input); });
}

// `text` on standard output.
int printOnStandardOutput(const std::string& text) {
  qebpl::Output output;
  if (!output.open("-") || !output.write(text.data(), text.size())) {
    diagnostics::outputFailed("-", output.error());
    return kMkworkfileFailed;
  }
  return commitOutput(output, "-") ? kMkworkfileDone : kMkworkfileFailed;
}

}  // namespace

namespace qebpl::mkworkfile {

int runMkworkfile(int argc, const char* const* argv) {
  const MkworkfileCommand command = qebpl::mkworkfile::parseMkworkfileCommand(argc, argv);
  switch (command.kind) {
    case MkworkfileCommand::Kind::help:
      return printOnStandardOutput(mkworkfileUsage());
    case MkworkfileCommand::Kind::version:
      return printOnStandardOutput(std::string("mkworkfile ") + QEBPL_VERSION + "\n");
    case MkworkfileCommand::Kind::build:
      return build(command);
    case MkworkfileCommand::Kind::describe:
      return describe(command);
    case MkworkfileCommand::Kind::check:
      return checkFiles(command.files);
    case MkworkfileCommand::Kind::salvage:
      return salvage(command);
    case MkworkfileCommand::Kind::text:
      return importText(command);
    case MkworkfileCommand::Kind::wrong:
      break;
  }
  diagnostics::wrongUse(command.wrong);
  return kMkworkfileFailed;
}

}  // namespace qebpl::mkworkfile
