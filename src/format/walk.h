// The walk of a workfile, by the lister's rules, for every program that
// reads one: master entries 0 to 31 until the first whose key is 0, the
// subindex each names and its entries 1 to 95 until the first key 0, the text
// block each of those names and its line records from word 2, each record's
// lineLength leading to the next, until the word limit, a zero word or the end
// of the block (a record of length 0 ends it).
//
// The walk reads through a WalkInput into the WalkBuffers its caller owns.
// An IndexWalk gives its steps one at a time, as they are asked for; walkIndex
// tells a WalkVisitor each of them. Every part an entry names is visited, as
// often as the entries name it, also when it lies outside the file (it then
// reads as zeros).
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format/cdc_word.h"
#include "format/layout.h"

namespace qebpl {

// The structures of a workfile.
enum class Structure { headerPru, masterIndex, subindex, textBlock };

// What one read of the file gave: the bytes that arrived (the rest of the
// buffer is zero) and, when a read failed, the system's error number; 0 when
// the file just ended.
struct ReadResult {
  std::size_t bytes = 0;
  int error = 0;
};

// A subindex or a text block as the walk meets it: the entry that names it,
// where it lies, and how much of it the file holds.
struct PartVisit {
  Structure structure = Structure::subindex;
  Pru pru{};                  // the naming entry's pru
  int entry = 0;              // master entry k, or subindex entry j, that names it
  Pru indexPru{};             // the subindex that names a text block; 0 for a subindex
  std::int32_t nlines = 0;    // the nlines of the subindex entry that names a text block
  ByteOffset offset{};        // its first byte: negative for PRU 0
  std::size_t bytesRead = 0;  // of its bytes, those the file holds
  // Of a part that the file's end cuts, its bytes up to the end of the last
  // word that the walk reads of it for the listing (subindexWordsWalked,
  // blockWordsWalked); of a whole part, bytesRead, without counting.
  std::size_t bytesWalked = 0;

  // Not one byte of it lies in the file: PRU 0, or it begins at or past the
  // end. The lister warns of it.
  bool outside() const { return bytesRead == 0; }
  // It begins inside the file, but the end of the file cuts a word that the
  // walk reads of it: what the listing shows of it may be incomplete. The
  // lister warns of it.
  bool endsInside() const { return bytesRead > 0 && bytesRead < bytesWalked; }

