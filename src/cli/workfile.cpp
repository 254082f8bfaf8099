#include "cli/workfile.h"

#include <cstring>

#include "cli/options.h"
#include "diag/dump.h"

namespace qebpl {

ReadResult readWords(WorkfileInput& file, std::int32_t offset, CdcWord* words, int count) {
  const ReadResult result =
      file.readAt(offset, words, static_cast<std::size_t>(count) * kWordBytes);
  wordsFromFileOrder(words, static_cast<std::size_t>(count));
  return result;
}

bool Workfile::readPart(NamedPart part, std::int32_t pru, std::int32_t offset, CdcWord* words,
                        int count) {
  const ReadResult result = readWords(*file, offset, words, count);
  if (result.error != 0) {
    readError = result.error;
    return false;
  }
  if (result.bytes == 0) {
    out->flush();  // the warning stands where the walk met the part
    diagnostics->partOutside(part, pru);
  }
  return true;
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
    if (!readPart(NamedPart::subindex, master.pru(), pruOffset(master.pru()), subindex,
                  kSubindexWords)) {
      return;
    }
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
      if (readError != 0) {
        return;
      }
      listTextBlock();
    }
  }
}

void Workfile::loadTextBlock(std::int32_t pru) {
  if (!readPart(NamedPart::textBlock, pru, textBlockOffset(pru), textBlock, kBlockWords)) {
    return;
  }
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
