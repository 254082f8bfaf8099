/*
 * Words a Failure for the text after a file's name. Kinds that stem from a system call end in the
 * system's reason for the stored error number; the others are built from the fields that belong to
 * their kind, so whoever makes a Failure must fill those fields first.
 */
#include "operations/failure.h"

#include <cstring>

#include "format/layout.h"
#include "io/random_access_input.h"

namespace qebpl {

std::string failureText(const Failure& failure) {
  // There is no default case, so a compiler that checks enum switches can point out a kind added
  // without its words. The two kinds that break share the strerror call at the end.
  switch (failure.kind) {
    case Failure::Kind::cannotOpen:
    case Failure::Kind::readFailed:
      break;
    case Failure::Kind::copyFailed:
      return std::string("cannot keep a temporary copy in ") + temporaryDirectory() + ": " +
             std::strerror(failure.error);
    case Failure::Kind::notListed:
      // The finding is dereferenced without a test, so a notListed failure must carry one.
      return damageText(*failure.finding);
    case Failure::Kind::tooLong:
      // Here bytes is the limit that was exceeded, not the length of the file; for shrank it is
      // the size expected.
      return "longer than " + std::to_string(failure.bytes) +
             " bytes, the most a description builds";
    case Failure::Kind::tooLongToMap:
      return "longer than " + std::to_string(failure.bytes) + " bytes, the most a map reads";
    case Failure::Kind::shrank:
      // With bytes 2048 and endedAt 1024 this reads "it ends at byte 1024, not at byte 2048 as its
      // size said".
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
  }
  return std::strerror(failure.error);
}

}  // namespace qebpl
