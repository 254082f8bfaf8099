/*
 * Brackets an operation on a whole file: the read to its end beforehand, the look for errors and
 * shrinkage afterwards.
 */
#include "operations/whole_input.h"

namespace qebpl {

std::optional<Failure> readWhole(RandomAccessInput& input, Failure::Kind tooLong,
                                 std::uint64_t most) {
  if (input.readToEnd()) {
    return std::nullopt;
  }
  if (input.tooLong()) {
    Failure failure(tooLong);
    failure.bytes = most;
    return failure;
  }
  return readFailure(input, input.error());
}

std::optional<Failure> unreadWhole(const RandomAccessInput& input) {
  if (input.error() != 0) {
    return readFailure(input, input.error());
  }
  // A size of 1000 with an end met at 640 means that the file lost its tail meanwhile.
  if (input.endedAt() < input.size()) {
    Failure shrank(Failure::Kind::shrank);
    shrank.bytes = input.size();
    shrank.endedAt = input.endedAt();
    return shrank;
  }
  return std::nullopt;
}

}  // namespace qebpl
