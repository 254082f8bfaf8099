#include "operations/describe.h"

namespace qebpl {

namespace {

// The failure of a read of `input`, or of a file that shrank while it was
// read; none when it was read whole.
std::optional<Failure> unreadWhole(const RandomAccessInput& input) {
  if (input.error() != 0) {
    return readFailure(input, input.error());
  }
  if (input.endedAt() < input.size()) {
    Failure shrank(Failure::Kind::shrank);
    shrank.bytes = input.size();
    shrank.endedAt = input.endedAt();
    return shrank;
  }
  return std::nullopt;
}

}  // namespace

Result<DescriptionPlan> prepareDescription(RandomAccessInput& input, bool salvage) {
  if (!input.readToEnd()) {
    if (input.tooLong()) {
      Failure tooLong(Failure::Kind::tooLong);
      tooLong.bytes = description::kMaxFileBytes;
      return tooLong;
    }
    return readFailure(input, input.error());
  }
  DescriptionPlan plan;
  if (salvage) {
    plan.salvage = description::salvageWorkfile(input);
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
  if (auto failure = unreadWhole(input)) {
    return *failure;
  }
  return written;
}

}  // namespace qebpl
