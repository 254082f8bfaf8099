/*
 * Pulls the index walk forward until a text block yields lines, where the lister lets the walk run
 * through. The first next() reads the opening, and a finding or an error there ends the walk
 * before it starts. Each step reads into `buffers_`, so renderLines() copies the block out as
 * characters before the next step. Once `ended_` is set, next() returns false at once and error()
 * keeps its value.
 */
#include "python/line_walk.h"

#include <utility>

#include "check/opening.h"
#include "format/layout.h"

namespace plovex {

namespace {

// Renders each listed record of a block into `block`: its prefix in `style`
// and its text as the lister writes it after the prefix.
struct LineRenderer {
  BlockLines& block;
  qebpl::SeqType style;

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
    // Room for the longest prefix is made first, and the text then starts where the real prefix
    // ends. With prefixAt 0, a prefix of 6 characters and 21 rendered bytes, textAt is 6 and
    // textEnd 26.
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

// `walk_` is bound to the input and the buffers, so both are declared before it.
LineWalk::LineWalk(std::unique_ptr<qebpl::RandomAccessInput> input, qebpl::SeqType style)
    : input_(std::move(input)), style_(style), walk_(*input_, buffers_) {}

bool LineWalk::next(BlockLines& block) {
  if (!opened_) {
    // The lister walks the index only behind an opening without a finding.
    opened_ = true;
    const qebpl::ListedWalk opening = qebpl::readOpening(*input_, buffers_);
    error_ = opening.error;
    ended_ = opening.error != 0 || opening.opening.has_value();
  }
  while (!ended_ && walk_.next()) {
    if (walk_.visit().structure == qebpl::Structure::textBlock && renderLines(block)) {
      return true;
    }
  }
  if (!ended_) {
    ended_ = true;
    error_ = walk_.error();
  }
  return false;
}

bool LineWalk::renderLines(BlockLines& block) const {
  block.pru = walk_.visit().pru.number;
  block.chars.clear();
  block.lines.clear();
  LineRenderer renderer{block, style_};
  qebpl::walkRecords(buffers_.textBlock, renderer);
  return !block.lines.empty();
}

}  // namespace plovex
