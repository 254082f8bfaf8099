// Where the structures of a workfile lie and how their fields are placed.
// PRUs are numbered from 1; every field is read through wordField.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "format/cdc_word.h"
#include "format/file_positions.h"
#include "format/number_text.h"

namespace qebpl {

inline constexpr int kPruWords = 64;
inline constexpr int kPruBytes = kPruWords * static_cast<int>(kWordBytes);

inline constexpr Pru kHeaderPru{1};  // word 0 holds the magic word
inline constexpr Pru kMasterIndexPru{2};
inline constexpr int kMasterIndexWords = kPruWords;
inline constexpr int kMasterEntries = kMasterIndexWords / 2;  // entries 0 to 31
// The header PRU and the master index: what a file must hold to be listed.
inline constexpr int kOpeningBytes = kMasterIndexPru.number * kPruBytes;

inline constexpr int kSubindexPrus = 3;
inline constexpr int kSubindexWords = kSubindexPrus * kPruWords;
inline constexpr int kSubindexEntries = kSubindexWords / 2;  // entries 0 to 95
inline constexpr int kFirstSubindexEntry = 1;                // entry 0 of a subindex is never used
// The most text blocks one index names: entries 1 to 95 of each of the 32
// subindexes.
inline constexpr int kMostIndexedBlocks = kMasterEntries * (kSubindexEntries - kFirstSubindexEntry);
// Index dumps show entries below this one: a subindex dump never shows
// entry 95.
inline constexpr int kIndexDumpEnd = 95;

inline constexpr int kBlockPrus = 16;
inline constexpr int kBlockWords = kBlockPrus * kPruWords;  // one TextBlock
inline constexpr int kLastBlockWord = kBlockWords - 1;      // 1023
// The bytes of a word as a count of byte offsets, and of a text block.
inline constexpr std::int64_t kWordOffsetBytes = static_cast<std::int64_t>(kWordBytes);
inline constexpr std::int64_t kBlockBytes = kBlockWords * kWordOffsetBytes;
inline constexpr int kBlockLimitWord = 0;  // holds the word limit
inline constexpr int kFirstRecordWord = 2;

// A bit field of a word, named by its top bit (59 leftmost) and its width.
struct WordField {
  int top;
  int width;
};

// Word A of an index entry.
inline constexpr WordField kFormatField{59, 3};
inline constexpr WordField kNlinesField{49, 10};
// Word B of an index entry: the PRU it names, and the line key whose value 0
// ends an entry list.
inline constexpr WordField kPruField{59, 20};
inline constexpr WordField kLineKeyField{39, 20};

// The header word of a line record.
inline constexpr WordField kSkip57Field{57, 1};
inline constexpr WordField kSkip53Field{53, 1};
inline constexpr WordField kLineLengthField{45, 6};
inline constexpr WordField kSeqIntField{39, 20};
inline constexpr WordField kSeqFracField{19, 20};

constexpr std::int32_t fieldOf(CdcWord word, WordField field) {
  return wordField(word, field.top, field.width);
}

// The largest value a field holds.
constexpr std::uint32_t fieldMax(WordField field) {
  return (std::uint32_t{1} << field.width) - 1;
}

// `word` with `value`, masked to the field's width, put into the field.
constexpr CdcWord withField(CdcWord word, WordField field, std::uint64_t value) {
  const int shift = field.top - field.width + 1;
  const CdcWord mask = CdcWord{fieldMax(field)} << shift;
  return (word & ~mask) | ((static_cast<CdcWord>(value) << shift) & mask);
}

// The largest PRU number an index entry can name.
inline constexpr Pru kMaxPru{static_cast<std::int32_t>(fieldMax(kPruField))};
// A line record: its header word and at most 62 text words.
inline constexpr int kMaxRecordWords = static_cast<int>(fieldMax(kLineLengthField));
inline constexpr int kMaxTextWords = kMaxRecordWords - 1;

// The text of header word 0 of every workfile.
inline constexpr char kMagicText[] = "QEBPLOVEX2";

// The magic word: the codes of kMagicText in headerChars, bits 63..60 clear.
constexpr CdcWord magicWord() {
  CdcWord word = 0;
  for (int position = 0; position < kWordChars; ++position) {
    std::size_t code = 0;
    while (headerChars[code] != kMagicText[position]) {
      ++code;
    }
    word = withChar(word, position, static_cast<std::uint8_t>(code));
  }
  return word;
}

// The byte offset of word `word` of a structure that begins at byte `base`:
// of a header or an index word, of a block word or a record's header word.
constexpr ByteOffset wordOffset(ByteOffset base, std::int64_t word) {
  return base + kWordOffsetBytes * word;
}

// The byte offset of entry k (word A; word B follows) of the index that
// begins at byte `index`.
constexpr ByteOffset entryOffset(ByteOffset index, int k) {
  return wordOffset(index, 2 * static_cast<std::int64_t>(k));
}

// The magic word's ten codes, two octal digits each and a blank between:
// "21 05 ... 35".
inline std::string magicCodesText() {
  std::string text;
  for (int position = 0; position < kWordChars; ++position) {
    char digits[2];
    appendOctal(digits, static_cast<std::uint64_t>(wordChar(magicWord(), position)), 2);
    text.append(position == 0 ? "" : " ").append(digits, 2);
  }
  return text;
}

// Byte offset of PRU p: the header PRU, the master index and subindexes.
constexpr ByteOffset pruOffset(Pru pru) {
  return ByteOffset{std::int64_t{kPruBytes} * (pru.number - 1)};
}

// Byte offset of the text block named p: for each whole 16 in p the block
// begins 16 bytes before the start of PRU p.
constexpr ByteOffset textBlockOffset(Pru pru) {
  const std::int64_t p = pru.number;
  return ByteOffset{((32 * p) - (p / 16) - 32) * 16};
}

// An index entry: word A carries format and nlines, word B the PRU it points
// to and the line key whose value 0 ends an entry list.
struct IndexEntry {
  CdcWord a;
  CdcWord b;

