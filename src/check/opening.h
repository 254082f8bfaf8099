// The opening of a workfile as the lister reads it: the header PRU and,
// behind the magic word, the master index, with the finding that stops the
// lister where the file has one; and the walk of the index behind it.
#pragma once

#include <memory>
#include <optional>

#include "check/findings.h"
#include "format/layout.h"
#include "format/walk.h"

namespace qebpl {

// What reading a file's opening, or walking its index too, gave: the finding
// of the opening that stops the lister, if it has one, and the error of the
// read that failed, 0 when none did.
struct ListedWalk {
  std::optional<Damage> opening;
  int error = 0;
};

// Reads the opening of a file as the lister does: the header PRU into
// `buffers.header` and, behind the magic word, the master index into
// `buffers.masterIndex` (the lister reads no further without it). Its
// finding: word 0 is not the magic word, or the reads gave fewer bytes than
// the header PRU and the master index hold.
template <WalkInput Input>
ListedWalk readOpening(Input& input, WalkBuffers& buffers) {
  const ReadResult headerRead = readWords(input, pruOffset(kHeaderPru), buffers.header, kPruWords);
  ListedWalk walked{std::nullopt, headerRead.error};
  Damage damage;
  if (!holdsMagicWord(buffers.header[0])) {
    damage.kind = DamageKind::notAWorkfile;
    walked.opening = damage;
    return walked;
  }
  ReadResult masterRead;
  if (headerRead.error == 0) {
    masterRead =
        readWords(input, pruOffset(kMasterIndexPru), buffers.masterIndex, kMasterIndexWords);
    walked.error = masterRead.error;
  }
  if (!masterIndexComplete(masterRead)) {
    damage.kind = DamageKind::masterIndexIncomplete;
    damage.fileBytes = headerRead.bytes + masterRead.bytes;
    walked.opening = damage;
  }
  return walked;
}

// Reads the opening as the lister does and, when the lister lists the file,
// walks its index with `visitor`.
template <WalkInput Input, WalkVisitor Visitor>
ListedWalk walkListedFile(Input& input, Visitor& visitor) {
  const auto buffers = std::make_unique<WalkBuffers>();
  ListedWalk walked = readOpening(input, *buffers);
  if (walked.error != 0) {
    return {std::nullopt, walked.error};
  }
  if (!walked.opening) {
    walked.error = walkIndex(input, *buffers, visitor);
  }
  return walked;
}

}  // namespace qebpl
