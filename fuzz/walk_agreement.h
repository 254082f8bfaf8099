// Whether the describer's plan of a file names exactly the records that the
// lister lists: the same blocks, the same words, in the same order.
//
// The plan holds each subindex and block once, and the visits of the entries
// walked. Expanded as the lister walks them (each master visit, the visits of
// that subindex's entries, the records of each block, a part named again
// walked again, one outside the file giving nothing), with each record's line
// rendered from the words the plan gives it (its header and its text words,
// no others), the plan gives a listing; the lister, run on the same bytes,
// gives another, and the two must be equal byte for byte. The parts and the
// records of the expansion, skipped records and parts outside the file too,
// must be those that the lister's walk (walkIndex, read again with a visitor
// that records them) reaches, in its order. The plan holds no part that no
// visit uses, in the order they are first used, the blocks that no entry
// names last.
//
// Along the lister's walk, an IndexWalk of the same bytes into buffers of its
// own is pulled a step at each step the visitor is told of: it must give the
// same visit, every field of it, and the same words, and end where the
// visitor walk ends, with the same error.
//
// Used by the describer's tests and by its fuzz target.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/run.h"
#include "describer/walk_plan.h"
#include "format/cdc_word.h"
#include "format/layout.h"
#include "format/line_text.h"
#include "format/walk.h"
#include "io/output.h"
#include "io/random_access_input.h"
#include "operations/list.h"

namespace qebpl::agreement {

// A record reached: the block it lies in and its header word's place.
struct Reached {
  Pru pru;
  std::int32_t word;
  bool operator==(const Reached&) const = default;
};

// A subindex or block that an entry names, as the walk visits it.
struct Visited {
  Structure structure;
  Pru pru;
  int entry;
  bool operator==(const Visited&) const = default;
};

// What a walk lists: every part it visits, every record it reaches and the
// listing's bytes.
struct Listed {
  bool listed = false;  // the file is listed at all
  std::vector<Visited> visits;
  std::vector<Reached> records;
  std::string listing;
  std::string pulledDiffers;  // where the pulled walk differs from the visitor walk
};

// The lister's listing of `bytes` with `seqtype`, the listing operation
// into memory, its warnings left out; `status` the lister's exit status.
inline std::string listerOutput(std::string_view bytes, SeqType seqtype, int& status) {
  RandomAccessInput input(bytes);
  std::string listing;
  Output out(listing);
  const ListWarnings none;
  status = listFile(input, {seqtype, 0}, out, none) ? kExitListed : kExitFailure;
  out.flush();
  return listing;
}

// A visit, every field of it.
inline std::string visitText(const PartVisit& visit) {
  return std::string(visit.structure == Structure::subindex ? "subindex" : "block") +
         " pru=" + std::to_string(visit.pru.number) + " entry=" + std::to_string(visit.entry) +
         " indexPru=" + std::to_string(visit.indexPru.number) +
         " nlines=" + std::to_string(visit.nlines) +
         " offset=" + std::to_string(visit.offset.bytes) +
         " bytesRead=" + std::to_string(visit.bytesRead) +
         " bytesWalked=" + std::to_string(visit.bytesWalked);
}

// The parts and records that the walk reaches, read straight from the file,
// and the pulled walk `pulled` alongside it.
class Recorder {
 public:
  Recorder(Listed& listed, IndexWalk<RandomAccessInput>& pulled)
      : listed_(listed), pulled_(pulled) {}
  bool stopped() const { return false; }
  void visitSubindex(const PartVisit& visit, const CdcWord* words) {
    listed_.visits.push_back({visit.structure, visit.pru, visit.entry});
    pullAlongside(visit, words);
  }
  void visitTextBlock(const PartVisit& visit, const CdcWord* words) {
    listed_.visits.push_back({visit.structure, visit.pru, visit.entry});
    pru_ = visit.pru;
    pullAlongside(visit, words);
  }
  void visitRecord(const CdcWord*, std::int32_t word) { listed_.records.push_back({pru_, word}); }

  // After the visitor walk, which ended with `error`: the pulled walk ends too.
  void endAlongside(int error) {
    if (!listed_.pulledDiffers.empty()) {
      return;
    }
    if (pulled_.next()) {
      listed_.pulledDiffers =
          "the pulled walk visits " + visitText(pulled_.visit()) + " after the visitor walk ends; ";
    } else if (pulled_.error() != error) {
      listed_.pulledDiffers = "the pulled walk ends with error " + std::to_string(pulled_.error()) +
                              ", the visitor walk with " + std::to_string(error) + "; ";
    }
  }

