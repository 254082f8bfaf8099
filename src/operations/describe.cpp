/*
 * Describes a workfile in two steps over the same input: the first learns its size and may make a
 * salvage, the second writes the text. The plan carries the salvage between them, and its presence
 * alone decides which description is written. Each step asks for a read failure after its reading
 * is done, before it relies on the outcome.
 */
#include "operations/describe.h"

#include "operations/whole_input.h"

namespace qebpl {

Result<DescriptionPlan> prepareDescription(RandomAccessInput& input, bool salvage) {
  if (auto failure = readWhole(input, Failure::Kind::tooLong, description::kMaxFileBytes)) {
    return *failure;
  }
  DescriptionPlan plan;
  if (salvage) {
    plan.salvage = description::salvageWorkfile(input);
    // Comes before the test of fits, because a salvage made from an incomplete read says nothing
    // reliable about the room for an index.
    if (auto failure = unreadWhole(input)) {
      return *failure;
    }
    if (!plan.salvage->fits) {
      return Failure(Failure::Kind::noRoomForIndex);
    }
  }
  return plan;
}

Result<bool> writeDescription(RandomAccessInput& input, const DescriptionPlan& plan,
                              const description::DescriptionSink& put) {
  const bool written = plan.salvage ? description::describeSalvage(input, *plan.salvage, put)
                                    : description::describeWorkfile(input, put);
  // A read failure outranks the sink's answer, so false is returned only when the reading itself
  // went well.
  if (auto failure = unreadWhole(input)) {
    return *failure;
  }
  return written;
}

}  // namespace qebpl
