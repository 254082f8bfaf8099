// A text made into a workfile whose listing it is: line by line, each line
// a record, the records packed into text blocks that a new index names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/line_text.h"
#include "language/description_reader.h"
#include "language/workfile_image.h"

namespace qebpl::description {

// Builds the workfile of a text into `image`, laid out the same way for the
// same text: PRU 1 the magic word, PRU 2 the master index, then each
// subindex followed by the blocks it names, every part at the first place
// past the end of the one before (a subindex at a PRU, a block at the first
// name whose position is there or later), so that no two share a byte.
class TextImporter {
 public:
  // With SeqType::off every line is text and line n gets seqInt 10 * n;
  // else each begins with a sequence number and "=" as the lister writes it.
  TextImporter(WorkfileImage& image, SeqType style);

  // The next line, with or without its LF. False, with `error`, for a line
  // that cannot be imported.
  bool line(std::string_view text, LineMessage& error);
  // After the last line: the warnings of the whole text, the last entries and
  // the word limits; the file ends with its last part.
  void finish();
  // In the order of the lines: with SeqType::off, at line 1, when each of the
  // first ten lines (or every line of a shorter text, once it is read whole)
  // begins with a sequence number and "=" that the other styles take; after
  // finish, the count of the lines that end in a carriage return, with line 0
  // as it is of the whole text.
  const std::vector<LineMessage>& warnings() const { return warnings_; }

 private:
  // A part being filled: its PRU (0 for none), its lines, the key of its
  // first line and, of a subindex, its entries from 1 in use.
  struct OpenPart {
    Pru pru;
    std::int64_t lines = 0;
    std::uint64_t key = 0;
    int entries = 0;
  };

  // The warning of lines that all begin with a sequence number, if they do.
  void warnOfNumbers();
  bool placeBlock(std::string& error);
  void closeBlock();
  void closeSubindex();
  // Writes entry k of the index at byte `index`, naming `part`, and closes it.
  void closePart(OpenPart& part, ByteOffset index, int k);

  ImageBuilder builder_;
  SeqType style_;
  std::size_t line_ = 0;
  std::vector<LineMessage> warnings_;
  bool lookedAtNumbered_ = true;  // each line looked at so far begins with a number
  std::size_t carriageReturns_ = 0;
  std::vector<CdcWord> words_;  // a line's text words, kept from one line to the next
  // The number of the line before, and its text as written.
  std::int32_t lastInt_ = -1;
  std::int32_t lastFrac_ = 0;
  std::string lastNumber_;
  std::uint64_t end_;  // the byte after the last part placed
  int blocks_ = 0;
  int subindexes_ = 0;
  OpenPart block_;
  OpenPart subindex_;
};

// Imports the whole of `text` into `image`, a new one. False, with `error`
// as "LINE: what is wrong", at the first line that cannot be imported;
// warnings as "LINE: warning: ...", or "warning: ..." for the whole text.
bool importText(std::string_view text, SeqType style, WorkfileImage& image, std::string& error,
                std::vector<std::string>* warnings = nullptr);

}  // namespace qebpl::description