 private:
  void pullAlongside(const PartVisit& visit, const CdcWord* words) {
    if (!listed_.pulledDiffers.empty()) {
      return;
    }
    const std::size_t step = listed_.visits.size() - 1;
    const std::string where = "at step " + std::to_string(step) + " the visitor walk visits " +
                              visitText(visit) + ", the pulled walk ";
    if (!pulled_.next()) {
      listed_.pulledDiffers = where + "has ended; ";
    } else if (!(pulled_.visit() == visit)) {
      listed_.pulledDiffers = where + "visits " + visitText(pulled_.visit()) + "; ";
    } else if (!std::equal(words, words + partWords(visit.structure), pulled_.words())) {
      listed_.pulledDiffers = where + "gives other words; ";
    }
  }

  Listed& listed_;
  IndexWalk<RandomAccessInput>& pulled_;
  Pru pru_;
};

// What the lister lists of `bytes`.
inline Listed listedByTheLister(std::string_view bytes, SeqType seqtype) {
  Listed listed;
  int status = -1;
  listed.listing = listerOutput(bytes, seqtype, status);
  listed.listed = status == kExitListed;
  if (!listed.listed) {
    listed.listing.clear();  // its reason, not a listing
    return listed;
  }
  RandomAccessInput file(bytes);
  const auto buffers = std::make_unique<WalkBuffers>();
  const auto pulledBuffers = std::make_unique<WalkBuffers>();
  for (WalkBuffers* walked : {buffers.get(), pulledBuffers.get()}) {
    readWords(file, pruOffset(kMasterIndexPru), walked->masterIndex, kMasterIndexWords);
  }
  IndexWalk<RandomAccessInput> pulled(file, *pulledBuffers);
  Recorder recorder(listed, pulled);
  recorder.endAlongside(walkIndex(file, *buffers, recorder));
  return listed;
}

// What the plan says the lister lists of `file`; `why` names a plan that
// cannot be expanded, or holds what no visit uses, or in another order.
inline Listed listedByThePlan(RandomAccessInput& file, const description::WalkPlan& plan,
                              SeqType seqtype, std::string& why) {
  Listed listed;
  listed.listed = plan.magic && file.size() >= static_cast<std::uint64_t>(kOpeningBytes);
  if (!listed.listed) {
    return listed;
  }
  std::map<Pru, std::size_t> subindexes;
  for (std::size_t s = 0; s < plan.subindexes.size(); ++s) {
    if (!subindexes.emplace(plan.subindexes[s].pru, s).second) {
      why += "the subindex at PRU " + std::to_string(plan.subindexes[s].pru.number) +
             " planned twice; ";
    }
  }
  std::map<Pru, std::size_t> blocks;
  for (std::size_t b = 0; b < plan.blocks.size(); ++b) {
    if (plan.blocks[b].named && !blocks.emplace(plan.blocks[b].pru, b).second) {
      why += "block " + std::to_string(plan.blocks[b].pru.number) + " planned twice; ";
    }
  }
  std::vector<std::size_t> subindexOrder;  // as first used
  std::vector<std::size_t> blockOrder;
  std::set<std::size_t> used;
  std::vector<CdcWord> words(kBlockWords);
  std::vector<CdcWord> record(kBlockWords);
  std::vector<char> line(kMaxLineBytes);
  for (const PartVisit& master : plan.masterVisits) {
    listed.visits.push_back({master.structure, master.pru, master.entry});
    if (master.outside()) {
      continue;  // reads as zeros: entry 1 has key 0
    }
    const auto sub = subindexes.find(master.pru);
    if (sub == subindexes.end()) {
      why += "master entry " + std::to_string(master.entry) + " names the subindex at PRU " +
             std::to_string(master.pru.number) + ", which the plan lacks; ";
      continue;
    }
    if (std::find(subindexOrder.begin(), subindexOrder.end(), sub->second) == subindexOrder.end()) {
      subindexOrder.push_back(sub->second);
    }
    for (const PartVisit& visit : plan.subindexes[sub->second].blockVisits) {
      listed.visits.push_back({visit.structure, visit.pru, visit.entry});
      if (visit.outside()) {
        continue;  // reads as zeros: word 2 is zero
      }
      const auto found = blocks.find(visit.pru);
      if (found == blocks.end()) {
        why += "subindex entry " + std::to_string(visit.entry) + " names block " +
               std::to_string(visit.pru.number) + ", which the plan lacks; ";
        continue;
      }
      const description::BlockPlan& block = plan.blocks[found->second];
      if (used.insert(found->second).second) {
        blockOrder.push_back(found->second);
      }
      readWords(file, block.offset, words.data(), kBlockWords);
      for (const description::RecordPlan& r : block.records) {
        listed.records.push_back({block.pru, r.word});
        // The record alone: its header and the text words the plan gives it,
        // in a block of zeros, which they are set back to after it.
        const auto header = static_cast<std::size_t>(r.word);
        const std::size_t end = std::min(header + r.textWords + 1, record.size());
        std::copy(words.data() + header, words.data() + end, record.data() + header);
        if (!isSkipped(record[header])) {
          listed.listing.append(line.data(),
                                renderLine(record.data(), r.word, seqtype, line.data()));
        }
        std::fill(record.data() + header, record.data() + end, CdcWord{0});
      }
    }
  }
  if (subindexOrder.size() != plan.subindexes.size()) {
    why += "the plan holds a subindex that no master entry walked names; ";
  }
  for (std::size_t i = 0; i < subindexOrder.size(); ++i) {
    if (subindexOrder[i] != i) {
      why += "the plan's subindexes are not in walk order; ";
      break;
    }
  }
  for (std::size_t i = 0; i < plan.blocks.size(); ++i) {
    const bool named = i < blockOrder.size();
    if (plan.blocks[i].named != named || (named && blockOrder[i] != i)) {
      why += "the plan's blocks are not those the walk names in walk order, then the unnamed; ";
      break;
    }
  }
  return listed;
}

// Line `n` (from 1) of `text`, or "(none)".
inline std::string lineOf(const std::string& text, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t i = 1; i < n && at != std::string::npos; ++i) {
    at = text.find('\n', at);
    at = at == std::string::npos ? at : at + 1;
  }
  if (at == std::string::npos || at >= text.size()) {
    return "(none)";
  }
  return text.substr(at, text.find('\n', at) - at);
}