  bool operator==(const PartVisit&) const = default;
};

// The buffers of a walk, one for each structure it reads, named as the lister
// names them: the header PRU and the master index, which the opening reads,
// the subindex being walked and the text block being read. Zero until read.
struct WalkBuffers {
  CdcWord header[kPruWords]{};               // PRU 1; word 0 is the magic word
  CdcWord masterIndex[kMasterIndexWords]{};  // PRU 2: 32 index entries
  CdcWord subindex[kSubindexWords]{};        // 96 entries
  CdcWord textBlock[kBlockWords]{};
};

// What the walk reads through: `bytes` from byte `offset` into `buffer`,
// the rest of the buffer zeroed.
template <class Input>
concept WalkInput = requires(Input& input, std::int64_t offset, void* buffer, std::size_t bytes) {
  { input.readAt(offset, buffer, bytes) } -> std::same_as<ReadResult>;
};

// What the walk tells of each step: a subindex read, a text block read, and,
// to a visitor that has visitRecord, each line record reached, and to one
// that has endTextBlock, the end of each block's records; the walk ends
// early once stopped() is true.
template <class Visitor>
concept WalkVisitor = requires(Visitor& visitor, const PartVisit& visit, const CdcWord* words) {
  { visitor.stopped() } -> std::convertible_to<bool>;
  visitor.visitSubindex(visit, words);
  visitor.visitTextBlock(visit, words);
};

template <class Visitor>
concept RecordVisitor = requires(Visitor& visitor, const CdcWord* block, std::int32_t word) {
  visitor.visitRecord(block, word);
};

template <class Visitor>
concept BlockEndVisitor = requires(Visitor& visitor, const PartVisit& visit, const CdcWord* words) {
  visitor.endTextBlock(visit, words);
};

// How many words the part of each structure spans.
constexpr int partWords(Structure structure) {
  switch (structure) {
    case Structure::headerPru:
      return kPruWords;
    case Structure::masterIndex:
      return kMasterIndexWords;
    case Structure::subindex:
      return kSubindexWords;
    case Structure::textBlock:
      break;
  }
  return kBlockWords;
}

// True when word 0 of the header PRU holds the magic word: its ten codes
// read through headerChars are kMagicText, which no two codes there share.
constexpr bool holdsMagicWord(CdcWord word0) {
  return (word0 & kWordBitsMask) == magicWord();
}

// True when a read of the master index gave the whole of it.
constexpr bool masterIndexComplete(const ReadResult& read) {
  return read.bytes >= static_cast<std::size_t>(kPruBytes);
}

// Reads `count` words from byte `offset` into `words`; what the file does not
// supply reads as zero, and a negative offset (PRU 0) reads as all zero.
template <WalkInput Input>
ReadResult readWords(Input& input, ByteOffset offset, CdcWord* words, int count) {
  const std::size_t bytes = static_cast<std::size_t>(count) * kWordBytes;
  if (offset.bytes < 0) {
    std::memset(words, 0, bytes);
    return {};
  }
  const ReadResult result = input.readAt(offset.bytes, words, bytes);
  wordsFromFileOrder(words, static_cast<std::size_t>(count));
  return result;
}

// No read of the walk reaches past this byte: the end of the subindex that the
// largest 20-bit pru names, which lies beyond the end of any text block
// (about 512 MiB plus one block). A stream is never kept beyond it.
inline constexpr std::uint64_t kHighestNamedByte =
    static_cast<std::uint64_t>(pruOffset(kMaxPru).bytes) +
    std::uint64_t{kSubindexWords} * kWordBytes;
static_assert(kHighestNamedByte >=
              static_cast<std::uint64_t>((textBlockOffset(kMaxPru) + kBlockBytes).bytes));

// The words of a subindex that the walk reads, from word 0 to the last of
// them: both words of every entry from entry 1 up to and including the first
// whose key is 0, or entry 95.
constexpr int subindexWordsWalked(const CdcWord* subindex) {
  int j = kFirstSubindexEntry;
  while (j < kSubindexEntries - 1 && indexEntry(subindex, j).lineKey() != 0) {
    ++j;
  }
  return 2 * (j + 1);
}

// The chain of line records of a text block, as the lister follows it: from
// word 2 (when it is not zero), each record's lineLength leading to the next,
// until the word limit or the end of the block, whichever comes first, a
// zero word or a record of length 0. A word of 0 stands for no record.

// Where the chain of `block` ends at the latest.
constexpr std::ptrdiff_t recordChainEnd(const CdcWord* block) {
  const std::int32_t limit = blockWordLimit(block[kBlockLimitWord]);
  return limit < kBlockWords ? limit : kBlockWords;
}

// The first record of the chain; 0 when there is none.
constexpr std::ptrdiff_t firstRecord(const CdcWord* block) {
  return block[kFirstRecordWord] == 0 ? 0 : kFirstRecordWord;
}

// The word after the record at `word`, whose header is `header`, in a chain
// that ends by `end`: the word the walk tests for the next record; 0 when the
// chain ends with the record.
constexpr std::ptrdiff_t wordAfterRecord(std::ptrdiff_t word, CdcWord header, std::ptrdiff_t end) {
  const std::int32_t length = lineLength(header);
  return length == 0 || word + length >= end ? 0 : word + length;
}

// The record after the one at `word`; 0 when the chain ends with it.
constexpr std::ptrdiff_t nextRecord(const CdcWord* block, std::ptrdiff_t word, CdcWord header,
                                    std::ptrdiff_t end) {
  const std::ptrdiff_t after = wordAfterRecord(word, header, end);
  return after == 0 || block[after] == 0 ? 0 : after;
}

// Why the chain of records of a block ends: at a zero word where the next
// record would begin (word 2 among them), at a record whose lineLength is 0,
// or at a record that reaches the word limit or the end of the block.
enum class ChainStop { zeroWord, zeroLength, limit };

// The chain of records of a block as a whole: how it ends, and where.
struct RecordChain {
  ChainStop stop = ChainStop::zeroWord;
  // The word at which the records end: the zero word, or the header of the
  // last record.
  std::ptrdiff_t word = kFirstRecordWord;
  std::int32_t records = 0;  // the records the walk reaches, skipped ones included
  std::int32_t listed = 0;   // of them, those the lister lists: no skip flag set
};

constexpr RecordChain recordChain(const CdcWord* block) {
  const std::ptrdiff_t end = recordChainEnd(block);
  RecordChain chain;
  for (std::ptrdiff_t word = firstRecord(block); word != 0;) {
    const CdcWord header = block[word];
    ++chain.records;
    chain.listed += isSkipped(header) ? 0 : 1;
    chain.word = word;
    const std::ptrdiff_t after = wordAfterRecord(word, header, end);
    if (after == 0) {
      chain.stop = lineLength(header) == 0 ? ChainStop::zeroLength : ChainStop::limit;
    } else if (block[after] == 0) {
      chain.stop = ChainStop::zeroWord;
      chain.word = after;
    }
    word = nextRecord(block, word, header, end);
  }
  return chain;
}

// The words of a text block that the walk reads for the listing, from word 0
// to the last of them: word 0 (the word limit), word 2, every record header
// it reaches, the text words of every record it lists (the skipped ones are
// not decoded) and every word it tests for zero to end the chain.
constexpr int blockWordsWalked(const CdcWord* block) {
  const std::ptrdiff_t end = recordChainEnd(block);
  std::ptrdiff_t read = kFirstRecordWord + 1;
  for (std::ptrdiff_t word = firstRecord(block); word != 0;) {
    const CdcWord header = block[word];
    const std::int32_t textWords =
        isSkipped(header) ? 0
                          : recordTextWords(static_cast<std::int32_t>(word), lineLength(header));
    read = std::max(read, word + 1 + textWords);
    read = std::max(read, wordAfterRecord(word, header, end) + 1);
    word = nextRecord(block, word, header, end);
  }
  return static_cast<int>(read);
}

// The line records of `block`, from word 2, as the lister lists them.
template <RecordVisitor Visitor>
void walkRecords(const CdcWord* block, Visitor& visitor) {
  const std::ptrdiff_t end = recordChainEnd(block);
  for (std::ptrdiff_t word = firstRecord(block); word != 0;) {
    const CdcWord header = block[word];
    visitor.visitRecord(block, static_cast<std::int32_t>(word));
    word = nextRecord(block, word, header, end);
  }
}

// Reads the part of `visit`, whose structure and pru are set, into `words`,
// and sets where it lies and how much of it the file holds; the words that
// the walk reads of it are counted only when the file's end cuts it.
template <WalkInput Input>
ReadResult readPart(Input& input, PartVisit& visit, CdcWord* words) {
  const bool block = visit.structure == Structure::textBlock;
  visit.offset = block ? textBlockOffset(visit.pru) : pruOffset(visit.pru);
  const int count = partWords(visit.structure);
  const ReadResult read = readWords(input, visit.offset, words, count);
  visit.bytesRead = read.bytes;
  visit.bytesWalked = read.bytes;
  if (read.bytes < static_cast<std::size_t>(count) * kWordBytes) {
    const int walked = block ? blockWordsWalked(words) : subindexWordsWalked(words);
    visit.bytesWalked = static_cast<std::size_t>(walked) * kWordBytes;
  }
  return read;
}

// The walk of the parts that the master index in `buffers` leads to, a step
// at a time: each next() reads one part into its buffer, the subindex that
// the next master entry names or the text block that the next entry of the
// subindex being walked names, and nothing is read before it is asked for.
// The records of a text block are walked on its words (walkRecords,
// recordChain). A subindex's entries 1 to 95 are walked up to the first
// whose key is 0; the walk ends after master entry 31, at the first master
// entry whose key is 0, or at the first read that fails.
template <WalkInput Input>
class IndexWalk {
 public:
  IndexWalk(Input& input, WalkBuffers& buffers) : input_(input), buffers_(buffers) {}

