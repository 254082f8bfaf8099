// The raw words of a description: a word of the file that the structure
// statements do not give, as a `word` or `blockword` statement with a comment
// that says why it is raw.
#pragma once

#include <cstdint>

#include "describer/description_output.h"
#include "describer/structure_writer.h"

namespace qebpl::description {

struct RawWord {
  ByteOffset offset;  // of the word in the file
  CdcWord value;      // the file's word; bytes past its end read as zero
  CdcWord built;      // what the structure statements write there
};

// Writes the statement for `raw` to `out`: `blockword` inside a block's
// section, else `word`, and its reason, from where it lies in `owner` (null
// outside every structure). `shared` when other structures span the word too.
void writeRawStatement(DescriptionOutput& out, const RawWord& raw, const Section* owner,
                       bool shared, const WalkPlan& plan, std::uint64_t fileSize);

}  // namespace qebpl::description
