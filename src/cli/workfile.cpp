#include "cli/workfile.h"

#include "cli/options.h"
#include "diag/dump.h"

namespace qebpl {

void Workfile::warnOfDamage(const PartVisit& visit) {
  if (visit.outside() || visit.endsInside()) {
    out->flush();  // the warning stands where the walk met the part
    if (visit.outside()) {
      diagnostics->partOutside(visit.structure, visit.pru);
    } else {
      diagnostics->partEndsInside(visit.structure, visit.pru);
    }
  }
}

void Workfile::listWorkfile() {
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
    dumpTextBlock(*out, textBlock, visit.pru);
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
