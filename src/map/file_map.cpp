/*
 * Collects the parts that the check's walk meets, then works out which bytes they share and which
 * they leave uncovered. The visit methods append a part on its first visit and remember its number
 * by structure and PRU. A number is a place in one vector that grows at its end and is not
 * reordered, so findings and runs can refer to parts by it. finish() must come after the walk,
 * since it looks findings up among the walked parts, adds the found blocks and sweeps over the
 * bytes last.
 */
#include "map/file_map.h"

#include <algorithm>
#include <set>
#include <utility>

#include "format/line_text.h"

namespace qebpl::map {

namespace {

constexpr std::size_t kNoPart = SIZE_MAX;

// The structure goes in the high 32 bits and the PRU number in the low ones, so a subindex and a
// block at the same PRU get different keys. The cast to 32 unsigned bits keeps a negative number
// from spreading its sign over the structure.
std::uint64_t keyOf(Structure structure, Pru pru) {
  return (std::uint64_t{static_cast<std::uint8_t>(structure)} << 32) |
         static_cast<std::uint32_t>(pru.number);
}

// Of `length` bytes from `begin`, those that a file of `bytes` holds.
std::uint64_t bytesInFile(ByteOffset begin, std::int64_t length, std::uint64_t bytes) {
  const std::int64_t from = std::max<std::int64_t>(begin.bytes, 0);
  const std::int64_t to = std::min(begin.bytes + length, static_cast<std::int64_t>(bytes));
  // A part that begins before the file counts as 0 bytes, even if its end reaches into it. With
  // 8192 bytes from 8192 in a file of 10000 bytes, `to` is 10000 and the result 1808.
  return begin.bytes < 0 || to <= from ? 0 : static_cast<std::uint64_t>(to - from);
}

// The entries of a subindex that the walk follows: from entry 1 until the
// first whose key is 0.
int entriesWalked(const CdcWord* subindex) {
  int j = kFirstSubindexEntry;
  while (j < kSubindexEntries && indexEntry(subindex, j).lineKey() != 0) {
    ++j;
  }
  return j - kFirstSubindexEntry;
}

// True when the `count` bytes from `begin` are all zero.
bool allZero(RandomAccessInput& input, std::int64_t begin, std::int64_t count, int& error) {
  unsigned char buffer[1 << 14];
  for (std::int64_t at = begin; at < begin + count;) {
    const auto bytes = static_cast<std::size_t>(
        std::min<std::int64_t>(begin + count - at, static_cast<std::int64_t>(sizeof buffer)));
    const ReadResult read = input.readAt(at, buffer, bytes);
    if (read.error != 0) {
      error = read.error;
      // The colour means nothing after a failed read: the caller has to look at `error` first.
      return true;
    }
    if (std::any_of(buffer, buffer + bytes, [](unsigned char b) { return b != 0; })) {
      return false;
    }
    at += static_cast<std::int64_t>(bytes);
  }
  return true;
}

// The free runs of the bytes [begin, end) that no part covers, cut where a
// piece of the map ends, next ones of one colour joined.
int addFree(FileMap& map, RandomAccessInput& input, std::int64_t begin, std::int64_t end) {
  int error = 0;
  for (std::int64_t at = begin; at < end && error == 0;) {
    // The next multiple of freePieceBytes above `at`, so pieces are cut at fixed places in the
    // file and not counted from where the gap begins: with pieces of 1024, a gap from 2560 is
    // first cut at 3072.
    const std::int64_t pieceEnd = std::min(end, (at / map.freePieceBytes + 1) * map.freePieceBytes);
    const bool zero = allZero(input, at, pieceEnd - at, error);
    // The last run grows when it ends right here and has the same colour, so a joined run can be
    // longer than a piece. A part in between keeps two runs apart, as the earlier one then ends
    // below `at`.
    if (!map.free.empty() && map.free.back().end == at && map.free.back().zero == zero) {
      map.free.back().end = pieceEnd;
    } else {
      map.free.push_back({at, pieceEnd, zero});
    }
    at = pieceEnd;
  }
  return error;
}

// The shared and the free bytes of the map: one sweep over the bytes of the
// parts in the file.
int sweep(FileMap& map, RandomAccessInput& input) {
  struct Edge {
    std::int64_t at;
    bool opens;
    std::size_t part;
    bool operator<(const Edge& other) const {
      return at != other.at ? at < other.at : opens < other.opens;  // closings first
    }
  };
  std::vector<Edge> edges;
  for (std::size_t p = 0; p < map.parts.size(); ++p) {
    const MappedPart& part = map.parts[p];
    // With closings sorted first, a part of 0 bytes would close before it opens and stay in `open`
    // to the end.
    if (part.inFile > 0) {
      edges.push_back({part.drawnBegin(), true, p});
      edges.push_back({part.drawnEnd(), false, p});
    }
  }
  std::sort(edges.begin(), edges.end());
  std::set<std::size_t> open;
  std::int64_t at = 0;
  const auto fileEnd = static_cast<std::int64_t>(map.bytes);
  // One round more than there are edges: the last takes the bytes from the last edge to the file's
  // end, or the whole file when there are no edges.
  for (std::size_t e = 0; e <= edges.size(); ++e) {
    const std::int64_t next = e < edges.size() ? edges[e].at : fileEnd;
    if (next > at) {
      if (open.empty()) {
        if (const int error = addFree(map, input, at, next); error != 0) {
          return error;
        }
      } else if (open.size() > 1) {
        const std::size_t first = *open.begin();
        const std::size_t second = *std::next(open.begin());
        SharedRun* last = map.shared.empty() ? nullptr : &map.shared.back();
        // A run goes on when the edges at `at` changed nothing that it records: with parts 2, 3
        // and 5 open, 5 closing where 7 opens leaves first 2, second 3 and count 3.
        if (last != nullptr && last->end == at && last->first == first && last->second == second &&
            last->count == open.size()) {
          last->end = next;
        } else {
          map.shared.push_back({at, next, first, second, open.size()});
        }
      }
      at = next;
    }
    if (e < edges.size()) {
      if (edges[e].opens) {
        open.insert(edges[e].part);
      } else {
        open.erase(edges[e].part);
      }
    }
  }
  return 0;
}

}  // namespace

const char* partKindName(PartKind kind) {
  switch (kind) {
    case PartKind::header:
      return "header";
    case PartKind::master:
      return "master";
    case PartKind::subindex:
      return "subindex";
    case PartKind::block:
      return "block";
    case PartKind::found:
      return "found";
    case PartKind::outside:
      break;
  }
  return "outside";
}

void describeBlock(MappedPart& part, const CdcWord* words) {
  part.limit = blockWordLimit(words[kBlockLimitWord]);
  struct Records {
    MappedPart& part;
    // 0 stands for none yet, which needs every record to begin after word 0.
    std::int32_t first = 0;  // the first listed record's word
    void visitRecord(const CdcWord* block, std::int32_t word) {
      ++part.records;
      if (!isSkipped(block[word])) {
        ++part.listed;
        first = first == 0 ? word : first;
        part.lastListed = block[word];
      }
    }
  } records{part};
  walkRecords(words, records);
  if (records.first == 0) {
    return;
  }
  part.firstListed = words[records.first];
  char line[kMaxLineBytes];
  std::size_t length = renderLine(words, records.first, SeqType::off, line);
  length -= length > 0 ? 1 : 0;  // its newline
  // A text of 61 characters is marked cut and kept to 60; one of 60 is kept whole.
  part.firstLineCut = length > kFirstLineChars;
  part.firstLine.assign(line, std::min(length, kFirstLineChars));
}

FileMapBuilder::FileMapBuilder() {  // kHeaderPart, then kMasterPart
  MappedPart header;
  header.name = {Structure::headerPru, Pru{}};
  header.begin = pruOffset(kHeaderPru);
  header.length = kPruBytes;
  map_.parts.push_back(header);
  MappedPart master;
  master.kind = PartKind::master;
  master.name = {Structure::masterIndex, Pru{}};
  master.begin = pruOffset(kMasterIndexPru);
  master.length = kPruBytes;
  map_.parts.push_back(master);
}

std::size_t FileMapBuilder::partOf(const PartVisit& visit, bool& first) {
  // The number offered is the place that the push_back below fills, so nothing may be appended in
  // between. For a key already there try_emplace changes nothing, and the part keeps the entry
  // that named it first.
  const auto [at, added] =
      byName_.try_emplace(keyOf(visit.structure, visit.pru), map_.parts.size());
  first = added;
  if (added) {
    MappedPart part;
    part.kind = visit.outside()                          ? PartKind::outside
                : visit.structure == Structure::subindex ? PartKind::subindex
                                                         : PartKind::block;
    part.name = {visit.structure, visit.pru};
    part.begin = visit.offset;
    part.length = partWords(visit.structure) * kWordOffsetBytes;
    part.inFile = visit.bytesRead;
    part.entry = visit.entry;
    part.indexPru = visit.indexPru;
    map_.parts.push_back(std::move(part));
  }
  return at->second;
}

void FileMapBuilder::visitSubindex(const PartVisit& visit, const CdcWord* words) {
  bool first = false;
  MappedPart& part = map_.parts[partOf(visit, first)];
  if (first && !visit.outside()) {
    part.entriesWalked = entriesWalked(words);
  }
}

void FileMapBuilder::visitTextBlock(const PartVisit& visit, const CdcWord* words) {
  bool first = false;
  MappedPart& part = map_.parts[partOf(visit, first)];
  // A second visit must not describe the block again, since describeBlock() would add its records
  // to the counts a second time.
  if (first && !visit.outside()) {
    describeBlock(part, words);
  }
}

std::size_t FileMapBuilder::named(Structure structure, Pru pru) const {
  const auto at = byName_.find(keyOf(structure, pru));
  return at == byName_.end() ? kNoPart : at->second;
}

int FileMapBuilder::finish(RandomAccessInput& input, std::vector<Damage> findings,
                           std::uint64_t bytes) {
  map_.bytes = bytes;
  map_.cellsPerRow = cellsPerRow(bytes);
  // For 10,000 PRUs a row has 192 cells, three times kCellsPerRow, and a piece is 3 PRUs.
  map_.freePieceBytes = kPruBytes * (map_.cellsPerRow / kCellsPerRow);
  for (const std::size_t fixed : {kHeaderPart, kMasterPart}) {
    map_.parts[fixed].inFile = bytesInFile(map_.parts[fixed].begin, kPruBytes, bytes);
  }
  map_.findings = std::move(findings);
  // The walked parts are named before any found block is added.
  std::vector<std::size_t> parts;
  std::vector<CdcWord> words(kBlockWords);
  for (const Damage& damage : map_.findings) {
    std::size_t part = kNoPart;  // the whole file's
    switch (damage.kind) {
      case DamageKind::notAWorkfile:
        part = kHeaderPart;
        break;
      case DamageKind::masterIndexIncomplete:
        part = kMasterPart;
        break;
      case DamageKind::partialWord:
        break;
      case DamageKind::unnamedBlock: {
        const ByteOffset offset = textBlockOffset(damage.part.pru);
        if (const ReadResult read = readWords(input, offset, words.data(), kBlockWords);
            read.error != 0) {
          // The map is left half filled here, without findingParts, so it may be used only when
          // finish() returns 0.
          return read.error;
        }
        MappedPart found;
        found.kind = PartKind::found;
        found.name = damage.part;
        found.begin = offset;
        describeBlock(found, words.data());
        found.length = found.limit * kWordOffsetBytes;
        found.inFile = bytesInFile(offset, found.length, bytes);
        part = map_.parts.size();
        map_.parts.push_back(std::move(found));
        break;
      }
      default:
        part = named(damage.part.structure, damage.part.pru);
    }
    parts.push_back(part);
  }
  for (std::size_t f = 0; f < parts.size(); ++f) {
    if (parts[f] == kNoPart) {
      // Only now is parts.size() final: taken inside the loop above, the number could become that
      // of a found block added later.
      parts[f] = map_.parts.size();
    } else {
      map_.parts[parts[f]].findings.push_back(f);
    }
  }
  map_.findingParts = std::move(parts);
  return sweep(map_, input);
}

}  // namespace qebpl::map
