// The fields that the builder puts into index entry words and line record
// header words, each named by its top bit and its width.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/cdc_word.h"

namespace qebpl::builder {

struct WordField {
  int top;
  int width;
};

// Word A and word B of an index entry.
inline constexpr WordField kFormatField{59, 3};
inline constexpr WordField kNlinesField{49, 10};
inline constexpr WordField kPruField{59, 20};
inline constexpr WordField kLineKeyField{39, 20};

// The header word of a line record.
inline constexpr WordField kSkip57Field{57, 1};
inline constexpr WordField kSkip53Field{53, 1};
inline constexpr WordField kLineLengthField{45, 6};
inline constexpr WordField kSeqIntField{39, 20};
inline constexpr WordField kSeqFracField{19, 20};

// The largest value a field holds.
constexpr std::uint32_t fieldMax(WordField field) {
  return kFieldMasks[static_cast<std::size_t>(field.width)];
}

// `word` with `value`, masked to the field's width, put into the field.
constexpr CdcWord withField(CdcWord word, WordField field, std::uint64_t value) {
  const int shift = field.top - field.width + 1;
  const CdcWord mask = CdcWord{fieldMax(field)} << shift;
  return (word & ~mask) | ((static_cast<CdcWord>(value) << shift) & mask);
}

}  // namespace qebpl::builder
