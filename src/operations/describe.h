// The description of a workfile, or of its mended copy (the salvage), in
// two steps, so that a front end says what the salvage found before it
// opens its output: prepare reads the whole file and makes the salvage,
// write writes the description.
#pragma once

#include <cstddef>
#include <optional>

#include "describer/describer.h"
#include "describer/salvage.h"
#include "io/random_access_input.h"
#include "language/workfile_image.h"
#include "operations/failure.h"

namespace qebpl {

struct DescriptionPlan {
  std::optional<description::Salvage> salvage;  // with -salvage

  // The salvage's warnings: no block found, and blocks left out of its
  // index (an index names at most kMostIndexedBlocks).
  bool noBlockFound() const { return salvage && salvage->blocks.empty(); }
  std::size_t blocksLeftOut() const { return salvage ? salvage->leftOut() : 0; }
};

// Learns the size of the file that `input` reads (at most
// description::kMaxFileBytes) and, with `salvage`, makes its salvage.
// Failures: tooLong (bytes, the most), copyFailed, readFailed, shrank
// (bytes, endedAt), noRoomForIndex.
Result<DescriptionPlan> prepareDescription(RandomAccessInput& input, bool salvage);

// Writes the description that `plan` makes of the file into `put`. False
// when `put` refused a piece; a failed read or a file that shrank is
// readFailed or shrank.
Result<bool> writeDescription(RandomAccessInput& input, const DescriptionPlan& plan,
                              const description::DescriptionSink& put);

}  // namespace qebpl
