// The lister's walk over the bytes of any file, as a plan of what it reads:
// each subindex and text block the walk reaches, once, with its line
// records, and the visit of every entry walked. Also the blocks that no
// entry names but that hold a chain of records ending at their word limit,
// as a repair leaves them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "check/damage_finder.h"
#include "format/cdc_word.h"
#include "format/layout.h"
#include "format/walk.h"
#include "io/random_access_input.h"

namespace qebpl::description {

// A line record: small, as a plan holds one for every record of the file.
// Its header word is read from the file again where it is needed.
struct RecordPlan {
  std::int16_t word;       // the header word's place in the block
  std::uint8_t length;     // its lineLength
  std::uint8_t textWords;  // the text words that lie in the block
};

struct BlockPlan {
  Pru pru;
  ByteOffset offset;  // textBlockOffset(pru)
  std::vector<RecordPlan> records;
  bool named = true;  // false for a block that no walked entry names
  // The word after the last record as the builder places records: the word
  // limit it writes by itself.
  int builderEnd() const {
    return records.empty() ? kFirstRecordWord : records.back().word + 1 + records.back().textWords;
  }
};

struct SubindexPlan {
  Pru pru;
  ByteOffset offset;                   // pruOffset(pru)
  std::vector<PartVisit> blockVisits;  // the visits of entries 1 to blockVisits.size()
  std::vector<std::size_t> newBlocks;  // blocks first reached through this subindex
  // Entries 1 to `entries()` are walked.
  int entries() const { return static_cast<int>(blockVisits.size()); }
};

struct WalkPlan {
  bool magic = false;                    // word 0 holds the magic word
  std::vector<Damage> damage;            // the findings of the check, in order
  std::vector<PartVisit> masterVisits;   // the visits of master entries 0 to size() - 1
  std::vector<SubindexPlan> subindexes;  // in walk order, each once
  std::vector<BlockPlan> blocks;         // in walk order, each once; unnamed ones last
  // Master entries 0 to masterEntries() - 1 are walked.
  int masterEntries() const { return static_cast<int>(masterVisits.size()); }
};

// Entry k of the index (master or subindex) that begins at byte `index`.
IndexEntry entryAt(RandomAccessInput& file, ByteOffset index, int k);

// The walk of the lister over `file`, whether or not word 0 holds the magic
// word (the lister stops there without it: the plan says what it would read).
WalkPlan walkWorkfile(RandomAccessInput& file);

}  // namespace qebpl::description
