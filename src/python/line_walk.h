// The lines of a workfile read as they are wanted: the walk of the format
// library, which hands each part to a visitor, runs on a thread of its own
// and passes the lines of one text block at a time to the reader, holding at
// most kBlocksAhead blocks' lines ahead of it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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
  static constexpr std::size_t kBlocksAhead = 2;

  // Walks the file that `input` reads, listing in `style`; the input is the
  // walk's alone from now on.
  LineWalk(std::unique_ptr<qebpl::RandomAccessInput> input, qebpl::SeqType style);
  ~LineWalk();  // stops the walk and waits for its thread
  LineWalk(const LineWalk&) = delete;
  LineWalk& operator=(const LineWalk&) = delete;

  // The lines of the next text block that has any, into `block`; false at
  // the end of the walk, with error() the errno of a read that ended it.
  // Waits for the walk: the caller releases what it must first.
  bool next(BlockLines& block);
  int error() const { return error_; }

 private:
  struct Visitor;
  void run();
  // Hands the lines of a block to the reader; false once the reader has
  // gone.
  bool hand(BlockLines& block);

  std::unique_ptr<qebpl::RandomAccessInput> input_;
  qebpl::SeqType style_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<BlockLines> ready_;
  bool finished_ = false;   // the walk has ended
  bool cancelled_ = false;  // the reader has gone
  int error_ = 0;
  std::thread thread_;
};

}  // namespace plovex