// Empty when `plan`, of `bytes`, and the lister agree, and the pulled walk
// and the visitor walk of the lister; else what differs.
inline std::string disagreement(std::string_view bytes, const description::WalkPlan& plan) {
  RandomAccessInput file(bytes);
  std::string why;
  const Listed planned = listedByThePlan(file, plan, SeqType::full, why);
  const Listed lister = listedByTheLister(bytes, SeqType::full);
  why += lister.pulledDiffers;
  if (planned.listed != lister.listed) {
    why += planned.listed ? "the plan lists the file, the lister does not; "
                          : "the lister lists the file, the plan does not; ";
  }
  if (planned.visits != lister.visits) {
    std::size_t i = 0;
    while (i < planned.visits.size() && i < lister.visits.size() &&
           planned.visits[i] == lister.visits[i]) {
      ++i;
    }
    why += "visit " + std::to_string(i) + " differs, of " + std::to_string(planned.visits.size()) +
           " planned and " + std::to_string(lister.visits.size()) + " walked; ";
  }
  if (planned.records != lister.records) {
    std::size_t i = 0;
    while (i < planned.records.size() && i < lister.records.size() &&
           planned.records[i] == lister.records[i]) {
      ++i;
    }
    auto name = [&](const std::vector<Reached>& records) {
      return i < records.size() ? "block " + std::to_string(records[i].pru.number) + " word " +
                                      std::to_string(records[i].word)
                                : std::string("none");
    };
    why += "record " + std::to_string(i) + " of " + std::to_string(planned.records.size()) +
           " planned is " + name(planned.records) + ", of " +
           std::to_string(lister.records.size()) + " reached " + name(lister.records) + "; ";
  }
  if (planned.listing != lister.listing) {
    // A difference in the last line's newline alone shows as the line after it.
    const auto lines =
        static_cast<std::size_t>(std::count(planned.listing.begin(), planned.listing.end(), '\n'));
    std::size_t n = 1;
    while (n <= lines && lineOf(planned.listing, n) == lineOf(lister.listing, n)) {
      ++n;
    }
    why += "listing line " + std::to_string(n) + " planned \"" + lineOf(planned.listing, n) +
           "\", listed \"" + lineOf(lister.listing, n) + "\"; ";
  }
  return why;
}

// Empty when the describer's plan of `bytes` and the lister agree.
inline std::string disagreement(std::string_view bytes) {
  RandomAccessInput file(bytes);
  return disagreement(bytes, description::walkWorkfile(file));
}

}  // namespace qebpl::agreement
