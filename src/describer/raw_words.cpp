/*
 * Turns one raw word into its statement and picks the reason printed after it. writeRawStatement
 * chooses the statement's form and address from the owning section; reason() then branches on the
 * kind of section, and for indexes and text blocks compares the word's place with the entries or
 * records of the walk plan. Nothing is kept between calls, and all text goes straight to the
 * output passed in.
 */
#include "describer/raw_words.h"

#include <algorithm>

#include "format/number_text.h"

namespace qebpl::description {

namespace {

constexpr CdcWord kHighBits = ~kWordBitsMask;

// The XOR leaves a 1 in each bit where file and image differ, so this holds when no difference
// lies in bits 59..0.
bool onlyHighBits(const RawWord& raw) {
  return ((raw.value ^ raw.built) & ~kHighBits) == 0;
}

// Why a word of an index (master or subindex) is raw: `walked` entries from
// `first` are described, the one after them ends the list.
void indexReason(DescriptionOutput& out, const RawWord& raw, const char* name, int entry, int first,
                 int walked) {
  // For a subindex with first 1 and walked 3, entries 1 to 3 have fields, entry 0 is never listed,
  // entry 4 ends the list and entry 5 lies after it.
  const bool fields = entry >= first && entry < first + walked;
  if (fields) {
    out << (onlyHighBits(raw) ? "bits 63..60 of " : "bits of ");
  }
  out << name << " entry " << entry;
  if (fields) {
    out << (onlyHighBits(raw) ? ", which no field holds" : " that no field holds");
  } else if (entry < first) {
    out << ", which is never listed";
  } else {
    out << (entry == first + walked ? ", whose key 0 ends the list"
                                    : ", after the end of the list");
  }
}

void blockReason(DescriptionOutput& out, const RawWord& raw, const BlockPlan& block) {
  const auto w = static_cast<int>((raw.offset - block.offset) / kWordOffsetBytes);
  if (w == kBlockLimitWord) {
    out << "word 0: bits above the 32 of the word limit";
    return;
  }
  // Word 0 is also below the first record word, so the limit word has to be handled before this
  // test.
  if (w < kFirstRecordWord || w >= block.builderEnd()) {
    out << "word " << w
        << (w < kFirstRecordWord ? ", which the lister does not read"
                                 : ", after the last record the lister reads");
    return;
  }
  // Finds the first record that begins after w; the one before it holds w. With records at words 2
  // and 6, w = 5 stops at 6 and steps back to 2. This needs the records in ascending word order
  // and one at or before w.
  const auto after = std::upper_bound(block.records.begin(), block.records.end(), w,
                                      [](int word, const RecordPlan& r) { return word < r.word; });
  const RecordPlan& record = *(after - 1);
  const char* where =
      record.word == w ? "the header of the record at word " : "a text word of the record at word ";
  if (onlyHighBits(raw)) {
    out << "bits 63..60 of " << where << record.word << ", which the lister ignores";
  } else if (record.word == w) {
    out << "bits of " << where << record.word << " that no field holds";
  } else {
    out << "word " << w << " as the file holds it";
  }
}

void reason(DescriptionOutput& out, const RawWord& raw, const Section* owner,
            const WalkPlan& plan) {
  if (owner == nullptr) {
    out << "outside every structure the lister reads";
    return;
  }
  // An entry is two words, so the division gives both the same number: words 4 and 5 of an index
  // are entry 2. Only the index cases use it.
  const auto entry = static_cast<int>((raw.offset - owner->begin) / (2 * kWordOffsetBytes));
  switch (owner->part) {
    case Structure::headerPru:
      if (raw.offset != pruOffset(kHeaderPru)) {
        out << "header PRU word " << (raw.offset - pruOffset(kHeaderPru)) / kWordOffsetBytes
            << ", which the lister does not read";
      } else {
        out << (plan.magic ? "bits 63..60 of the magic word, which the lister ignores"
                           : "word 0, which does not hold the magic word");
      }
      return;
    case Structure::masterIndex:
      indexReason(out, raw, "master", entry, 0, plan.masterEntries());
      return;
    case Structure::subindex:
      indexReason(out, raw, "subindex", entry, kFirstSubindexEntry,
                  plan.subindexes[owner->item].entries());
      return;
    case Structure::textBlock:
      break;
  }
  blockReason(out, raw, plan.blocks[owner->item]);
}

}  // namespace

void writeRawStatement(DescriptionOutput& out, const RawWord& raw, const Section* owner,
                       bool shared, const WalkPlan& plan, std::uint64_t fileSize) {
  // Counted from the block's own offset, since a block may begin before the PRU that names it.
  if (owner != nullptr && owner->part == Structure::textBlock) {
    const BlockPlan& block = plan.blocks[owner->item];
    out << "blockword " << block.pru.number << ' '
        << (raw.offset - block.offset) / kWordOffsetBytes;
  } else {
    // Words past the last PRU an index can name run on from it.
    const Pru pru{static_cast<std::int32_t>(
        std::min<std::int64_t>(raw.offset.bytes / kPruBytes + 1, kMaxPru.number))};
    // PRUs are numbered from 1, so the third word of the file's third PRU comes out as "word 3 2".
    out << "word " << pru.number << ' ' << (raw.offset - pruOffset(pru)) / kWordOffsetBytes;
  }
  // At least 20 octal digits, two to each 6-bit code of the word.
  char digits[24];
  // Set bits above 59 add a 21st or 22nd digit, which the buffer still holds.
  out << ' ' << std::string_view(digits, appendOctal(digits, raw.value, 2 * kWordChars)) << "   # ";
  if (shared) {
    out << "where structures overlap, the file holds this; ";
  }
  reason(out, raw, owner, plan);
  // With 8-byte words, a file of 1043 bytes cuts the word at 1040, and the note says 3 of its
  // bytes.
  const auto end = static_cast<std::uint64_t>((raw.offset + kWordOffsetBytes).bytes);
  if (end > fileSize) {
    out << "; the file ends after " << ByteOffset{static_cast<std::int64_t>(fileSize)} - raw.offset
        << " of its bytes";
  }
  out << '\n';
}

}  // namespace qebpl::description
