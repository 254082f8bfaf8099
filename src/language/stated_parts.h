// The parts that the statements of a description put into the file, each
// from the first statement that names it: the header PRU (magic), the master
// index (master), a subindex (subindex P) and a text block (block P). A part
// named again is the same part; raw words are no part. The builder warns
// where two of them share bytes, as the check reports the parts of a walk.
#pragma once

#include <cstddef>
#include <vector>

#include "format/part_index.h"
#include "format/part_name.h"

namespace qebpl::description {

class StatedParts {
 public:
  // Notes `part`, named at `line`. Where no statement named it before,
  // hands `shared(earlier, earlierLine)` each part stated before it whose
  // bytes it shares, in the order they were stated.
  template <class Shared>
  void state(const PartName& part, std::size_t line, Shared shared) {
    if (!parts_.firstVisit(part.structure, part.pru)) {
      return;
    }
    for (const std::size_t before : parts_.sharing(partBegin(part), partEnd(part))) {
      shared(stated_[before].part, stated_[before].line);
    }
    parts_.add(partBegin(part), partEnd(part));
    stated_.push_back({part, line});
  }

 private:
  struct Stated {
    PartName part;
    std::size_t line;
  };

  PartIndex parts_;             // the parts stated, and their bytes
  std::vector<Stated> stated_;  // the same by number
};

}  // namespace qebpl::description
