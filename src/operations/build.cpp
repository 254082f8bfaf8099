/*
 * Turns lines into a workfile image, either from the statements of a description or from the text
 * of a listing. A LineSource pushes each line into a callback, which returns false to stop it, and
 * readAll runs that loop for both builders and sorts out how it ended. Each builder lets its
 * parser fill a local image and returns the image only after the whole input was taken and the
 * parser's finish has run; otherwise the caller gets a Failure and no partial image.
 */
#include "operations/build.h"

#include <optional>
#include <utility>

#include "format/walk.h"
#include "io/file_input.h"
#include "language/text_import.h"

namespace qebpl {

namespace {

// Reads `lines` into a reader whose `line(text, mistake)` takes each and
// whose `finish()` ends a whole input; the failure of a read, or the mistake
// of the line refused.
template <class Line, class Finish>
std::optional<Failure> readAll(const LineSource& lines, Line line, Finish finish) {
  description::LineMessage mistake;
  bool parsed = true;
  int error = 0;
  // The returned bool is not used: error alone tells a failed read, and parsed keeps the last
  // answer of the parser, so a refused line is told apart from the end of the input.
  lines(
      [&](std::string_view text) {
        parsed = line(text, mistake);
        return parsed;
      },
      error);
  // A read error is looked at first, so it is the one reported if a line was refused as well.
  if (error != 0) {
    return Failure(Failure::Kind::readFailed, error);
  }
  if (!parsed) {
    Failure failure(Failure::Kind::mistake);
    failure.line = mistake.line;
    failure.text = mistake.text;
    return failure;
  }
  // Reached only when no read failed and no line was refused, so the parser never ends an input
  // that was cut short.
  finish();
  return std::nullopt;
}

}  // namespace

LineSource linesOfFile(std::FILE* file) {
  // Only the pointer is captured: the file must stay open until the source has run, and closing it
  // is left to the caller. A second run would go on from where the file then stands.
  return [file](const std::function<bool(std::string_view)>& line, int& error) {
    return readLines(file, line, error);
  };
}

LineSource linesOfText(std::string_view text) {
  return [text](const std::function<bool(std::string_view)>& line, int& error) {
    error = 0;
    // For "ab\n\ncd" the lines are "ab\n" (0 to 3), "\n" (3 to 4) and "cd" (4 to 6). An empty text
    // gives no line, and a newline at the very end starts no further, empty one.
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t newline = text.find('\n', at);
      const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
      if (!line(text.substr(at, end - at))) {
        break;
      }
      at = end;
    }
    // True also after a refused line, since a refusal is not a failed read.
    return true;
  };
}

Result<description::WorkfileImage> buildDescription(
    const LineSource& lines, std::vector<description::LineMessage>& warnings) {
  description::WorkfileImage image;
  description::DescriptionReader reader(image, &warnings);
  bool firstLine = true;
  bool workfileGiven = false;
  const auto line = [&](std::string_view text, description::LineMessage& mistake) {
    // The exchange clears the flag as it reads it, so both tests below see the first line only.
    // Later lines go straight to the reader, even if they begin with the same bytes.
    if (std::exchange(firstLine, false)) {
      if (text.starts_with("\xEF\xBB\xBF")) {
        mistake = {1, "the description begins with a UTF-8 byte order mark (EF BB BF): remove it"};
        return false;
      }
      // A workfile given in place of its description: its first line begins
      // with the magic word.
      if (text.size() >= kWordBytes &&
          holdsMagicWord(loadWord(reinterpret_cast<const unsigned char*>(text.data())))) {
        // No mistake is filled in here. Returning false makes readAll report an empty one, which
        // the flag lets the end of the function replace with workfileGiven.
        workfileGiven = true;
        return false;
      }
    }
    return reader.line(text, mistake);
  };
  if (auto failure = readAll(lines, line, [&] { reader.finish(); })) {
    return workfileGiven ? Failure(Failure::Kind::workfileGiven) : *failure;
  }
  return image;
}

Result<description::WorkfileImage> importText(const LineSource& lines, SeqType style,
                                              std::vector<description::LineMessage>& warnings) {
  description::WorkfileImage image;
  description::TextImporter importer(image, style);
  auto failure = readAll(
      lines,
      [&](std::string_view text, description::LineMessage& mistake) {
        return importer.line(text, mistake);
      },
      [&] { importer.finish(); });
  // Copied before the failure is looked at, so that the caller also gets the warnings on lines
  // ahead of a refused one. They are appended, and what the list already held stays.
  warnings.insert(warnings.end(), importer.warnings().begin(), importer.warnings().end());
  if (failure) {
    return *failure;
  }
  return image;
}

}  // namespace qebpl