  // Reads the next part; false when the walk has ended, or when the read
  // failed (error()): that part is not visited, and nothing more is read.
  bool next() {
    if (ended_) {
      return false;
    }
    if (++entry_ < kSubindexEntries) {
      const IndexEntry entry = indexEntry(buffers_.subindex, entry_);
      if (entry.lineKey() != 0) {
        return read({.structure = Structure::textBlock,
                     .pru = entry.pru(),
                     .entry = entry_,
                     .indexPru = subindexPru_,
                     .nlines = entry.nlines()},
                    buffers_.textBlock);
      }
    }
    if (++master_ < kMasterEntries) {
      const IndexEntry master = indexEntry(buffers_.masterIndex, master_);
      if (master.lineKey() != 0) {
        entry_ = kFirstSubindexEntry - 1;
        subindexPru_ = master.pru();
        return read({.structure = Structure::subindex, .pru = subindexPru_, .entry = master_},
                    buffers_.subindex);
      }
    }
    ended_ = true;
    return false;
  }

  // The part that next() read, and its words: the subindex or the text
  // block of the buffers.
  const PartVisit& visit() const { return visit_; }
  const CdcWord* words() const {
    return visit_.structure == Structure::subindex ? buffers_.subindex : buffers_.textBlock;
  }
  // The error of the read that ended the walk; 0 when none did.
  int error() const { return error_; }

 private:
  bool read(const PartVisit& visit, CdcWord* words) {
    visit_ = visit;
    if (const ReadResult read = readPart(input_, visit_, words); read.error != 0) {
      error_ = read.error;
      ended_ = true;
    }
    return !ended_;
  }

