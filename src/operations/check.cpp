#include "operations/check.h"

#include "check/damage_finder.h"
#include "format/layout.h"
#include "format/walk.h"
#include "operations/source.h"

namespace qebpl {

namespace {

// The lines the lister lists: the records without a skip flag of every
// visit of a block.
struct ListedLines {
  std::uint64_t lines = 0;
  bool stopped() const { return false; }
  void visitSubindex(const PartVisit& /*visit*/, const CdcWord* /*words*/) {}
  void visitTextBlock(const PartVisit& /*visit*/, const CdcWord* /*words*/) {}
  void visitRecord(const CdcWord* block, std::int32_t word) {
    lines += isSkipped(block[word]) ? 0 : 1;
  }
};

}  // namespace

Result<CheckedFile> checkWorkfile(RandomAccessInput& input) {
  CheckedFile checked;
  auto report = [&](const Damage& damage) { checked.findings.push_back(damage); };
  DamageFinder<decltype(report)> finder(report);
  ListedLines listed;
  BothVisitors<DamageFinder<decltype(report)>, ListedLines> both{finder, listed};
  const ListedWalk walked = walkListedFile(input, both);
  int error = walked.error;
  bool counted = true;
  const auto countToEnd = [&] {
    counted = input.countToEnd();
    return input.size();
  };
  if (walked.opening) {
    report(*walked.opening);  // nothing follows it; the file is counted for its length
    countToEnd();
  } else if (error == 0) {
    error = finder.finishFile(input, countToEnd);
  }
  if (error == 0 && !counted) {
    error = input.error();
  }
  if (error != 0) {
    return readFailure(input, error);
  }
  checked.bytes = input.size();
  checked.lines = listed.lines;
  return checked;
}

Result<CheckedFile> checkNamedFile(const char* name) {
  Result<Source> source = openSource(name, kHighestNamedByte);
  if (!source) {
    return source.failure();
  }
  return checkWorkfile(*source.value());
}

}  // namespace qebpl
