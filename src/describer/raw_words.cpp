#include "describer/raw_words.h"

#include <algorithm>

#include "format/number_text.h"

namespace qebpl::description {

namespace {

constexpr CdcWord kHighBits = ~kWordBitsMask;

std::string number(std::int64_t value) {
  return std::to_string(value);
}

// At least 20 octal digits, two to each 6-bit code of the word.
std::string octal(CdcWord value) {
  char digits[24];
  return {digits, appendOctal(digits, value, 2 * kWordChars)};
}

bool onlyHighBits(const RawWord& raw) {
  return ((raw.value ^ raw.built) & ~kHighBits) == 0;
}

// Why a word of an index (master or subindex) is raw: `walked` entries from
// `first` are described, the one after them ends the list.
std::string indexReason(const RawWord& raw, const char* name, int entry, int first, int walked) {
  const std::string what = std::string(name) + " entry " + number(entry);
  if (entry < first) {
    return what + ", which is never listed";
  }
  if (entry < first + walked) {
    return onlyHighBits(raw) ? "bits 63..60 of " + what + ", which no field holds"
                             : "bits of " + what + " that no field holds";
  }
  if (entry == first + walked) {
    return what + ", whose key 0 ends the list";
  }
  return what + ", after the end of the list";
}

std::string blockReason(const RawWord& raw, const BlockPlan& block) {
  const auto w = static_cast<int>((raw.offset - block.offset) / kWordOffsetBytes);
  if (w == kBlockLimitWord) {
    return "word 0: bits above the 32 of the word limit";
  }
  if (w < kFirstRecordWord) {
    return "word " + number(w) + ", which the lister does not read";
  }
  if (w >= block.builderEnd()) {
    return "word " + number(w) + ", after the last record the lister reads";
  }
  const auto after = std::upper_bound(block.records.begin(), block.records.end(), w,
                                      [](int word, const RecordPlan& r) { return word < r.word; });
  const RecordPlan& record = *(after - 1);
  const std::string where =
      record.word == w ? "the header of the record at word " : "a text word of the record at word ";
  if (onlyHighBits(raw)) {
    return "bits 63..60 of " + where + number(record.word) + ", which the lister ignores";
  }
  return record.word == w ? "bits of " + where + number(record.word) + " that no field holds"
                          : "word " + number(w) + " as the file holds it";
}

std::string reason(const RawWord& raw, const Section* owner, const WalkPlan& plan) {
  if (owner == nullptr) {
    return "outside every structure the lister reads";
  }
  switch (owner->part) {
    case Structure::headerPru:
      if (raw.offset != 0) {
        return "header PRU word " + number(raw.offset / kWordOffsetBytes) +
               ", which the lister does not read";
      }
      return plan.magic ? "bits 63..60 of the magic word, which the lister ignores"
                        : "word 0, which does not hold the magic word";
    case Structure::masterIndex:
      return indexReason(raw, "master",
                         static_cast<int>((raw.offset - owner->begin) / (2 * kWordOffsetBytes)), 0,
                         plan.masterEntries());
    case Structure::subindex:
      return indexReason(raw, "subindex",
                         static_cast<int>((raw.offset - owner->begin) / (2 * kWordOffsetBytes)),
                         kFirstSubindexEntry, plan.subindexes[owner->item].entries());
    case Structure::textBlock:
      break;
  }
  return blockReason(raw, plan.blocks[owner->item]);
}

}  // namespace

std::string rawStatement(const RawWord& raw, const Section* owner, bool shared,
                         const WalkPlan& plan, std::uint64_t fileSize) {
  std::string statement;
  if (owner != nullptr && owner->part == Structure::textBlock) {
    const BlockPlan& block = plan.blocks[owner->item];
    statement = "blockword " + number(block.pru) + " " +
                number((raw.offset - block.offset) / kWordOffsetBytes);
  } else {
    // Words past the last PRU an index can name run on from it.
    const std::int64_t pru = std::min<std::int64_t>(raw.offset / kPruBytes + 1, kMaxPru);
    statement = "word " + number(pru) + " " +
                number((raw.offset - pruOffset(static_cast<std::int32_t>(pru))) / kWordOffsetBytes);
  }
  statement += ' ';  // not " " + std::string: g++ 12 at -O3 warns of a false -Wrestrict
  statement += octal(raw.value) + "   # ";
  if (shared) {
    statement += "where structures overlap, the file holds this; ";
  }
  statement += reason(raw, owner, plan);
  const auto end = static_cast<std::uint64_t>(raw.offset + kWordOffsetBytes);
  if (end > fileSize) {
    statement += "; the file ends after " +
                 number(static_cast<std::int64_t>(fileSize) - raw.offset) + " of its bytes";
  }
  return statement + "\n";
}

}  // namespace qebpl::description