  Input& input_;
  WalkBuffers& buffers_;
  PartVisit visit_;
  int master_ = -1;  // the master entry whose subindex is walked
  Pru subindexPru_;  // that subindex
  // The entry of it visited last; before the first subindex, its last entry,
  // so that the walk begins with the master index.
  int entry_ = kSubindexEntries - 1;
  bool ended_ = false;
  int error_ = 0;
};

// Walks every part that the master index in `buffers` leads to, as an
// IndexWalk, and tells `visitor` each step: the subindex or the text block,
// then, to a visitor that has them, the block's records and its end. Asks
// stopped() before each read. Returns the error of the read that failed,
// which ends the walk before its part is visited; 0 when none did.
template <WalkInput Input, WalkVisitor Visitor>
int walkIndex(Input& input, WalkBuffers& buffers, Visitor& visitor) {
  IndexWalk<Input> walk(input, buffers);
  while (!visitor.stopped() && walk.next()) {
    const PartVisit& visit = walk.visit();
    if (visit.structure == Structure::subindex) {
      visitor.visitSubindex(visit, buffers.subindex);
      continue;
    }
    visitor.visitTextBlock(visit, buffers.textBlock);
    if constexpr (RecordVisitor<Visitor>) {
      walkRecords(buffers.textBlock, visitor);
    }
    if constexpr (BlockEndVisitor<Visitor>) {
      visitor.endTextBlock(visit, buffers.textBlock);
    }
  }
  return walk.error();
}

// The word limit L of a sound text block, one that holds a whole chain of
// records: word 0 is L, 3 to 1024, with no other bit set; records from word
// 2, none of length 0, each stepping by its length, end exactly at word L;
// and the file holds word 0 whole (`bytesInFile` of the block's bytes lie in
// the file). The words past the file's end read as zero, as a mended copy
// holds them. 0 for any other block.
constexpr std::int32_t soundBlockLimit(const CdcWord* block, std::uint64_t bytesInFile) {
  const std::int32_t limit = blockWordLimit(block[kBlockLimitWord]);
  if (static_cast<CdcWord>(static_cast<std::uint32_t>(limit)) != block[kBlockLimitWord] ||
      limit <= kFirstRecordWord || limit > kBlockWords || bytesInFile < kWordBytes) {
    return 0;
  }
  std::ptrdiff_t word = kFirstRecordWord;
  while (const std::ptrdiff_t after = wordAfterRecord(word, block[word], limit)) {
    word = after;
  }
  return word + lineLength(block[word]) == limit ? limit : 0;
}

// The word limit of a sound block as the editor leaves one, with word 1
// zero, and words 0 to L - 1 whole in the file; 0 for any other block.
constexpr std::int32_t chainedBlockLimit(const CdcWord* block, std::uint64_t bytesInFile) {
  const std::int32_t limit = block[1] == 0 ? soundBlockLimit(block, bytesInFile) : 0;
  return bytesInFile < static_cast<std::uint64_t>(limit) * kWordBytes ? 0 : limit;
}

// The walk's visitor that counts the lines the lister lists: the records
// without a skip flag of every visit of a block.
struct ListedLineCounter {
  std::uint64_t lines = 0;
  bool stopped() const { return false; }
  void visitSubindex(const PartVisit& /*visit*/, const CdcWord* /*words*/) {}
  void visitTextBlock(const PartVisit& /*visit*/, const CdcWord* /*words*/) {}
  void visitRecord(const CdcWord* block, std::int32_t word) {
    lines += isSkipped(block[word]) ? 0 : 1;
  }
};

// One walk for two visitors: each is told every step, the first first.
template <class First, class Second>
struct BothVisitors {
  First& first;
  Second& second;

  bool stopped() const { return first.stopped() || second.stopped(); }
  void visitSubindex(const PartVisit& visit, const CdcWord* words) {
    first.visitSubindex(visit, words);
    second.visitSubindex(visit, words);
  }
  void visitTextBlock(const PartVisit& visit, const CdcWord* words) {
    first.visitTextBlock(visit, words);
    second.visitTextBlock(visit, words);
  }
  void visitRecord(const CdcWord* block, std::int32_t word) {
    if constexpr (requires { first.visitRecord(block, word); }) {
      first.visitRecord(block, word);
    }
    if constexpr (requires { second.visitRecord(block, word); }) {
      second.visitRecord(block, word);
    }
  }
  void endTextBlock(const PartVisit& visit, const CdcWord* words) {
    if constexpr (BlockEndVisitor<First>) {
      first.endTextBlock(visit, words);
    }
    if constexpr (BlockEndVisitor<Second>) {
      second.endTextBlock(visit, words);
    }
  }
};

}  // namespace qebpl
