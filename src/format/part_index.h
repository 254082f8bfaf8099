// The parts of a file that a walk meets: each by its structure and PRU, to
// tell a first visit from a later one (an entry may name a part again), and
// the bytes of parts, numbered in the order they are added, to find which of
// them a range of bytes shares. No part spans more than a text block.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/layout.h"
#include "format/walk.h"

namespace qebpl {

class PartIndex {
 public:
  // Notes a visit of the part named `pru`; true when it is its first.
  bool firstVisit(Structure structure, Pru pru) {
    const std::uint64_t key = keyOf(structure, pru);
    const auto at = std::lower_bound(seen_.begin(), seen_.end(), key);
    if (at != seen_.end() && *at == key) {
      return false;
    }
    seen_.insert(at, key);
    return true;
  }
  bool visited(Structure structure, Pru pru) const {
    return std::binary_search(seen_.begin(), seen_.end(), keyOf(structure, pru));
  }

  // Adds the bytes [begin, end) of a part as part number size().
  void add(ByteOffset begin, ByteOffset end) {
    const Span span{begin.bytes, end.bytes, spans_.size()};
    byBegin_.insert(std::upper_bound(byBegin_.begin(), byBegin_.end(), span), span);
    spans_.push_back(span);
  }
  std::size_t size() const { return spans_.size(); }

  // The numbers of the parts whose bytes [begin, end) shares, in the order
  // they were added.
  std::vector<std::size_t> sharing(ByteOffset begin, ByteOffset end) const {
    std::vector<std::size_t> found;
    forEachSharing(begin, end, [&](std::size_t number) { found.push_back(number); });
    std::sort(found.begin(), found.end());
    return found;
  }
  bool shares(ByteOffset begin, ByteOffset end) const {
    bool found = false;
    forEachSharing(begin, end, [&](std::size_t) { found = true; });
    return found;
  }
  // The first part added that [begin, end) shares bytes with, size() for
  // none; `more` tells whether another shares them too.
  std::size_t firstSharing(ByteOffset begin, ByteOffset end, bool& more) const {
    std::size_t first = size();
    int count = 0;
    forEachSharing(begin, end, [&](std::size_t number) {
      first = std::min(first, number);
      ++count;
    });
    more = count > 1;
    return first;
  }

 private:
  static constexpr std::int64_t kLongestPart = kBlockBytes;

  static std::uint64_t keyOf(Structure structure, Pru pru) {
    return (std::uint64_t{static_cast<std::uint8_t>(structure)} << 32) |
           static_cast<std::uint32_t>(pru.number);
  }

  struct Span {
    std::int64_t begin;
    std::int64_t end;
    std::size_t number;
    bool operator<(const Span& other) const {
      return begin != other.begin ? begin < other.begin : number < other.number;
    }
  };

  // Hands `found` the number of each part that [begin, end) shares bytes
  // with: none that begins a whole part's length before it can.
  template <class Found>
  void forEachSharing(ByteOffset begin, ByteOffset end, Found found) const {
    for (auto at = std::lower_bound(byBegin_.begin(), byBegin_.end(),
                                    Span{begin.bytes - kLongestPart, 0, 0});
         at != byBegin_.end() && at->begin < end.bytes; ++at) {
      if (begin.bytes < at->end) {
        found(at->number);
      }
    }
  }

  std::vector<std::uint64_t> seen_;  // the parts visited, by structure and PRU, sorted
  std::vector<Span> spans_;          // the parts added, by number
  std::vector<Span> byBegin_;        // the same, by first byte and number
};

}  // namespace qebpl
