/*
 * Lists the workfile by handing itself to walkIndex as the visitor, so warnings and dumps come out
 * in the order in which the walk meets the parts. The error that walkIndex returns is kept in
 * readError for the caller.
 */
#include "cli/workfile.h"

#include "diag/dump.h"

namespace qebpl {

void Workfile::warnOfDamage(const PartVisit& visit) {
  if (visit.outside() || visit.endsInside()) {
    out->flush();  // the warning stands where the walk met the part
    Damage found;
    found.kind = visit.outside() ? DamageKind::outside : DamageKind::endsInside;
    found.part = {visit.structure, visit.pru};
    diagnostics->damage(found);
  }
}

void Workfile::listWorkfile() {
  // Dumped before the walk starts, so it stands ahead of all that the visits write.
  if (debugLevel > 0) {
    dumpMasterIndex(*out, masterIndex);
  }
  readError = walkIndex(*file, masterIndex, subindex, textBlock, *this);
}

void Workfile::visitSubindex(const PartVisit& visit, const CdcWord* words) {
  warnOfDamage(visit);
  if (debugLevel > 0) {
    char title[128];
    static_cast<void>(std::snprintf(title, sizeof title, "Dumping subindex at PRU %d", visit.pru));
    dumpSubindex(*out, words, kFirstSubindexEntry, title);
  }
}

void Workfile::loadTextBlock(const PartVisit& visit) {
  warnOfDamage(visit);
  if (debugLevel > 2) {
    dumpTextBlock(*out, block, visit.pru);
  }
}

std::int32_t Workfile::printLine(std::int32_t index) {
  const CdcWord header = block[index];
  // A skipped record prints nothing, yet its length is still returned.
  if (!isSkipped(header)) {
    // The room for the line is reserved first, and renderLine writes straight into it.
    out->commit(renderLine(block, index, seqtype, out->reserve(lineRoom(block, index))));
  }
  return lineLength(header);
}

}  // namespace qebpl
