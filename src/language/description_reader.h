// Reads a workfile description, statement by statement, into the words it
// writes (see mkworkfile -help for the statements).
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/part_name.h"
#include "language/stated_parts.h"
#include "language/tokens.h"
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
// lister never looks, and for each part it puts over the bytes of a part
// stated before it.
class DescriptionReader {
 public:
  DescriptionReader(WorkfileImage& image, std::vector<LineMessage>* warnings);

  // The next line, with or without its newline. False, with `error` saying
  // what is wrong, for a bad line.
  bool line(std::string_view text, LineMessage& error);
  // After the last line: the word limit of each block, and the warnings about
  // entries after the end of a list.
  void finish();

 private:
  // The entries that statements give to one index (the master index or a
  // subindex), for the warnings about entries the lister never reads: the
  // key and the line of each.
  using IndexEntries = std::map<std::int64_t, std::pair<std::uint64_t, std::size_t>>;

  bool statement(const std::vector<Token>& tokens, std::string& error);
  bool magic(const std::vector<Token>& tokens, std::string& error);
  bool indexEntry(const std::vector<Token>& tokens, const char* label, ByteOffset indexOffset,
                  int entries, std::string& error);
  bool subindex(const std::vector<Token>& tokens, std::string& error);
  bool block(const std::vector<Token>& tokens, std::string& error);
  bool lineStatement(const std::vector<Token>& tokens, std::string& error);
  bool lineCodes(const std::vector<Token>& tokens, std::size_t i, std::string& error);
  bool rawWord(const std::vector<Token>& tokens, bool inBlock, std::string& error);
  bool size(const std::vector<Token>& tokens, std::string& error);

  void warn(std::size_t line, const std::string& what) {
    if (warnings_ != nullptr) {
      warnings_->push_back({line, "warning: " + what});
    }
  }
  void statePart(const PartName& part);
  void warnEntriesAfterTheEnd(const IndexEntries& index, const char* name, std::int64_t first);

  ImageBuilder builder_;
  std::vector<LineMessage>* warnings_;
  std::size_t line_ = 0;
  std::vector<Token> tokens_;
  std::string texts_;  // the quoted texts of the tokens
  IndexEntries master_;
  std::map<Pru, IndexEntries> subindexes_;
  std::optional<Pru> subindex_;
  StatedParts parts_;
  std::vector<std::uint8_t> codes_;  // a line's codes, kept from one line to the next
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
