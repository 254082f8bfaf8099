// The lines of a workfile read as they are wanted: the walk of the format
// library gives the text blocks in the lister's order, and each is read
// again and its records listed when the reader comes to it, so that only
// one block's lines are held at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "format/line_text.h"
#include "io/random_access_input.h"

namespace plovex {

// The listed lines of one text block, their prefixes and texts in one
// buffer: one allocation for the block, not one for each line.
struct BlockLines {
  // A listed line: its header word's fields, where it lies, and where its
  // prefix (in the style asked for) and its text (as the lister writes it
  // after the prefix) lie in `chars`.
  struct Line {
    std::int32_t seqInt = 0;
    std::int32_t seqFrac = 0;
    std::int32_t word = 0;  // its header word within the block
    std::uint32_t prefixAt = 0;
    std::uint32_t textAt = 0;
    std::uint32_t textEnd = 0;
  };
  std::int32_t pru = 0;  // of the text block
  std::string chars;
  std::vector<Line> lines;
};

class LineWalk {
 public:
  // Walks the index of the file that `input` reads, listing in `style`; the
  // input is the walk's alone from now on.
  LineWalk(std::unique_ptr<qebpl::RandomAccessInput> input, qebpl::SeqType style);

  // The lines of the next text block that has any; null at the end of the
  // walk, with error() the errno of a read that ended it.
  std::shared_ptr<const BlockLines> next();
  int error() const { return error_; }

 private:
  std::unique_ptr<qebpl::RandomAccessInput> input_;
  qebpl::SeqType style_;
  std::vector<std::int32_t> blocks_;  // the PRUs of the text blocks the walk visits
  std::size_t next_ = 0;              // of them, the next to read
  // Of a read that failed: the input keeps it, so that one in the walk of
  // the index fails the read of the first block too.
  int error_ = 0;
  std::vector<qebpl::CdcWord> words_;  // of the block being read
};

}  // namespace plovex
