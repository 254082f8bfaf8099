// Where the structures of a workfile lie and how their fields are placed.
// PRUs are numbered from 1; every field is read through wordField.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/cdc_word.h"

namespace qebpl {

inline constexpr int kPruWords = 64;
inline constexpr int kPruBytes = kPruWords * static_cast<int>(kWordBytes);

inline constexpr int kMasterIndexWords = kPruWords;  // PRU 2 of the file
inline constexpr int kMasterEntries = kMasterIndexWords / 2;
inline constexpr int kSubindexPrus = 3;
inline constexpr int kSubindexWords = kSubindexPrus * kPruWords;
inline constexpr int kSubindexEntries = kSubindexWords / 2;
inline constexpr int kFirstSubindexEntry = 1;  // entry 0 of a subindex is never used

inline constexpr int kBlockPrus = 16;
inline constexpr int kBlockWords = kBlockPrus * kPruWords;  // one TextBlock
inline constexpr int kBlockLimitWord = 0;                   // holds the word limit
inline constexpr int kFirstRecordWord = 2;

// The text of header word 0 of every workfile.
inline constexpr char kMagicText[] = "QEBPLOVEX2";

// Byte offset of PRU p: the header PRU, the master index and subindexes.
constexpr std::int32_t pruOffset(std::int32_t pru) {
  return kPruBytes * (pru - 1);
}

// Byte offset of the text block named p: for each whole 16 in p the block
// begins 16 bytes before the start of PRU p.
constexpr std::int32_t textBlockOffset(std::int32_t pru) {
  return ((32 * pru) - (pru / 16) - 32) * 16;
}

// An index entry: word A carries format and nlines, word B the PRU it points
// to and the line key whose value 0 ends an entry list.
struct IndexEntry {
  CdcWord a;
  CdcWord b;

  std::int32_t format() const { return wordField(a, 59, 3); }
  std::int32_t nlines() const { return wordField(a, 49, 10); }
  std::int32_t pru() const { return wordField(b, 59, 20); }
  std::int32_t lineKey() const { return wordField(b, 39, 20); }
};

// Word A of entry k of an index buffer; word B follows it.
inline const CdcWord* entryWords(const CdcWord* index, int k) {
  return index + 2 * static_cast<std::ptrdiff_t>(k);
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

// Fields of a line record's header word.
constexpr std::int32_t lineLength(CdcWord header) {
  return wordField(header, 45, 6);
}
constexpr std::int32_t skipFlag57(CdcWord header) {
  return wordField(header, 57, 1);
}
constexpr std::int32_t skipFlag53(CdcWord header) {
  return wordField(header, 53, 1);
}
constexpr std::int32_t seqInt(CdcWord header) {
  return wordField(header, 39, 20);
}
constexpr std::int32_t seqFrac(CdcWord header) {
  return wordField(header, 19, 20);
}

}  // namespace qebpl
