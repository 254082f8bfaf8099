// The damage of a workfile, as the walk meets it: what mkworkfile -check
// reports and mkworkfile -describe notes, of which the lister's warnings are
// a part, so that the three never disagree.
//
// In the order of the report: the opening (word 0 is not the magic word, or
// the master index is incomplete; nothing follows either); then, for each
// visit the walk makes of a subindex or a text block: outside the file or
// cut by its end; on a later visit, the entry that names the part again; on
// the first visit of a part with a byte in the file, each part visited
// before it whose bytes it shares (the header PRU and the master index
// first); on the first visit of a text block, record by record: the last
// record when it runs past word 1023, the first listed record of the block
// whose sequence number is not above that of the listed record before it in
// the walk, and the first listed record whose text holds a code that its
// shift has no character for; then, on a first visit that the lister does
// not warn of as outside the file or cut by its end, the lines the block
// shows lost (check/lost_lines.h). Then the text blocks that no entry names
// (check/unnamed_blocks.h), in order of position. Last, a file whose length
// is no whole number of words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "check/findings.h"
#include "check/lost_lines.h"
#include "check/opening.h"
#include "check/unnamed_blocks.h"
#include "format/layout.h"
#include "format/line_text.h"
#include "format/part_index.h"
#include "format/part_name.h"
#include "format/walk.h"

namespace qebpl {

// The walk's visitor that finds the damage of the parts the walk visits and
// hands each finding to `report`. It holds the list of the parts visited and
// nothing else that grows with the file.
template <class Report>
class DamageFinder {
 public:
  explicit DamageFinder(Report& report) : report_(report) {
    parts_.add(pruOffset(kHeaderPru), pruOffset(kMasterIndexPru));
    names_.push_back({Structure::headerPru, Pru{}});
    parts_.add(pruOffset(kMasterIndexPru), ByteOffset{kOpeningBytes});
    names_.push_back({Structure::masterIndex, Pru{}});
  }

  bool stopped() const { return false; }

  void visitSubindex(const PartVisit& visit, const CdcWord* /*words*/) { visitPart(visit); }

  void visitTextBlock(const PartVisit& visit, const CdcWord* /*words*/) {
    block_ = {};
    block_.firstVisit = visitPart(visit);
    block_.pru = visit.pru;
    if (block_.firstVisit) {
      addWalkedBlock(walkedBlocks_, visit);
    }
  }

  // The lines the block shows lost, after its records, on its first visit.
  void endTextBlock(const PartVisit& visit, const CdcWord* words) {
    if (block_.firstVisit) {
      findLostLines(visit, words, report_);
    }
  }

  // The findings of a record, on the first visit of its block.
  void visitRecord(const CdcWord* words, std::int32_t word) {
    if (!block_.firstVisit) {
      return;
    }
    const CdcWord header = words[word];
    Damage damage;
    damage.part = {Structure::textBlock, block_.pru};
    damage.word = word;
    damage.record = header;
    // Only the last record that the walk reaches can run past the block:
    // each record leads to the next within it.
    if (nextRecord(words, word, header, recordChainEnd(words)) == 0 &&
        word + lineLength(header) > kBlockWords) {
      damage.kind = DamageKind::recordPastBlock;
      report_(damage);
    }
    if (isSkipped(header)) {
      return;
    }
    if (lastListed_ && !block_.fell && !numberRises(*lastListed_, header)) {
      block_.fell = true;
      damage.kind = DamageKind::doesNotRise;
      damage.previous = *lastListed_;
      report_(damage);
    }
    lastListed_ = header;
    if (!block_.cut) {
      const std::int32_t textWords = recordTextWords(word, lineLength(header));
      if (const auto missing = firstCodeWithoutCharacter(words + word + 1, textWords)) {
        block_.cut = true;
        damage.kind = DamageKind::noCharacter;
        damage.code = missing->code;
        damage.shift = missing->shift;
        report_(damage);
      }
    }
  }

  // After the walk: the text blocks that no entry names, then a file of
  // `fileBytes()` bytes that ends inside a word. Returns the error of a read
  // that failed, 0 when none did.
  template <class Input, class FileBytes>
  int finishFile(Input& input, FileBytes fileBytes) {
    const int error = findUnnamedBlocks(input, walkedBlocks_,
                                        [&](Pru pru, ByteOffset /*offset*/, const CdcWord* words) {
                                          Damage damage;
                                          damage.kind = DamageKind::unnamedBlock;
                                          damage.part = {Structure::textBlock, pru};
                                          damage.lines = listedRecords(words);
                                          report_(damage);
                                        });
    if (error != 0) {
      return error;
    }
    if (const std::uint64_t bytes = fileBytes(); bytes % kWordBytes != 0) {
      Damage damage;
      damage.kind = DamageKind::partialWord;
      damage.fileBytes = bytes;
      report_(damage);
    }
    return 0;
  }

 private:
  // True when the line of `header` follows the line of `before`: its
  // sequence number is greater.
  static bool numberRises(CdcWord before, CdcWord header) {
    return std::pair(seqInt(header), seqFrac(header)) > std::pair(seqInt(before), seqFrac(before));
  }

  // The text block being walked.
  struct WalkedBlock {
    Pru pru;
    bool firstVisit = false;
    bool fell = false;  // its finding of a number that does not rise is made
    bool cut = false;   // its finding of a code without a character is made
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
    if (!parts_.firstVisit(name.structure, name.pru)) {
      damage.kind = DamageKind::namedAgain;
      damage.entry = visit.entry;
      damage.indexPru = visit.indexPru;
      report_(damage);
      return false;
    }
    if (visit.outside()) {
      return true;  // it takes no part in overlaps
    }
    const ByteOffset begin = visit.offset;
    const ByteOffset end = wordOffset(begin, partWords(visit.structure));
    for (const std::size_t before : parts_.sharing(begin, end)) {
      damage.kind = DamageKind::overlaps;
      damage.other = names_[before];
      report_(damage);
    }
    parts_.add(begin, end);
    names_.push_back(name);
    return true;
  }

  Report& report_;
  PartIndex parts_;              // the parts visited, and the bytes of those in the file
  std::vector<PartName> names_;  // the latter by number
  WalkedBlock block_;
  std::optional<CdcWord> lastListed_;  // the header word of the last record listed on a first visit
  PartIndex walkedBlocks_;             // the text blocks whose words the walk uses
};

// Finds the damage of the file that `input` reads and hands each finding to
// `report`, in the order of the report. After the walk and the search for
// blocks that no entry names, `fileBytes()` gives the file's whole length
// for the last finding; nothing follows a finding of the opening. Returns the
// error of a read that failed (the findings so far are reported), 0 when
// none did.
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
  return finder.finishFile(input, fileBytes);
}

}  // namespace qebpl
