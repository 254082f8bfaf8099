// Salvage: a mended copy of a workfile whose index is lost. Its text blocks
// are those the lister's walk reaches, and then every sound block found by
// its records (soundBlockLimit) that shares no used word with one kept
// before it; a new index names them in the order of the sequence number of
// their first record, in new subindexes after the end of the file. Every
// other byte is the file's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "describer/describer.h"
#include "format/cdc_word.h"
#include "io/random_access_input.h"

namespace qebpl::description {

struct SalvagedBlock {
  Pru pru;
  ByteOffset offset;        // textBlockOffset(pru)
  bool found = false;       // found by its records: no walked entry names it
  std::int32_t lines = 0;   // the records the lister lists from it
  CdcWord firstHeader = 0;  // the header word at word 2, whose sequence number orders it
};

struct Salvage {
  // The blocks kept, in the new index's order: the first `named` of them
  // are named, the rest stay in the file unnamed.
  std::vector<SalvagedBlock> blocks;
  std::size_t named = 0;
  Pru firstSubindexPru;  // of the new subindexes, when there is one
  // False when the new subindexes would lie past the last PRU an entry names.
  bool fits = true;
  std::uint64_t mendedSize = 0;    // the mended copy's length in bytes
  std::vector<BytePatch> patches;  // its bytes that are not the file's

  std::size_t leftOut() const { return blocks.size() - named; }
};

// What a mended copy of `file` holds.
Salvage salvageWorkfile(RandomAccessInput& file);

// Writes the description of the mended copy of `file` that `salvage` holds
// into `put`, in the describer's form with the salvage's comments: the
// file's bytes with the new index laid over them, no copy of them made.
// False when `put` refused a piece.
bool describeSalvage(RandomAccessInput& file, const Salvage& salvage, const DescriptionSink& put);

}  // namespace qebpl::description
