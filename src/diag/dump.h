// Debug dumps of index entries and raw text block words, written between the
// lines of the listing.
#pragma once

#include <cstdint>

#include "format/cdc_word.h"
#include "format/file_positions.h"
#include "io/output.h"

namespace qebpl {

// One word line: the whole container in octal (at least 20 digits), a blank,
// the ten codes through headerChars as raw bytes, a newline.
void dumpWord(Output& out, CdcWord word);

// One entry line for the index entry whose word A is at `entry`.
void printEntry(Output& out, const CdcWord* entry);

// The title, then the entry lines from entry `first` until an entry whose line
// key is 0 (not shown) or entry `end` (not shown).
void dumpIndex(Output& out, const CdcWord* index, int first, int end, const char* title);

// A subindex dump: entries from `first`, never entry 95 or beyond.
void dumpSubindex(Output& out, const CdcWord* index, int first, const char* title);

// The master index dump: entries 0 to 31 at most.
void dumpMasterIndex(Output& out, const CdcWord* masterIndex);

// The text block dump: the title, then word lines from word 0 until two
// consecutive zero words from word 2 on (both shown) or the end of the block.
void dumpTextBlock(Output& out, const CdcWord* block, Pru pru);

}  // namespace qebpl
