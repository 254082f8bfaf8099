// The map of a workfile: every part the check's walk meets, where it lies,
// what names it and what the check finds in it, the text blocks that no
// entry names as the check finds them, the bytes that two parts share and
// those that no part covers. Filled by one pass: a FileMapBuilder walks
// along with the check (operations/check.h), then finish() adds what the
// check found after the walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "check/findings.h"
#include "format/cdc_word.h"
#include "format/layout.h"
#include "format/part_name.h"
#include "format/walk.h"
#include "io/random_access_input.h"

namespace qebpl::map {

// What a drawn part is: the header PRU, the master index, a subindex or a
// text block that an entry names, a text block no entry names (found by its
// records), or a subindex or a text block named outside the file.
enum class PartKind { header, master, subindex, block, found, outside };

// "header", "master", "subindex", "block", "found", "outside".
const char* partKindName(PartKind kind);

// The first line's text is kept to this many characters.
inline constexpr std::size_t kFirstLineChars = 60;

struct MappedPart {
  PartKind kind = PartKind::header;
  PartName name;
  ByteOffset begin;          // its first byte; negative for PRU 0
  std::int64_t length = 0;   // its bytes; of a found block, those up to its word limit
  std::uint64_t inFile = 0;  // of them, those the file holds from `begin`
  // The entry whose walk first named it: master entry k of a subindex,
  // entry j of the subindex at indexPru of a text block; -1 for the header,
  // the master index and a found block.
  int entry = -1;
  Pru indexPru;
  int entriesWalked = 0;  // of a subindex: the entries from 1 whose key is not 0
  // Of a text block: its word limit, the records the walk reaches and those
  // it lists, the header words of the first and the last listed record, and
  // the first listed line's text as -s off lists it, cut to kFirstLineChars.
  std::int32_t limit = 0;
  std::int32_t records = 0;
  std::int32_t listed = 0;
  CdcWord firstListed = 0;
  CdcWord lastListed = 0;
  std::string firstLine;
  bool firstLineCut = false;
  std::vector<std::size_t> findings;  // into FileMap::findings, in their order

  bool isBlock() const { return name.structure == Structure::textBlock; }
  // The bytes of it in the file: [drawnBegin(), drawnEnd()).
  std::int64_t drawnBegin() const { return begin.bytes < 0 ? 0 : begin.bytes; }
  std::int64_t drawnEnd() const { return begin.bytes + static_cast<std::int64_t>(inFile); }
};

// Bytes that no part covers, in one colour for all zero and one for any not
// zero, in pieces of at most FileMap::freePieceBytes (the cells that the
// map draws as one), so that a file of any content gives a bounded number.
struct FreeRun {
  std::int64_t begin = 0;
  std::int64_t end = 0;
  bool zero = true;
};

// Bytes that two parts or more share; `first` and `second` are the first
// two of them in the order of the parts, `count` how many.
struct SharedRun {
  std::int64_t begin = 0;
  std::int64_t end = 0;
  std::size_t first = 0;
  std::size_t second = 0;
  std::size_t count = 0;
};

// The first two parts of every map, at their fixed places.
inline constexpr std::size_t kHeaderPart = 0;
inline constexpr std::size_t kMasterPart = 1;

struct FileMap {
  std::uint64_t bytes = 0;
  std::int64_t cellsPerRow = 0;
  std::int64_t freePieceBytes = 0;
  std::vector<MappedPart> parts;          // the header, the master index, in walk order, then found
  std::vector<Damage> findings;           // the check's, in its order
  std::vector<std::size_t> findingParts;  // the part of each finding; parts.size(): the file's
  std::vector<FreeRun> free;              // in order of position
  std::vector<SharedRun> shared;          // in order of position

  std::size_t partOf(std::size_t finding) const { return findingParts[finding]; }
};

// The map draws 64 cells of one PRU a row for a file of up to 4,096 PRUs,
// and as many more for each further 4,096 as keep it to 64 rows.
inline constexpr std::int64_t kCellsPerRow = 64;
inline constexpr std::int64_t kRowsAtMost = 64;
constexpr std::int64_t cellsPerRow(std::uint64_t bytes) {
  const auto prus = static_cast<std::int64_t>((bytes + kPruBytes - 1) / kPruBytes);
  const std::int64_t per = kCellsPerRow * kRowsAtMost;
  return kCellsPerRow * (prus <= per ? 1 : (prus + per - 1) / per);
}

// The walk's visitor that maps the parts the check's walk visits: each once,
// on its first visit, with the entry that names it.
class FileMapBuilder {
 public:
  FileMapBuilder();

  bool stopped() const { return false; }
  void visitSubindex(const PartVisit& visit, const CdcWord* words);
  void visitTextBlock(const PartVisit& visit, const CdcWord* words);

  // The map of the file that `input` reads, after the check's walk, with its
  // findings, of a file of `bytes` bytes: the found blocks, named by the
  // check's findings, read again; the bytes shared and free. Returns the
  // error of a read that failed, 0 when none did.
  int finish(RandomAccessInput& input, std::vector<Damage> findings, std::uint64_t bytes);

  FileMap take() { return std::move(map_); }

 private:
  // The part of `visit`, added on its first visit; its number.
  std::size_t partOf(const PartVisit& visit, bool& first);
  std::size_t named(Structure structure, Pru pru) const;

  FileMap map_;
  std::map<std::uint64_t, std::size_t> byName_;  // the walked parts, by structure and PRU
};

// Fills the text block fields of `part` from the block's words.
void describeBlock(MappedPart& part, const CdcWord* words);

}  // namespace qebpl::map
