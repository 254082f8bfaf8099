// The lister's walk over the bytes of any file, as a plan of what it reads:
// the master entries up to the first key 0, each subindex they name and its
// entries from 1 up to the first key 0, each text block those name and its
// line records from word 2. Also the blocks that no entry names but that hold
// a chain of records ending at their word limit, as a repair leaves them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "file_words.h"
#include "format/cdc_word.h"
#include "format/layout.h"

namespace qebpl::builder {

// A line record: small, as a plan holds one for every record of the file.
// Its header word is read from the file again where it is needed.
struct RecordPlan {
  std::int16_t word;       // the header word's place in the block
  std::uint8_t length;     // its lineLength
  std::uint8_t textWords;  // the text words that lie in the block
};

struct BlockPlan {
  std::int32_t pru;
  std::int64_t offset;  // textBlockOffset(pru)
  std::vector<RecordPlan> records;
  bool named = true;  // false for a block that no walked entry names
  // The word after the last record as the builder places records: the word
  // limit it writes by itself.
  int builderEnd() const;
};

struct SubindexPlan {
  std::int32_t pru;
  std::int64_t offset;                 // pruOffset(pru)
  int entries = 0;                     // entries 1 to `entries` are walked
  std::vector<std::size_t> newBlocks;  // blocks first reached through this subindex
};

// Where an index entry leads.
enum class Target { inFile, pruZero, pastEnd };

struct WalkPlan {
  bool magic = false;                    // word 0 holds the magic word in bits 59..0
  int masterEntries = 0;                 // master entries 0 to masterEntries - 1 are walked
  std::vector<SubindexPlan> subindexes;  // in walk order, each once
  std::vector<BlockPlan> blocks;         // in walk order, each once; unnamed ones last
};

// Entry k of the index (master or subindex) that begins at byte `index`.
IndexEntry entryAt(const FileWords& file, std::int64_t index, int k);

Target subindexTarget(const FileWords& file, std::int32_t pru);
Target blockTarget(const FileWords& file, std::int32_t pru);

// The walk of the lister over `file`, whether or not word 0 holds the magic
// word (the lister stops there without it: the plan says what it would read).
WalkPlan walkWorkfile(const FileWords& file);

}  // namespace qebpl::builder
