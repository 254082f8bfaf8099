#include "operations/failure.h"

#include "format/layout.h"

namespace qebpl {

std::string failureText(const Failure& failure) {
  switch (failure.kind) {
    case Failure::Kind::tooLong:
      return "longer than " + std::to_string(failure.bytes) +
             " bytes, the most a description builds";
    case Failure::Kind::shrank:
      return "the file shrank while it was read: it ends at byte " +
             std::to_string(failure.endedAt) + ", not at byte " + std::to_string(failure.bytes) +
             " as its size said";
    case Failure::Kind::noRoomForIndex:
      return "cannot salvage: its new subindexes would lie past PRU " +
             std::to_string(kMaxPru.number) + ", the last an index entry names";
    case Failure::Kind::mistake:
      return failure.text;
    case Failure::Kind::workfileGiven:
      return "a workfile, not a description";
    case Failure::Kind::cannotOpen:
    case Failure::Kind::readFailed:
    case Failure::Kind::copyFailed:
    case Failure::Kind::notListed:
      break;
  }
  return "";
}

}  // namespace qebpl
