#include "python/line_walk.h"

#include <utility>

#include "check/damage.h"
#include "format/layout.h"
#include "format/walk.h"

namespace plovex {

namespace {

// Keeps the PRU of each text block that the walk visits.
struct BlockFinder {
  std::vector<std::int32_t>& blocks;

  bool stopped() const { return false; }
  void visitSubindex(const qebpl::PartVisit&, const qebpl::CdcWord*) {}
  void visitTextBlock(const qebpl::PartVisit& visit, const qebpl::CdcWord*) {
    blocks.push_back(visit.pru);
  }
};

// Adds each listed line of the block to `block`.
struct LineLister {
  qebpl::SeqType style;
  BlockLines& block;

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
    line.prefixAt = static_cast<std::uint32_t>(chars.size());
    chars.resize(chars.size() + qebpl::kMaxPrefixChars);
    const std::size_t prefix =
        qebpl::formatSequence(line.seqInt, line.seqFrac, style, chars.data() + line.prefixAt);
    line.textAt = static_cast<std::uint32_t>(line.prefixAt + prefix);
    chars.resize(line.textAt + qebpl::lineRoom(words, word));
    const std::size_t rendered =
        qebpl::renderLine(words, word, qebpl::SeqType::off, chars.data() + line.textAt);
    line.textEnd = static_cast<std::uint32_t>(line.textAt + rendered - 1);  // without the newline
    chars.resize(line.textEnd);
    block.lines.push_back(line);
  }
};

}  // namespace

LineWalk::LineWalk(std::unique_ptr<qebpl::RandomAccessInput> input, qebpl::SeqType style)
    : input_(std::move(input)), style_(style), words_(qebpl::kBlockWords) {
  BlockFinder finder{blocks_};
  error_ = qebpl::walkListedFile(*input_, finder).error;
}

std::shared_ptr<const BlockLines> LineWalk::next() {
  auto block = std::make_shared<BlockLines>();
  while (block->lines.empty() && next_ < blocks_.size()) {
    block->pru = blocks_[next_++];
    const qebpl::ReadResult read = qebpl::readWords(*input_, qebpl::textBlockOffset(block->pru),
                                                    words_.data(), qebpl::kBlockWords);
    if (read.error != 0) {
      error_ = read.error;
      return nullptr;
    }
    LineLister lister{style_, *block};
    qebpl::walkRecords(words_.data(), lister);
  }
  return block->lines.empty() ? nullptr : block;
}

}  // namespace plovex
