// The open workfile of a run and its buffers, and the walk that lists it:
// master index entries, their subindexes, the text blocks the subindex
// entries name, and the line records of each block.
#pragma once

#include <cstdint>
#include <cstdio>

#include "cli/output.h"
#include "format/cdc_word.h"
#include "format/layout.h"
#include "format/line_text.h"

namespace qebpl {

struct Workfile {
  std::FILE* file = nullptr;
  CdcWord header[kPruWords];               // PRU 1; word 0 is the magic word
  CdcWord masterIndex[kMasterIndexWords];  // PRU 2: 32 index entries
  CdcWord subindex[kSubindexWords];        // the subindex being walked: 96 entries
  SeqType seqtype = SeqType::normal;
  CdcWord textBlock[kBlockWords];  // the text block being listed
  Output* out = nullptr;           // where the listing and the dumps go

  // Lists every line record reached from the master index, with the dumps
  // that debugLevel asks for. Stops early only when the output fails.
  void listWorkfile();
  // Reads the text block named `pru` into textBlock (dumped above level 2).
  void loadTextBlock(std::int32_t pru);
  // Lists the record at word `index` of textBlock; returns its lineLength.
  std::int32_t printLine(std::int32_t index);

 private:
  void listTextBlock();
};

// Reads `count` words at the file's current position into `words`; what the
// file does not supply reads as zero. Returns the number of bytes read.
std::size_t readWords(std::FILE* file, CdcWord* words, int count);

// The same from byte `offset`; a negative offset (PRU 0) reads as all zero.
void readWordsAt(std::FILE* file, std::int32_t offset, CdcWord* words, int count);

}  // namespace qebpl
