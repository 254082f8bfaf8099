#include "operations/check.h"

#include "check/damage_finder.h"
#include "format/layout.h"
#include "format/walk.h"
#include "operations/source.h"

namespace qebpl {

Result<CheckedFile> checkWorkfile(RandomAccessInput& input) {
  CheckedFile checked;
  auto report = [&](const Damage& damage) { checked.findings.push_back(damage); };
  DamageFinder<decltype(report)> finder(report);
  ListedLineCounter listed;
  BothVisitors<DamageFinder<decltype(report)>, ListedLineCounter> both{finder, listed};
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
