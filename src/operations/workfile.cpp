/*
 * Lists a workfile as the visitor of walkIndex(), which fills `buffers` and calls back here. A
 * subindex or text block first gives its damage warning and any dump; then the block's records are
 * printed one by one, and endTextBlock() looks for lost lines. The listing and the dumps share one
 * output, which is flushed before a warning so that both appear in the order of the walk.
 * visitTextBlock() sets the state of the current block, and printLine() and endTextBlock() depend
 * on it.
 */
#include "operations/workfile.h"

#include <string>

#include "check/lost_lines.h"
#include "check/unnamed_blocks.h"
#include "diag/dump.h"

namespace qebpl {

void Workfile::warnOfDamage(const PartVisit& visit) {
  if (visit.outside() || visit.endsInside()) {
    out->flush();  // the warning stands where the walk met the part
    Damage found;
    found.kind = visit.outside() ? DamageKind::outside : DamageKind::endsInside;
    found.part = {visit.structure, visit.pru};
    warnings->damage(found);
  }
}

void Workfile::listWorkfile() {
  if (debugLevel > 0) {
    dumpMasterIndex(*out, buffers.masterIndex);
  }
  readError = walkIndex(*file, buffers, *this);
  // After a read error or a failed output, a count of 0 lines proves nothing about the index, so
  // the search is left out.
  if (readError == 0 && linesListed == 0 && !out->failed()) {
    warnOfUnnamedBlocks();
  }
}

void Workfile::warnOfUnnamedBlocks() {
  std::int32_t blocks = 0;
  std::int32_t lines = 0;
  // A read that fails here takes nothing from the listing, which is whole:
  // the warning is left out.
  const int error = findUnnamedBlocks(
      *file, walkedBlocks, [&](Pru /*pru*/, ByteOffset /*offset*/, const CdcWord* words) {
        ++blocks;
        lines += listedRecords(words);
      });
  if (error == 0 && blocks > 0) {
    out->flush();
    warnings->unnamedBlocks(blocks, lines);
  }
}

void Workfile::visitTextBlock(const PartVisit& visit, const CdcWord* /*words*/) {
  blockPru_ = visit.pru;
  // A block that two entries name is listed twice, but its warnings of codes and lost lines belong
  // to the first visit.
  firstVisit_ = walkedBlocks.firstVisit(Structure::textBlock, visit.pru);
  warnsOfCodes_ = firstVisit_;
  if (firstVisit_) {
    addWalkedBlock(walkedBlocks, visit);
  }
  showTextBlock(visit);
}

void Workfile::endTextBlock(const PartVisit& visit, const CdcWord* words) {
  if (firstVisit_ && !out->failed()) {
    findLostLines(visit, words, [this](const Damage& found) {
      out->flush();  // the warning follows the block's lines
      warnings->damage(found);
    });
  }
}

// The line is copied first: it lies in the output's reserved room, not yet committed, when the
// flush comes.
void Workfile::warnOfCodeWithoutCharacter(std::int32_t index, const char* line, std::size_t size) {
  // The listing so far is written out, then the warning, then the line.
  const std::string kept(line, size);
  const CdcWord* textBlock = buffers.textBlock;
  const CdcWord header = textBlock[index];
  const auto missing =
      firstCodeWithoutCharacter(textBlock + index + 1, recordTextWords(index, lineLength(header)));
  if (missing) {  // the decoder stopped at it
    warnsOfCodes_ = false;
    out->flush();
    Damage found;
    found.kind = DamageKind::noCharacter;
    found.part = {Structure::textBlock, blockPru_};
    found.word = index;
    found.record = header;
    found.code = missing->code;
    found.shift = missing->shift;
    warnings->damage(found);
  }
  out->write(kept.data(), kept.size());
}

void Workfile::visitSubindex(const PartVisit& visit, const CdcWord* words) {
  warnOfDamage(visit);
  if (debugLevel > 0) {
    char title[128];
    static_cast<void>(
        std::snprintf(title, sizeof title, "Dumping subindex at PRU %d", visit.pru.number));
    dumpSubindex(*out, words, kFirstSubindexEntry, title);
  }
}

void Workfile::showTextBlock(const PartVisit& visit) {
  warnOfDamage(visit);
  if (debugLevel > 2) {
    dumpTextBlock(*out, buffers.textBlock, visit.pru);
  }
}

void Workfile::printLine(std::int32_t index) {
  const CdcWord* textBlock = buffers.textBlock;
  const CdcWord header = textBlock[index];
  if (!isSkipped(header)) {
    // The line is rendered in place, in room for its longest form, and the commit then takes over
    // just the bytes used.
    char* line = out->reserve(lineRoom(textBlock, index));
    bool cut = false;
    const std::size_t size = renderLine(textBlock, index, seqtype, line, &cut);
    if (cut && warnsOfCodes_) {
      warnOfCodeWithoutCharacter(index, line, size);
    } else {
      out->commit(size);
    }
    ++linesListed;
  }
}

}  // namespace qebpl
