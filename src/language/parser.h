// Reads a workfile description, statement by statement, into the words it
// writes (see mkworkfile -help for the statements).
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "language/workfile_image.h"

namespace qebpl::description {

// A warning or a mistake of a description at its line, numbered from 1; the
// text of a warning begins "warning: ".
struct LineMessage {
  std::size_t line = 0;
  std::string text;
};

// "line N: TEXT".
std::string lineMessageText(const LineMessage& message);

// Reads a description line by line into `image`. Where `warnings` is given,
// adds a warning to it for each statement that puts something where the
// lister never looks.
class DescriptionReader {
 public:
  DescriptionReader(WorkfileImage& image, std::vector<LineMessage>* warnings);
  ~DescriptionReader();
  DescriptionReader(const DescriptionReader&) = delete;
  DescriptionReader& operator=(const DescriptionReader&) = delete;

  // The next line, with or without its newline. False, with `error` saying
  // what is wrong, for a bad line.
  bool line(std::string_view text, LineMessage& error);
  // After the last line: the word limit of each block, and the warnings about
  // entries after the end of a list.
  void finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Hands each line of `text`, with its newline where it has one, to
// `reader.line(LINE, mistake)` until it refuses one; false when it did.
template <class Reader>
bool readEachLine(std::string_view text, Reader& reader, LineMessage& mistake) {
  while (!text.empty()) {
    const std::size_t length = std::min(text.find('\n'), text.size() - 1) + 1;
    if (!reader.line(text.substr(0, length), mistake)) {
      return false;
    }
    text.remove_prefix(length);
  }
  return true;
}

// Fills `image`, a new one, from the whole of `description`. False, with
// `error` as "line N: what is wrong", at the first bad line.
bool parseDescription(std::string_view description, WorkfileImage& image, std::string& error,
                      std::vector<std::string>* warnings = nullptr);

}  // namespace qebpl::description