  std::int32_t format() const { return fieldOf(a, kFormatField); }
  std::int32_t nlines() const { return fieldOf(a, kNlinesField); }
  Pru pru() const { return Pru{fieldOf(b, kPruField)}; }
  std::int32_t lineKey() const { return fieldOf(b, kLineKeyField); }
};

// Word A of entry k of an index buffer; word B follows it.
inline const CdcWord* entryWords(const CdcWord* index, int k) {
  return index + 2 * static_cast<std::ptrdiff_t>(k);
}

// The words of an index entry that holds these fields, each cut to its
// width, and zeros in every other bit.
constexpr IndexEntry encodeIndexEntry(std::uint64_t format, std::uint64_t nlines, std::uint64_t pru,
                                      std::uint64_t lineKey) {
  return {withField(withField(0, kFormatField, format), kNlinesField, nlines),
          withField(withField(0, kPruField, pru), kLineKeyField, lineKey)};
}

// The key of an entry whose first line is numbered `seqInt`: 1 for 0, the
// key that ends a list.
constexpr std::uint64_t entryKey(std::int32_t seqInt) {
  return seqInt > 0 ? static_cast<std::uint64_t>(seqInt) : 1;
}

// The nlines of an entry over `lines` lines, held at the field's largest.
constexpr std::uint64_t heldNlines(std::int64_t lines) {
  return lines < static_cast<std::int64_t>(fieldMax(kNlinesField))
             ? static_cast<std::uint64_t>(lines)
             : fieldMax(kNlinesField);
}

// Entry k of an index buffer: words 2k and 2k + 1.
inline IndexEntry indexEntry(const CdcWord* index, int k) {
  const CdcWord* words = entryWords(index, k);
  return {words[0], words[1]};
}

// The word limit of a text block: the low 32 bits of word 0, signed.
constexpr std::int32_t blockWordLimit(CdcWord word0) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(word0));
}

// The text words of the record whose header is word `index` of its block and
// whose lineLength is `length`: the words after the header up to its length,
// at most to word 1023; none for a length of 0.
constexpr std::int32_t recordTextWords(std::int32_t index, std::int32_t length) {
  const std::int32_t inBlock = kLastBlockWord - index;
  return length <= 0 ? 0 : (length - 1 < inBlock ? length - 1 : inBlock);
}

// Fields of a line record's header word.
constexpr std::int32_t lineLength(CdcWord header) {
  return fieldOf(header, kLineLengthField);
}
constexpr std::int32_t skipFlag57(CdcWord header) {
  return fieldOf(header, kSkip57Field);
}
constexpr std::int32_t skipFlag53(CdcWord header) {
  return fieldOf(header, kSkip53Field);
}
// True when either skip flag is set: the lister does not list the record.
constexpr bool isSkipped(CdcWord header) {
  return skipFlag57(header) == 1 || skipFlag53(header) == 1;
}
constexpr std::int32_t seqInt(CdcWord header) {
  return fieldOf(header, kSeqIntField);
}
constexpr std::int32_t seqFrac(CdcWord header) {
  return fieldOf(header, kSeqFracField);
}

// The fields of a line record's header word.
struct RecordFields {
  std::uint64_t length = 0;
  std::uint64_t seqInt = 0;
  std::uint64_t seqFrac = 0;
  bool skip57 = false;
  bool skip53 = false;
};

constexpr RecordFields recordFields(CdcWord header) {
  const auto field = [header](WordField f) {
    return static_cast<std::uint64_t>(fieldOf(header, f));
  };
  return {field(kLineLengthField), field(kSeqIntField), field(kSeqFracField),
          field(kSkip57Field) != 0, field(kSkip53Field) != 0};
}

// The header word that holds these fields, each cut to its width, and zeros
// in every other bit.
constexpr CdcWord encodeRecordHeader(const RecordFields& fields) {
  CdcWord header = withField(0, kLineLengthField, fields.length);
  header = withField(header, kSeqIntField, fields.seqInt);
  header = withField(header, kSeqFracField, fields.seqFrac);
  header = withField(header, kSkip57Field, fields.skip57 ? 1 : 0);
  return withField(header, kSkip53Field, fields.skip53 ? 1 : 0);
}

}  // namespace qebpl
