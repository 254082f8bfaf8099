// The structure statements of a description: magic, the master entries, each
// subindex with its entries and each text block with its line records, in the
// lister's walk order, each line with a comment that says where it lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "workfile_walk.h"

namespace qebpl::builder {

enum class Part { header, master, subindex, block };

// One structure of the file and the statements that describe it.
struct Section {
  Part part;
  std::size_t item;    // the subindex or block of the plan
  std::int64_t begin;  // the bytes the structure spans
  std::int64_t end;
  std::string statements;  // whole lines, comments included
};

// The sections in walk order: header PRU, master index, then each subindex
// followed by the blocks first reached through it, then the unnamed blocks.
std::vector<Section> describeStructure(const WalkPlan& plan, const FileWords& file);

// "bytes B-E" of a structure, E the last byte.
std::string byteRange(std::int64_t begin, std::int64_t end);

}  // namespace qebpl::builder
