#include "describer/walk_plan.h"

#include <memory>

#include "format/part_index.h"

namespace qebpl::description {

namespace {

// Plans the block at `pru`, with the records of its `words` read as the
// walk reads a block's records; `named` where a walked entry names it.
void planBlock(WalkPlan& plan, Pru pru, ByteOffset offset, const CdcWord* words, bool named) {
  struct Records {
    BlockPlan& block;
    void visitRecord(const CdcWord* blockWords, std::int32_t word) {
      const std::int32_t length = lineLength(blockWords[word]);
      block.records.push_back({static_cast<std::int16_t>(word), static_cast<std::uint8_t>(length),
                               static_cast<std::uint8_t>(recordTextWords(word, length))});
    }
  };
  plan.blocks.push_back({pru, offset, {}, named});
  Records records{plan.blocks.back()};
  walkRecords(words, records);
}

// The walk's visitor that makes the plan: each part the first time the walk
// reads it inside the file; a subindex walked again adds nothing, as every
// block it names was planned the first time.
class Planner {
 public:
  Planner(WalkPlan& plan, PartIndex& used) : plan_(plan), used_(used) {}

  bool stopped() const { return false; }

  void visitSubindex(const PartVisit& visit, const CdcWord* /*words*/) {
    plan_.masterVisits.push_back(visit);
    planning_ = !visit.outside() && used_.firstVisit(Structure::subindex, visit.pru);
    if (planning_) {
      plan_.subindexes.push_back({visit.pru, visit.offset, {}, {}});
      used_.add(visit.offset, wordOffset(visit.offset, kSubindexWords));
    }
  }

  void visitTextBlock(const PartVisit& visit, const CdcWord* words) {
    if (!planning_) {
      return;
    }
    SubindexPlan& sub = plan_.subindexes.back();
    sub.blockVisits.push_back(visit);
    if (visit.outside() || !used_.firstVisit(Structure::textBlock, visit.pru)) {
      return;
    }
    used_.add(visit.offset, visit.offset + kBlockBytes);
    sub.newBlocks.push_back(plan_.blocks.size());
    planBlock(plan_, visit.pru, visit.offset, words, true);
  }

 private:
  WalkPlan& plan_;
  PartIndex& used_;        // the parts planned, and their bytes
  bool planning_ = false;  // the last subindex of the plan is being walked
};

}  // namespace

IndexEntry entryAt(RandomAccessInput& file, ByteOffset index, int k) {
  CdcWord words[2];
  readWords(file, entryOffset(index, k), words, 2);
  return {words[0], words[1]};
}

WalkPlan walkWorkfile(RandomAccessInput& file) {
  WalkPlan plan;
  plan.magic = holdsMagicWord(file.wordAt(0));
  PartIndex used;
  used.add(pruOffset(kHeaderPru), ByteOffset{kOpeningBytes});
  // The walk's buffers: the describer reads the words of the plan from the
  // file again where it needs them.
  const auto buffers = std::make_unique<WalkBuffers>();
  const ListedWalk opening = readOpening(file, *buffers);
  if (!plan.magic) {  // the plan says what the lister would read past the magic word
    readWords(file, pruOffset(kMasterIndexPru), buffers->masterIndex, kMasterIndexWords);
  }
  // The plan is made whatever the opening; the damage of the parts is found
  // on the same walk, as the check finds it, where the opening has none.
  Planner planner(plan, used);
  auto report = [&](const Damage& damage) { plan.damage.push_back(damage); };
  if (opening.opening) {
    plan.damage.push_back(*opening.opening);
    walkIndex(file, *buffers, planner);
  } else {
    DamageFinder<decltype(report)> finder(report);
    BothVisitors<Planner, DamageFinder<decltype(report)>> both{planner, finder};
    walkIndex(file, *buffers, both);
    finder.finishFile(file, [&] { return file.size(); });
  }
  // The blocks that the description states as blocks although no entry
  // names them: those an editor leaves, with word 1 zero and every used word
  // whole in the file (chainedBlockLimit), sharing no word with any part
  // planned. This is how the description is written, not the check's rule
  // of blocks that no entry names (check/unnamed_blocks.h), which its
  // "# damage:" lines give.
  CdcWord* textBlock = buffers->textBlock;
  for (Pru pru{1}; pru <= kMaxPru && file.holds(textBlockOffset(pru).bytes); ++pru) {
    const ByteOffset offset = textBlockOffset(pru);
    // A block whose word 0 lies in a structure already planned is one that
    // the check below refuses whatever its limit: it is not read at all.
    if (used.visited(Structure::textBlock, pru) || used.shares(offset, offset + kWordOffsetBytes)) {
      continue;
    }
    readWords(file, offset, textBlock, kBlockWords);
    const std::int32_t limit =
        chainedBlockLimit(textBlock, file.size() - static_cast<std::uint64_t>(offset.bytes));
    if (limit == 0 || used.shares(offset, wordOffset(offset, limit))) {
      continue;
    }
    used.add(offset, wordOffset(offset, limit));
    planBlock(plan, pru, offset, textBlock, false);
  }
  return plan;
}

}  // namespace qebpl::description
