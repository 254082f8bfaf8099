#include "cli/workfile.h"

#include <cstring>

#include "cli/options.h"
#include "diag/dump.h"

namespace qebpl {

std::size_t readWords(std::FILE* file, CdcWord* words, int count) {
  const std::size_t wanted = static_cast<std::size_t>(count) * kWordBytes;
  const std::size_t got = std::fread(words, 1, wanted, file);
  std::memset(reinterpret_cast<unsigned char*>(words) + got, 0, wanted - got);
  wordsFromFileOrder(words, static_cast<std::size_t>(count));
  return got;
}

void readWordsAt(std::FILE* file, std::int32_t offset, CdcWord* words, int count) {
  if (offset < 0 || std::fseek(file, offset, SEEK_SET) != 0) {
    std::memset(words, 0, static_cast<std::size_t>(count) * kWordBytes);
    return;
  }
  readWords(file, words, count);
}

void Workfile::listWorkfile() {
  if (debugLevel > 0) {
    dumpMasterIndex(*out, masterIndex);
  }
  for (int k = 0; k < kMasterEntries && !out->failed(); ++k) {
    const IndexEntry master = indexEntry(masterIndex, k);
    if (master.lineKey() == 0) {
      return;
    }
    readWordsAt(file, pruOffset(master.pru()), subindex, kSubindexWords);
    if (debugLevel > 0) {
      char title[128];
      static_cast<void>(
          std::snprintf(title, sizeof title, "Dumping subindex at PRU %d", master.pru()));
      dumpSubindex(*out, subindex, kFirstSubindexEntry, title);
    }
    for (int j = kFirstSubindexEntry; j < kSubindexEntries && !out->failed(); ++j) {
      const IndexEntry entry = indexEntry(subindex, j);
      if (entry.lineKey() == 0) {
        break;
      }
      loadTextBlock(entry.pru());
      listTextBlock();
    }
  }
}

void Workfile::loadTextBlock(std::int32_t pru) {
  readWordsAt(file, textBlockOffset(pru), textBlock, kBlockWords);
  if (debugLevel > 2) {
    dumpTextBlock(*out, textBlock, pru);
  }
}

// The line records of the block just loaded: from word 2, each record's own
// length leads to the next, until the word limit, a zero word or the end of
// the block. A record of length 0 is listed once and ends the block.
void Workfile::listTextBlock() {
  const std::int32_t limit = blockWordLimit(textBlock[kBlockLimitWord]);
  std::int32_t i = kFirstRecordWord;
  if (textBlock[i] == 0) {
    return;
  }
  for (;;) {
    const std::int32_t length = printLine(i);
    if (length == 0) {
      return;
    }
    i += length;
    if (i >= limit || i >= kBlockWords || textBlock[i] == 0) {
      return;
    }
  }
}

std::int32_t Workfile::printLine(std::int32_t index) {
  const CdcWord header = textBlock[index];
  if (!isSkipped(header)) {
    out->commit(renderLine(textBlock, index, seqtype, out->reserve(lineRoom(textBlock, index))));
  }
  return lineLength(header);
}

}  // namespace qebpl
