// The damage of a workfile, as the walk meets it: what mkworkfile -check
// reports and mkworkfile -describe notes, of which the lister's warnings are
// a part (a part outside the file, a part whose end the file cuts), so that
// the three never disagree.
//
// In the order of the report: the opening (word 0 is not the magic word, or
// the master index is incomplete; nothing follows either); then, for each
// visit the walk makes of a subindex or a text block: outside the file or
// cut by its end; on a later visit, the entry that names the part again; on
// the first visit of a part with a byte in the file, each part visited
// before it whose bytes it shares (the header PRU and the master index
// first); on the first visit of a text block, each record that runs past
// word 1023. Last, a file whose length is no whole number of words.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "format/layout.h"
#include "format/walk.h"

namespace qebpl {

enum class DamageKind {
  notAWorkfile,           // word 0 is not the magic word
  masterIndexIncomplete,  // fileBytes: fewer than the header PRU and the master index
  outside,                // part: no byte of it lies in the file
  endsInside,             // part: the file's end cuts a word the walk reads
  namedAgain,             // part, by entry (of the subindex at indexPru)
  overlaps,               // part shares bytes with other
  recordPastBlock,        // the record at word of part runs past word 1023
  partialWord,            // fileBytes: not a whole number of words
};

// A structure of the file by the PRU that names it (the header PRU and the
// master index by their own).
struct PartName {
  Structure structure = Structure::headerPru;
  std::int32_t pru = 0;
};

struct Damage {
  DamageKind kind = DamageKind::notAWorkfile;
  PartName part;
  PartName other;
  int entry = 0;
  std::int32_t indexPru = 0;
  std::int32_t word = 0;
  std::uint64_t fileBytes = 0;
};

// The finding as -check writes it, without the file's name: "the text block
// at PRU 7 overlaps the subindex at PRU 3". Writes at most `room` bytes with
// the NUL; returns the length it has (or would have had).
std::size_t damageText(const Damage& damage, char* text, std::size_t room);

// The longest text damageText writes, with its NUL.
inline constexpr std::size_t kMaxDamageText = 128;

// The last finding: a file of `fileBytes` that ends inside a word.
std::optional<Damage> partialWordDamage(std::uint64_t fileBytes);

// The walk's visitor that finds the damage of the parts the walk visits and
// hands each finding to `report`. It holds the list of the parts visited and
// nothing else that grows with the file.
template <class Report>
class DamageFinder {
 public:
  explicit DamageFinder(Report& report) : report_(report) {
    byBegin_.push_back({0, 0});
    visited_.push_back({{Structure::headerPru, 0}, 0, kPruBytes});
    byBegin_.push_back({kPruBytes, 1});
    visited_.push_back({{Structure::masterIndex, 0}, kPruBytes, kOpeningBytes});
  }

  bool stopped() const { return false; }

  void visitSubindex(const PartVisit& visit, const CdcWord* words) {
    static_cast<void>(words);
    visitPart(visit);
  }

  // Of the records of a block only the last that the walk reaches can run
  // past the block: each record leads to the next within it.
  void visitTextBlock(const PartVisit& visit, const CdcWord* words) {
    if (!visitPart(visit)) {
      return;
    }
    std::ptrdiff_t last = 0;
    const std::ptrdiff_t end = recordChainEnd(words);
    for (std::ptrdiff_t word = firstRecord(words); word != 0;
         word = nextRecord(words, word, words[word], end)) {
      last = word;
    }
    if (last != 0 && last + lineLength(words[last]) > kBlockWords) {
      Damage damage;
      damage.kind = DamageKind::recordPastBlock;
      damage.part = {Structure::textBlock, visit.pru};
      damage.word = static_cast<std::int32_t>(last);
      report_(damage);
    }
  }

 private:
  struct Visited {
    PartName name;
    std::int64_t begin;
    std::int64_t end;
  };

  // The findings of one visit; true for the first visit of the part.
  bool visitPart(const PartVisit& visit) {
    const PartName name{visit.structure, visit.pru};
    Damage damage;
    damage.part = name;
    if (visit.outside() || visit.endsInside()) {
      damage.kind = visit.outside() ? DamageKind::outside : DamageKind::endsInside;
      report_(damage);
    }
    if (!firstVisit(name)) {
      damage.kind = DamageKind::namedAgain;
      damage.entry = visit.entry;
      damage.indexPru = visit.indexPru;
      report_(damage);
      return false;
    }
    if (visit.outside()) {
      return true;  // it takes no part in overlaps
    }
    const std::int64_t begin = visit.offset;
    const std::int64_t end = wordOffset(begin, partWords(visit.structure));
    // The parts that share its bytes begin less than the longest part before
    // it; they are reported in the order of their first visits.
    overlapping_.clear();
    const Begin earliest{begin - kLongestPartBytes, SIZE_MAX};
    // The walk mostly meets parts in the order of their bytes: the parts
    // that may share them are then the last few, found from the end.
    auto from = byBegin_.end();
    if (byBegin_.back().offset <= begin) {
      while (from != byBegin_.begin() && earliest < *(from - 1)) {
        --from;
      }
    } else {
      from = std::upper_bound(byBegin_.begin(), byBegin_.end(), earliest);
    }
    for (auto at = from; at != byBegin_.end() && at->offset < end; ++at) {
      if (begin < visited_[at->index].end) {
        overlapping_.push_back(at->index);
      }
    }
    std::sort(overlapping_.begin(), overlapping_.end());
    for (const std::size_t before : overlapping_) {
      damage.kind = DamageKind::overlaps;
      damage.other = visited_[before].name;
      report_(damage);
    }
    const Begin entry{begin, visited_.size()};
    if (byBegin_.back() < entry) {
      byBegin_.push_back(entry);
    } else {
      byBegin_.insert(std::upper_bound(byBegin_.begin(), byBegin_.end(), entry), entry);
    }
    visited_.push_back({name, begin, end});
    return true;
  }

