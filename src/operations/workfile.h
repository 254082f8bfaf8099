// The open workfile of a run and its buffers, and the listing of it: the
// walk of the format library over master index entries, their subindexes,
// the text blocks the subindex entries name and the line records of each
// block, with this record as its visitor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "check/findings.h"
#include "format/cdc_word.h"
#include "format/layout.h"
#include "format/line_text.h"
#include "format/part_index.h"
#include "format/walk.h"
#include "io/output.h"
#include "io/random_access_input.h"

namespace qebpl {

// Where the lister's warnings go, as the walk meets what it warns of.
struct ListWarnings {
  // A finding of a part outside the file or cut by its end, of a code
  // without a character, of the lines a block lost.
  std::function<void(const Damage&)> damage = [](const Damage&) {};
  // After a walk that listed no line: the blocks that no entry names, and
  // the lines they hold.
  std::function<void(std::int32_t blocks, std::int32_t lines)> unnamedBlocks = [](std::int32_t,
                                                                                  std::int32_t) {};
};

struct Workfile {
  RandomAccessInput* file = nullptr;
  // The header, the master index, the subindex being walked and the text
  // block being listed, where the walk reads them.
  WalkBuffers buffers;
  SeqType seqtype = SeqType::normal;
  std::int32_t debugLevel = 0;             // above 0 the index dumps, above 2 also the block dumps
  Output* out = nullptr;                   // where the listing and the dumps go
  const ListWarnings* warnings = nullptr;  // where warnings go
  int readError = 0;  // the error of the read that stopped the walk, if one did
  std::uint64_t linesListed = 0;
  // The blocks visited, and the bytes of those whose words the walk uses,
  // for the search of blocks that no entry names (check/unnamed_blocks.h).
  PartIndex walkedBlocks;

  // Lists every line record reached from the master index, with the dumps
  // that debugLevel asks for. Stops early when the output fails or a read
  // fails (readError); warns of each part that lies outside the file, of
  // the first line of each block whose text holds a code without a
  // character, and of the lines a block shows lost. When it lists no line,
  // warns of the blocks that no entry names.
  void listWorkfile();
  // The text block that the walk has just read into buffers.textBlock: its
  // warning, and its dump above level 2.
  void showTextBlock(const PartVisit& visit);
  // Lists the record at word `index` of buffers.textBlock, unless a skip
  // flag is set.
  void printLine(std::int32_t index);

  // The walk's visitor.
  bool stopped() const { return out->failed(); }
  void visitSubindex(const PartVisit& visit, const CdcWord* words);
  void visitTextBlock(const PartVisit& visit, const CdcWord* words);
  void visitRecord(const CdcWord* /*block*/, std::int32_t word) { printLine(word); }
  // After the lines of a block, on its first visit: the warnings of the
  // lines it shows lost.
  void endTextBlock(const PartVisit& visit, const CdcWord* words);

 private:
  // The warning of a part that lies outside the file, or that the file's end
  // cuts short, where the walk met it.
  void warnOfDamage(const PartVisit& visit);
  // The warning of the listed line at word `index`, whose text holds a code
  // without a character, and then the line, rendered as `size` bytes at
  // `line` in the output's room; once in the first visit of a block.
  void warnOfCodeWithoutCharacter(std::int32_t index, const char* line, std::size_t size);
  // After a walk that listed no line: the warning of the blocks that no
  // entry names, when the file holds some.
  void warnOfUnnamedBlocks();

  Pru blockPru_;               // the text block being listed
  bool firstVisit_ = false;    // the walk's first visit of it
  bool warnsOfCodes_ = false;  // its first visit, and no such warning yet
};

}  // namespace qebpl
