// The lines of a workfile read as they are wanted: the walk of the format
// library pulled a part at a time, each text block's listed lines rendered
// as the lister writes them, one block at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "format/line_text.h"
#include "format/walk.h"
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
  // Walks the file that `input` reads, listing in `style`; the input is the
  // walk's alone from now on. Nothing is read before next().
  LineWalk(std::unique_ptr<qebpl::RandomAccessInput> input, qebpl::SeqType style);
  LineWalk(const LineWalk&) = delete;  // the walk reads into buffers_
  LineWalk& operator=(const LineWalk&) = delete;

  // The lines of the next text block that has any, into `block`; false at
  // the end of the walk, with error() the errno of a read that ended it.
  // Reads the file as far as that block: the caller releases what it must
  // first.
  bool next(BlockLines& block);
  int error() const { return error_; }

 private:
  // The listed lines of the text block just read, into `block`; false when
  // it lists none.
  bool renderLines(BlockLines& block) const;

  std::unique_ptr<qebpl::RandomAccessInput> input_;
  qebpl::SeqType style_;
  qebpl::WalkBuffers buffers_;
  qebpl::IndexWalk<qebpl::RandomAccessInput> walk_;
  bool opened_ = false;  // the opening is read
  bool ended_ = false;
  int error_ = 0;
};

}  // namespace plovex