  static std::uint64_t keyOf(const PartName& name) {
    return (std::uint64_t{static_cast<std::uint8_t>(name.structure)} << 32) |
           static_cast<std::uint32_t>(name.pru);
  }

  // Notes the part as visited; true when it had not been before. The walk
  // mostly meets parts in the order of their PRUs, so the list grows at its
  // end.
  bool firstVisit(const PartName& name) {
    const std::uint64_t key = keyOf(name);
    if (seen_.empty() || key > seen_.back()) {
      seen_.push_back(key);
      return true;
    }
    const auto at = std::lower_bound(seen_.begin(), seen_.end(), key);
    if (at != seen_.end() && *at == key) {
      return false;
    }
    seen_.insert(at, key);
    return true;
  }

  static constexpr std::int64_t kLongestPartBytes =
      static_cast<std::int64_t>(kBlockWords) * static_cast<std::int64_t>(kWordBytes);

  // A part of visited_ by its first byte, in the order of first bytes and,
  // for the same byte, of first visits.
  struct Begin {
    std::int64_t offset;
    std::size_t index;
    bool operator<(const Begin& other) const {
      return offset != other.offset ? offset < other.offset : index < other.index;
    }
  };

  Report& report_;
  std::vector<Visited> visited_;  // the parts in the file, in order of first visit
  std::vector<Begin> byBegin_;
  std::vector<std::size_t> overlapping_;
  std::vector<std::uint64_t> seen_;  // every part visited, by structure and PRU, sorted
};

// The finding of the opening of a file, if it has one: word 0 (the first
// word of `header`) is not the magic word, or the reads of the header PRU and
// the master index gave fewer bytes than both hold.
inline std::optional<Damage> openingDamage(CdcWord word0, const ReadResult& headerRead,
                                           const ReadResult& masterRead) {
  Damage damage;
  if (!holdsMagicWord(word0)) {
    damage.kind = DamageKind::notAWorkfile;
    return damage;
  }
  if (!masterIndexComplete(masterRead)) {
    damage.kind = DamageKind::masterIndexIncomplete;
    damage.fileBytes = headerRead.bytes + masterRead.bytes;
    return damage;
  }
  return std::nullopt;
}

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
};

// What reading a file's opening and walking its index gave: the finding of
// the opening that stops the lister, if it has one, and the error of the
// read that failed, 0 when none did.
struct ListedWalk {
  std::optional<Damage> opening;
  int error = 0;
};

// Reads the header PRU and, when word 0 holds the magic word, the master
// index, as the lister does; when the lister lists the file, walks its index
// with `visitor`.
template <class Input, class Visitor>
ListedWalk walkListedFile(Input& input, Visitor& visitor) {
  std::vector<CdcWord> buffers(kPruWords + kMasterIndexWords + kSubindexWords + kBlockWords);
  CdcWord* header = buffers.data();
  CdcWord* masterIndex = header + kPruWords;
  CdcWord* subindex = masterIndex + kMasterIndexWords;
  CdcWord* textBlock = subindex + kSubindexWords;
  const ReadResult headerRead = readWords(input, pruOffset(kHeaderPru), header, kPruWords);
  if (headerRead.error != 0) {
    return {std::nullopt, headerRead.error};
  }
  ReadResult masterRead;
  if (holdsMagicWord(header[0])) {  // the lister reads no further without it
    masterRead = readWords(input, pruOffset(kMasterIndexPru), masterIndex, kMasterIndexWords);
    if (masterRead.error != 0) {
      return {std::nullopt, masterRead.error};
    }
  }
  if (auto opening = openingDamage(header[0], headerRead, masterRead)) {
    return {opening, 0};
  }
  return {std::nullopt, walkIndex(input, masterIndex, subindex, textBlock, visitor)};
}

// Finds the damage of the file that `input` reads and hands each finding to
// `report`, in the order of the report. After the walk, `fileBytes()` gives
// the file's whole length for the last finding; nothing follows a finding of
// the opening. Returns the error of a read that failed (the findings so far
// are reported), 0 when none did.
template <class Input, class Report, class FileBytes>
int findDamage(Input& input, Report& report, FileBytes fileBytes) {
  DamageFinder<Report> finder(report);
  const ListedWalk walked = walkListedFile(input, finder);
  if (walked.opening) {
    report(*walked.opening);
    return 0;
  }
  if (walked.error != 0) {
    return walked.error;
  }
  if (const auto partial = partialWordDamage(fileBytes())) {
    report(*partial);
  }
  return 0;
}

}  // namespace qebpl
