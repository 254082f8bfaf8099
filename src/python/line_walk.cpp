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
  std::vector<LineData> lines;
  bool gone = false;
  std::int32_t blockPru = 0;
  std::string rendered;

  bool stopped() const { return gone; }
  void visitSubindex(const qebpl::PartVisit& visit, const qebpl::CdcWord* words) {
    static_cast<void>(visit);
    static_cast<void>(words);
  }
  void visitTextBlock(const qebpl::PartVisit& visit, const qebpl::CdcWord* words) {
    static_cast<void>(words);
    handLines();
    blockPru = visit.pru;
  }
  void visitRecord(const qebpl::CdcWord* block, std::int32_t word) {
    const qebpl::CdcWord header = block[word];
    if (qebpl::isSkipped(header)) {
      return;
    }
    LineData line;
    line.seqInt = qebpl::seqInt(header);
    line.seqFrac = qebpl::seqFrac(header);
    line.block = blockPru;
    line.word = word;
    char prefix[qebpl::kMaxPrefixChars];
    line.prefix.assign(prefix,
                       qebpl::formatSequence(line.seqInt, line.seqFrac, walk.style_, prefix));
    rendered.resize(qebpl::lineRoom(block, word));
    const std::size_t size = qebpl::renderLine(block, word, qebpl::SeqType::off, rendered.data());
    line.text.assign(rendered.data(), size - 1);  // without the newline
    lines.push_back(std::move(line));
  }
  void handLines() {
    if (!lines.empty() && !gone) {
      gone = !walk.hand(lines);
    }
    lines.clear();
  }
};

LineWalk::LineWalk(std::unique_ptr<qebpl::RandomAccessInput> input, qebpl::SeqType style)
    : input_(std::move(input)), style_(style), thread_([this] { run(); }) {}

LineWalk::~LineWalk() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void LineWalk::run() {
  Visitor visitor{*this, {}, false, 0, {}};
  const qebpl::ListedWalk walked = qebpl::walkListedFile(*input_, visitor);
  visitor.handLines();
  const std::lock_guard<std::mutex> lock(mutex_);
  error_ = walked.error;
  finished_ = true;
  changed_.notify_all();
}

bool LineWalk::hand(std::vector<LineData>& lines) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return cancelled_ || ready_.size() < kBlocksAhead; });
  if (cancelled_) {
    return false;
  }
  ready_.push_back(std::move(lines));
  changed_.notify_all();
  return true;
}

bool LineWalk::next(std::vector<LineData>& lines) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return finished_ || !ready_.empty(); });
  if (ready_.empty()) {
    return false;
  }
  lines = std::move(ready_.front());
  ready_.pop_front();
  changed_.notify_all();
  return true;
}

}  // namespace plovex
