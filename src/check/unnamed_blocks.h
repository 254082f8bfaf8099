// The text blocks of a file that no index entry names: every sound block
// (soundBlockLimit) at PRU 3 or more, in order of position, that shares no
// used word with a block the walk reaches or with one found before it. The
// walk's blocks use all of their 1024 words; a found block the words up to
// its limit. The check reports them, the lister warns of them when it lists
// nothing, and the salvage names them in a new index.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "format/cdc_word.h"
#include "format/layout.h"
#include "format/line_text.h"
#include "format/part_index.h"
#include "format/walk.h"

namespace qebpl {

// The first PRU at which a block found by its records may lie: PRUs 1 and
// 2 hold the header and the master index.
inline constexpr Pru kFirstUnnamedPru{kMasterIndexPru.number + 1};

// Adds to `walked` the bytes of the text block of `visit`, the walk's first
// visit of it, where the search counts them as used: some byte of it lies in
// the file, and the header and the master index do not take its place.
// True when it adds them.
inline bool addWalkedBlock(PartIndex& walked, const PartVisit& visit) {
  if (visit.outside() || visit.pru < kFirstUnnamedPru) {
    return false;
  }
  walked.add(visit.offset, visit.offset + kBlockBytes);
  return true;
}

// The records of `block` that the lister lists: those without a skip flag.
inline std::int32_t listedRecords(const CdcWord* block) {
  return recordChain(block).listed;
}

// Finds the blocks that no entry names in the file that `input` reads, the
// walk having reached the blocks whose bytes `walked` holds, and hands each to
// `found(pru, offset, words)`, `words` the block's 1024 words (zeros past the
// file's end). The file is read forward in pieces of many blocks, and only
// where a block may lie. Returns the error of a read that failed, 0 when
// none did.
template <class Input, class Found>
int findUnnamedBlocks(Input& input, const PartIndex& walked, Found found) {
  constexpr int kPieceWords = 8 * kBlockWords;
  constexpr auto kPieceBytes = kPieceWords * kWordOffsetBytes;
  std::vector<CdcWord> piece;
  ByteOffset pieceBegin;
  ByteOffset fileEnd{INT64_MAX};  // known once a read comes up short
  ByteOffset foundEnd;            // past the used words of every block found so far
  for (Pru pru = kFirstUnnamedPru; pru <= kMaxPru; ++pru) {
    const ByteOffset offset = textBlockOffset(pru);
    if (offset >= fileEnd) {
      break;
    }
    if (offset < foundEnd || walked.shares(offset, offset + 1)) {
      continue;
    }
    if (piece.empty() || offset + kBlockBytes > pieceBegin + kPieceBytes) {
      piece.resize(kPieceWords);
      const ReadResult read = readWords(input, offset, piece.data(), kPieceWords);
      if (read.error != 0) {
        return read.error;
      }
      pieceBegin = offset;
      if (read.bytes < static_cast<std::size_t>(kPieceBytes)) {
        fileEnd = offset + static_cast<std::int64_t>(read.bytes);
      }
    }
    const CdcWord* words = piece.data() + (offset - pieceBegin) / kWordOffsetBytes;
    const ByteOffset end = std::min(fileEnd, pieceBegin + kPieceBytes);
    const std::int32_t limit = soundBlockLimit(words, static_cast<std::uint64_t>(end - offset));
    if (limit == 0 || walked.shares(offset, wordOffset(offset, limit))) {
      continue;
    }
    foundEnd = wordOffset(offset, limit);
    found(pru, offset, words);
  }
  return 0;
}

}  // namespace qebpl
