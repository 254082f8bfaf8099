/*
 * Walks a workfile on a thread of its own and passes its lines, one text block at a time, to a
 * consumer that calls next(). The Visitor gathers the records of a block, hand() moves the block
 * into the queue ready_ and waits while kBlocksAhead blocks are there, and next() takes the
 * oldest. mutex_ guards the queue and the flags; both sides wait on the one condition changed_,
 * each for its own predicate. The destructor cancels the walk and joins the thread.
 */
#include "python/line_walk.h"

#include <utility>

#include "check/damage.h"
#include "format/layout.h"
#include "format/walk.h"

namespace plovex {

// Collects the lines of each text block and hands them on when the next
// block begins and at the end.
struct LineWalk::Visitor {
  LineWalk& walk;
  BlockLines block;
  // Set once hand() has refused a block; from then on stopped() is true and later lines are
  // dropped.
  bool gone = false;

  bool stopped() const { return gone; }
  void visitSubindex(const qebpl::PartVisit& visit, const qebpl::CdcWord* words) {
    static_cast<void>(visit);
    static_cast<void>(words);
  }
  // The block before is handed on first, while `block` still holds its pru; at the first text
  // block there are no lines and nothing is handed.
  void visitTextBlock(const qebpl::PartVisit& visit, const qebpl::CdcWord* words) {
    static_cast<void>(words);
    handLines();
    block.pru = visit.pru;
  }
  void visitRecord(const qebpl::CdcWord* words, std::int32_t word) {
    const qebpl::CdcWord header = words[word];
    if (qebpl::isSkipped(header)) {
      return;
    }
    BlockLines::Line line;
    line.seqInt = qebpl::seqInt(header);
    line.seqFrac = qebpl::seqFrac(header);
    line.word = word;
    std::string& chars = block.chars;
    // Lines are kept as offsets, not pointers, because each resize may move the characters.
    line.prefixAt = static_cast<std::uint32_t>(chars.size());
    // Makes room for the longest prefix; the text then starts right after the characters really
    // written, over the unused rest.
    chars.resize(chars.size() + qebpl::kMaxPrefixChars);
    const std::size_t prefix =
        qebpl::formatSequence(line.seqInt, line.seqFrac, walk.style_, chars.data() + line.prefixAt);
    line.textAt = static_cast<std::uint32_t>(line.prefixAt + prefix);
    chars.resize(line.textAt + qebpl::lineRoom(words, word));
    // Rendered without a sequence number, since the prefix already stands before it.
    const std::size_t rendered =
        qebpl::renderLine(words, word, qebpl::SeqType::off, chars.data() + line.textAt);
    // With textAt 6 and "AB" plus newline rendered, 3 characters, textEnd is 6 + 3 - 1 = 8, where
    // the next line's prefix begins.
    line.textEnd = static_cast<std::uint32_t>(line.textAt + rendered - 1);  // without the newline
    chars.resize(line.textEnd);
    block.lines.push_back(line);
  }
  // A block without lines is not handed on, so next() does not deliver an empty one.
  void handLines() {
    if (!block.lines.empty() && !gone) {
      gone = !walk.hand(block);
    }
    block.chars.clear();
    block.lines.clear();
  }
};

// The thread starts at once and uses the other members, so thread_ must be declared after them in
// the class: members are built in the order of their declaration.
LineWalk::LineWalk(std::unique_ptr<qebpl::RandomAccessInput> input, qebpl::SeqType style)
    : input_(std::move(input)), style_(style), thread_([this] { run(); }) {}

// The lock must be released before the join, since run() takes it to finish. The flag frees a
// hand() that waits on a full queue; a walk between blocks notices it only at its next hand().
LineWalk::~LineWalk() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void LineWalk::run() {
  Visitor visitor{*this, {}, false};
  const qebpl::ListedWalk walked = qebpl::walkListedFile(*input_, visitor);
  // No further block begins after the last one, so its lines are handed on here.
  visitor.handLines();
  const std::lock_guard<std::mutex> lock(mutex_);
  // Set under the same lock as finished_, so the error is in place when next() returns false.
  error_ = walked.error;
  finished_ = true;
  changed_.notify_all();
}

bool LineWalk::hand(BlockLines& block) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return cancelled_ || ready_.size() < kBlocksAhead; });
  if (cancelled_) {
    return false;
  }
  ready_.push_back(std::move(block));
  // A moved-from block has unspecified contents, so the Visitor gets a fresh one to fill.
  block = BlockLines();
  changed_.notify_all();
  return true;
}

bool LineWalk::next(BlockLines& block) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Blocks still queued when the walk finishes are delivered first; an empty queue after this wait
  // means the end.
  changed_.wait(lock, [&] { return finished_ || !ready_.empty(); });
  if (ready_.empty()) {
    return false;
  }
  block = std::move(ready_.front());
  ready_.pop_front();
  // Wakes a hand() that waits for room in the queue.
  changed_.notify_all();
  return true;
}

}  // namespace plovex
