// The parts of a workfile, the header PRU, the master index, a subindex and
// a text block, each by the PRU that names it: the bytes it spans and the
// name that the check and the builder give it in their messages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/layout.h"
#include "format/walk.h"

namespace qebpl {

// A structure of the file by the PRU that names it (the header PRU and the
// master index by their own).
struct PartName {
  Structure structure = Structure::headerPru;
  Pru pru;
  bool operator==(const PartName&) const = default;
};

// The first byte of the part, and the byte after its last.
constexpr ByteOffset partBegin(const PartName& part) {
  switch (part.structure) {
    case Structure::headerPru:
      return pruOffset(kHeaderPru);
    case Structure::masterIndex:
      return pruOffset(kMasterIndexPru);
    case Structure::subindex:
      return pruOffset(part.pru);
    case Structure::textBlock:
      break;
  }
  return textBlockOffset(part.pru);
}
constexpr ByteOffset partEnd(const PartName& part) {
  return wordOffset(partBegin(part), partWords(part.structure));
}

// "the header PRU", "the master index", "the subindex at PRU P", "the text
// block at PRU P". Writes at most `room` bytes with the NUL; returns the
// length it has (or would have had).
int partText(const PartName& part, char* text, std::size_t room);

// The longest text partText writes, with its NUL.
inline constexpr std::size_t kMaxPartText = 32;

}  // namespace qebpl
