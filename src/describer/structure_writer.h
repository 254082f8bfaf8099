// The structure statements of a description: magic, the master entries, each
// subindex with its entries and each text block with its line records, in the
// lister's walk order, each line with a comment that says where it lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "describer/description_output.h"
#include "describer/walk_plan.h"
#include "language/workfile_image.h"

namespace qebpl::description {

// One structure of the file: the bytes it spans, and a note on the others it
// shares bytes with.
struct Section {
  Structure part;
  std::size_t item;  // the subindex or block of the plan
  ByteOffset begin;  // the bytes the structure spans
  ByteOffset end;
  std::string overlaps;  // whole comment lines, empty where it shares no byte
};

// The sections in walk order: header PRU, master index, then each subindex
// followed by the blocks first reached through it, then the unnamed blocks.
std::vector<Section> structureSections(const WalkPlan& plan);

// Writes the statements of each section, whole lines with their comments, in
// the order of structureSections: the comments of a section depend on the
// ones before it (a block listed again, a subindex walked again).
class StructureWriter {
 public:
  // Each block of `foundBlocks` (in order) has a comment that it was found
  // by its records.
  StructureWriter(const WalkPlan& plan, RandomAccessInput& file,
                  const std::vector<Pru>& foundBlocks)
      : plan_(plan), file_(file), foundBlocks_(foundBlocks) {}

  // Appends the statements of `section` to `out`.
  void write(const Section& section, DescriptionOutput& out);

 private:
  void header(DescriptionOutput& out) const;
  void master(DescriptionOutput& out) const;
  void subindex(const Section& section, DescriptionOutput& out);
  void block(const Section& section, DescriptionOutput& out);
  void line(const RecordPlan& record, DescriptionOutput& out);

  const WalkPlan& plan_;
  RandomAccessInput& file_;
  const std::vector<Pru>& foundBlocks_;
  std::set<Pru> seenBlocks_;
  std::vector<CdcWord> blockWords_ = std::vector<CdcWord>(kBlockWords);  // the block's words
  std::vector<CdcWord> words_;                                           // a record's text words
  std::string decoded_;  // room for a record's decoded text
};

// The words that the statements of `sections` write: the fields they give,
// built through the parser's ImageBuilder in the order of the sections,
// from the plan and the file's words without the statements' text.
WorkfileImage structureImage(const WalkPlan& plan, const std::vector<Section>& sections,
                             RandomAccessInput& file);

}  // namespace qebpl::description
