// The lines a text block shows lost, by its own words and by the count of
// the entry that names it: records that end before the word limit with
// words behind them that the lister never reads, a limit that ends the
// block inside a record with such words behind it, and an nlines that is
// neither the block's records nor its listed ones.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "check/findings.h"
#include "format/cdc_word.h"
#include "format/layout.h"
#include "format/walk.h"

namespace qebpl {

// The first word of `block` from `begin` to before `end` that is not zero,
// any of its 64 bits set; 0 when there is none.
constexpr std::ptrdiff_t firstWordNotZero(const CdcWord* block, std::ptrdiff_t begin,
                                          std::ptrdiff_t end) {
  for (std::ptrdiff_t word = begin; word < end; ++word) {
    if (block[word] != 0) {
      return word;
    }
  }
  return 0;
}

// The value of an nlines field that a count of `lines` leaves: the field
// holds its low 10 bits.
constexpr std::int32_t nlinesOf(std::int32_t lines) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(lines) & fieldMax(kNlinesField));
}

// Hands `report` the findings of the lines lost from the text block of
// `visit`, whose words are `block`, on the walk's first visit of it: the
// records' early end or the short limit, then the count. A block outside
// the file or cut by its end has none: those findings say why lines are
// missing.
template <class Report>
void findLostLines(const PartVisit& visit, const CdcWord* block, Report&& report) {
  if (visit.outside() || visit.endsInside()) {
    return;
  }
  const RecordChain chain = recordChain(block);
  const std::int32_t limit = blockWordLimit(block[kBlockLimitWord]);
  Damage damage;
  damage.part = {Structure::textBlock, visit.pru};
  damage.word = static_cast<std::int32_t>(chain.word);
  damage.limit = limit;
  std::ptrdiff_t unread = 0;
  if (chain.stop != ChainStop::limit) {
    if (chain.word < limit) {
      damage.kind = DamageKind::earlyEnd;
      unread =
          firstWordNotZero(block, chain.word + 1, std::min<std::ptrdiff_t>(limit, kBlockWords));
    }
  } else if (const std::ptrdiff_t end = chain.word + lineLength(block[chain.word]);
             end > limit && end <= kBlockWords) {
    damage.kind = DamageKind::shortLimit;
    unread = firstWordNotZero(block, end, kBlockWords);
  }
  if (unread != 0) {
    damage.unread = static_cast<std::int32_t>(unread);
    report(damage);
  }
  if (visit.nlines != 0 && visit.nlines != nlinesOf(chain.records) &&
      visit.nlines != nlinesOf(chain.listed)) {
    Damage count;
    count.kind = DamageKind::countDiffers;
    count.part = damage.part;
    count.entry = visit.entry;
    count.indexPru = visit.indexPru;
    count.nlines = visit.nlines;
    count.records = chain.records;
    count.lines = chain.listed;
    report(count);
  }
}

}  // namespace qebpl
