// The check of a workfile: every finding of the damage the lister's walk
// meets and of the blocks that no entry names, in the order of the report,
// and the lines the lister lists of it.
#pragma once

#include <cstdint>
#include <vector>

#include "check/damage_finder.h"
#include "check/findings.h"
#include "check/opening.h"
#include "format/walk.h"
#include "io/random_access_input.h"
#include "operations/failure.h"

namespace qebpl {

struct CheckedFile {
  std::uint64_t bytes = 0;  // the file's length
  std::uint64_t lines = 0;  // the lines the lister lists: none when its opening fails
  std::vector<Damage> findings;

  bool sound() const { return findings.empty(); }
};

// Checks the file that `input` reads, as checkWorkfile does, on a walk that
// `alongside` (a WalkVisitor) is told every step of too: what is built on
// the check's walk sees exactly the parts the check sees.
template <WalkVisitor Alongside>
Result<CheckedFile> checkWorkfileWith(RandomAccessInput& input, Alongside& alongside) {
  CheckedFile checked;
  auto report = [&](const Damage& damage) { checked.findings.push_back(damage); };
  using Finder = DamageFinder<decltype(report)>;
  Finder finder(report);
  ListedLineCounter listed;
  BothVisitors<ListedLineCounter, Alongside> others{listed, alongside};
  BothVisitors<Finder, decltype(others)> all{finder, others};
  const ListedWalk walked = walkListedFile(input, all);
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

// The visitor of a check that nothing else walks along with.
struct NothingAlongside {
  bool stopped() const { return false; }
  void visitSubindex(const PartVisit& /*visit*/, const CdcWord* /*words*/) {}
  void visitTextBlock(const PartVisit& /*visit*/, const CdcWord* /*words*/) {}
};

// Checks the file that `input` reads. A stream is kept only as far as the
// lister would keep it, and counted to its end for its length. A failed read,
// also of the count, is readFailed or copyFailed.
Result<CheckedFile> checkWorkfile(RandomAccessInput& input);

// Checks the file `name` ("-": standard input); cannotOpen when it cannot be
// opened.
Result<CheckedFile> checkNamedFile(const char* name);

}  // namespace qebpl
