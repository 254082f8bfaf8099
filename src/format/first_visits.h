// The parts of a workfile that a walk has visited, to tell a first visit
// from a later one: an entry may name a subindex or a text block again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "format/walk.h"

namespace qebpl {

class FirstVisits {
 public:
  // Notes the part named `pru` as visited; true when it had not been
  // before. The walk mostly meets parts in the order of their PRUs, so the
  // list mostly grows at its end.
  bool firstVisit(Structure structure, std::int32_t pru) {
    const std::uint64_t key = (std::uint64_t{static_cast<std::uint8_t>(structure)} << 32) |
                              static_cast<std::uint32_t>(pru);
    if (seen_.empty() || key > seen_.back()) {
      seen_.push_back(key);
      return true;
    }
    const auto at = std::lower_bound(seen_.begin(), seen_.end(), key);
    if (at != seen_.end() && *at == key) {
      return false;
    }
    seen_.insert(at, key);
    return true;
  }

 private:
  std::vector<std::uint64_t> seen_;  // by structure and PRU, sorted
};

}  // namespace qebpl
