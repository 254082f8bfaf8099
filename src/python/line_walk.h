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

// A listed line: its header word's fields, where it lies, its text as the
// lister writes it after the prefix, and the prefix in the style asked for.
struct LineData {
  std::int32_t seqInt = 0;
  std::int32_t seqFrac = 0;
  std::int32_t block = 0;  // the PRU of its text block
  std::int32_t word = 0;   // its header word within the block
  std::string prefix;
  std::string text;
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

  // The lines of the next text block that has any, into `lines`; false at
  // the end of the walk, with error() the errno of a read that ended it.
  // Waits for the walk: the caller releases what it must first.
  bool next(std::vector<LineData>& lines);
  int error() const { return error_; }

 private:
  struct Visitor;
  void run();
  // Hands the lines of a block to the reader; false once the reader has
  // gone.
  bool hand(std::vector<LineData>& lines);

  std::unique_ptr<qebpl::RandomAccessInput> input_;
  qebpl::SeqType style_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<LineData>> ready_;
  bool finished_ = false;   // the walk has ended
  bool cancelled_ = false;  // the reader has gone
  int error_ = 0;
  std::thread thread_;
};

}  // namespace plovex
