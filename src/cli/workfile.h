// The open workfile of a run and its buffers, and the walk that lists it:
// master index entries, their subindexes, the text blocks the subindex
// entries name, and the line records of each block.
#pragma once

#include <cstdint>
#include <cstdio>

#include "cli/diagnostics.h"
#include "cli/workfile_input.h"
#include "format/cdc_word.h"
#include "format/layout.h"
#include "format/line_text.h"
#include "io/output.h"

namespace qebpl {

struct Workfile {
  WorkfileInput* file = nullptr;
  CdcWord header[kPruWords];               // PRU 1; word 0 is the magic word
  CdcWord masterIndex[kMasterIndexWords];  // PRU 2: 32 index entries
  CdcWord subindex[kSubindexWords];        // the subindex being walked: 96 entries
  SeqType seqtype = SeqType::normal;
  CdcWord textBlock[kBlockWords];            // the text block being listed
  Output* out = nullptr;                     // where the listing and the dumps go
  const Diagnostics* diagnostics = nullptr;  // where warnings go
  int readError = 0;  // the error of the read that stopped the walk, if one did

  // Lists every line record reached from the master index, with the dumps
  // that debugLevel asks for. Stops early when the output fails or a read
  // fails (readError); warns of each part that lies outside the file.
  void listWorkfile();
  // Reads the text block named `pru` into textBlock (dumped above level 2).
  void loadTextBlock(std::int32_t pru);
  // Lists the record at word `index` of textBlock; returns its lineLength.
  std::int32_t printLine(std::int32_t index);

 private:
  void listTextBlock();
  // Reads the part named `pru` at `offset` into `words`; false when the read
  // failed. Warns when not one byte of the part lies in the file.
  bool readPart(NamedPart part, std::int32_t pru, std::int32_t offset, CdcWord* words, int count);
};

// Reads `count` words from byte `offset` into `words`; what the file does not
// supply reads as zero, and a negative offset (PRU 0) reads as all zero.
ReadResult readWords(WorkfileInput& file, std::int32_t offset, CdcWord* words, int count);

}  // namespace qebpl
